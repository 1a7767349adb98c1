#pragma once

// Shared pieces of the local link tests: a small catalogue and a unit played on the
// master side of a pseudo-terminal (frames come from support/DeviceFrames.h).

#include "core/NetD.h"
#include "locallink/SerialChunkPort.h"
#include "locallink/TLocalCom.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include "../support/DeviceFrames.h"
#include "../support/PtyPair.h"

#include <QList>
#include <QPair>
#include <QTest>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fixture {

using namespace frames;

inline void addParam(Catalogue &c, const QString &code, const QString &type, const QString &len, const QString &names)
{
    TParameterRecord r;
    r.Flag = QStringLiteral("1");
    r.ParamType = type;
    r.ParamUnit = QStringLiteral("00");
    r.CanSet = QStringLiteral("01");
    r.Len = len;
    r.ParamName = names;
    c.lstParamProperty.insert(code, r);
}

// Identity and network items named for model 01 (as identification resolves them) and a
// few panel parameters of model 05.
inline void loadCatalogue(Catalogue &c)
{
    addParam(c, "0003", "30", "04", "01*t:Equipment Type;&05*t:Equipment Type;&");
    addParam(c, "0022", "21", "1B", "01*c:Orvane ID Code;&05*c:Orvane ID Code;&");
    addParam(c, "0101", "10", "07", "01*s:Site Number;&");
    addParam(c, "0102", "12", "04", "01*n:Equipment Number;&");
    addParam(c, "0130", "23", "07", "01*i:Server IP;&");
    addParam(c, "0131", "16", "05", "01*p:Server Port;&");
    addParam(c, "0133", "23", "07", "01*u:Orvane IP;&");
    addParam(c, "0410", "12", "04", "05*a:LTE_A Uplink Attenuation;&");
    addParam(c, "0420", "09", "04", "05*s:LTE_A Uplink Status;&");
    addParam(c, "0141", "12", "04", "05*r:Report Type;&");
    c.lstResponseFlag.insert("01", "Conditionally Executed");
    c.lstResponseFlag.insert("02", "Command Number Error");
    c.lstResponseFlag.insert("FF", "Command");
    c.lstCommError.insert("1", "Object Identifier Unknown");
    c.lstEquipmentType << QStringLiteral("5#Alder") << QStringLiteral("19#Cypress");
    c.lstMapCommFlag.insert("02", "Query");
}

// The unit at the other end of the cable: collects the frames the link writes and lets
// the test answer them.
class UnitPlayer
{
public:
    UnitPlayer()
    {
        pty.onBytes = [this] {
            const QByteArray bytes = pty.received();
            pty.clearReceived();
            for (const Received &r : m_stream.feed(bytes)) {
                // Identification polls still on their way once the unit was identified
                // are dropped: they are not what the test is about.
                if (!answersPolls && r.record.AgreementType == QLatin1String("03"))
                    continue;
                frames << r;
                if (onFrame)
                    onFrame(r);
            }
        };
    }

    PtyPair pty;
    QList<Received> frames;
    std::function<void(const Received &)> onFrame;
    bool answersPolls = true;   // identification polls reach frames and onFrame

    void send(const QByteArray &bytes)
    {
        sentBytes += bytes.size();
        pty.write(bytes);
    }
    void send(const QString &unescapedFrame) { send(wire(unescapedFrame)); }
    qsizetype sentBytes = 0;   // written to the link so far
    void reply(const Received &to, const QString &objects, const Header &h = Header())
    {
        send(replyFrame(to, objects, h));
    }

private:
    FrameStream m_stream;
};

// What the windows get told by a link.
struct Calls
{
    QList<quint8> channel;
    QList<QPair<QString, QString>> equipment;
    QList<QPair<QString, TCommPackList>> packs;
    QStringList log;
    QList<quint32> colours;
    QStringList counts; // network test counter lines
};

inline std::unique_ptr<TLocalCom> makeLink(Calls &c, quint32 checkServerPort = TLocalCom::DefaultCheckServerPort)
{
    auto link = std::make_unique<TLocalCom>(
        [&c](quint8 f) { c.channel << f; },
        [&c](const QString &type, const QString &code) { c.equipment << qMakePair(type, code); },
        [&c](const QString &code, const TCommPackList &items) { c.packs << qMakePair(code, items); },
        [&c](const QString &text, quint32 colour) {
            c.log << text;
            c.colours << colour;
        },
        checkServerPort);
    link->timGetProperty->setInterval(100);
    return link;
}

inline const QString kIdCode = QStringLiteral("ORV-TEST-0001");

// The identity answer: model byte, ID code, site 11223344 (wire order), sub-device 01,
// server address and port as the unit has them.
inline QString identityObjects(const QString &typeByte = QStringLiteral("85"),
                               const QString &serverIpHex = QStringLiteral("C0A80102"),
                               const QString &serverPortHex = QStringLiteral("5C14"))
{
    return obj("0003", typeByte) + obj("0022", textValue(kIdCode, 24)) + obj("0101", "11223344")
           + obj("0102", "01") + obj("0130", serverIpHex) + obj("0131", serverPortHex);
}

// The unit answers the first identification poll with its identity. (Polls sent while
// that answer is on its way stay unanswered: a late answer would reach the panels.)
inline void answerIdentification(UnitPlayer &unit, const QString &objects = identityObjects())
{
    unit.answersPolls = true;
    unit.onFrame = [&unit, objects, answered = false](const Received &r) mutable {
        if (r.record.AgreementType == QLatin1String("03") && !answered) {
            answered = true;
            unit.reply(r, objects);
        }
    };
}

inline bool identify(TLocalCom &link, UnitPlayer &unit, Calls &c, const QString &objects = identityObjects())
{
    answerIdentification(unit, objects);
    link.OpenCom(unit.pty.slavePath());
    if (!QTest::qWaitFor([&] { return !c.equipment.isEmpty(); }, 5000))
        return false;
    unit.answersPolls = false;
    return true;
}

} // namespace fixture
