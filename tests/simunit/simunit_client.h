#pragma once

// The client's side of the device protocol, for talking to a simulated unit in tests:
// frames are composed and taken apart with the client's own codec (protocol/), so the
// unit is checked against an implementation that is not its own.

#include "CatalogueFile.h"

#include "protocol/catalogue.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/frameacceptance.h"
#include "protocol/framecomposition.h"
#include "protocol/handpackcounter.h"
#include "protocol/resolve.h"
#include "protocol/valueconv.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtTest>

// The fixed frames the client writes byte for byte.
namespace fixed {
// Local link's network-settings poll: query of 0130, 0131, 0133 to 12345678/FF.
inline const QString kNetworkQuery = QStringLiteral(
    "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");
// Local link's identification poll (AP type 03): 0003, 0022, 0101, 0102, 0130, 0131.
inline const QString kIdentify = QStringLiteral(
    "7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000000000000000"
    "0000000701010000000004020100073001000000000531010000899A7E");
// Add-equipment window's Refresh: twelve network and identity parameters.
inline const QString kAddEquipmentRefresh = QStringLiteral(
    "7E010178563412FF0100800102FF07010100000000073001000000000531010000043801000733010000"
    "000007350100000000073601000000001B2200000000000000000000000000000000000000000000000000"
    "0534010000093701000000000000353A010000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000000004390100B27D7E");
} // namespace fixed

inline QByteArray bytesOfHex(const QString &hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

inline QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

inline bool loadTestCatalogue(Catalogue &catalogue)
{
    QString error;
    const bool ok = loadCatalogueFile(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), catalogue, &error);
    if (!ok)
        qWarning() << error;
    return ok;
}

// What the client makes of one frame the unit sent.
struct ClientView
{
    QString truly;         // un-escaped hex text
    TOnePackRecord record; // taken apart
    FrameAcceptance acceptance;

    QString objectHex(int index) const
    {
        QString rest = record.ObjStr;
        for (int i = 0; !rest.isEmpty(); ++i) {
            const int len = rest.left(2).toInt(nullptr, 16);
            if (len < 3)
                break;
            if (i == index)
                return rest.left(2 * len);
            rest = rest.mid(2 * len);
        }
        return QString();
    }
    // The codes of every object as written (error nibble included), in order.
    QStringList rawCodes() const
    {
        QStringList out;
        for (int i = 0;; ++i) {
            const QString o = objectHex(i);
            if (o.isEmpty())
                return out;
            out << o.mid(4, 2) + o.mid(2, 2);
        }
    }
};

inline ClientView clientView(const QByteArray &wire, const Catalogue &catalogue)
{
    ClientView v;
    v.truly = ReceiveTransFormat(hexOf(wire));
    v.record = ResolveOnePackRecord(v.truly, &catalogue);
    v.acceptance = CheckFrameAcceptance(v.record, true);
    return v;
}

// Items as the client's resolver shows them, by parameter code.
inline QMap<QString, TCommPackInfo> resolvedItems(const QString &objStr, const QString &type,
                                                  const Catalogue &catalogue)
{
    QMap<QString, TCommPackInfo> out;
    for (const TCommPackInfo &item : ResolveCommPack(objStr, type, catalogue))
        out.insert(item.ParamCode, item);
    return out;
}

// Frames as the client's local link composes them.
struct ClientComposer
{
    FrameLinkFields link;
    HandPackCounter counter;

    QByteArray wire(const QString &operateFlag, const QString &body)
    {
        const QString frame = CombinationDataPackage(link, operateFlag, body, counter);
        TBuf buf{};
        qint32 len = 0;
        SendTransFormatBuf(frame, buf, len);
        return QByteArray(reinterpret_cast<const char *>(buf.data()), len);
    }
    // The frame with its own head: "0101" + site + device + middle + objects, CRC and
    // flags added (how the client writes its network-test reprogramming frame).
    static QByteArray wireOfBody(const QString &body)
    {
        const QString crc = GetCRC16(body);
        const QString frame = QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
        TBuf buf{};
        qint32 len = 0;
        SendTransFormatBuf(frame, buf, len);
        return QByteArray(reinterpret_cast<const char *>(buf.data()), len);
    }
};

// The same for a frame already un-escaped (as a FrameReassembler hands it out).
inline ClientView clientViewOfFrame(const QByteArray &frame, const Catalogue &catalogue)
{
    ClientView v;
    v.truly = hexOf(frame);
    v.record = ResolveOnePackRecord(v.truly, &catalogue);
    v.acceptance = CheckFrameAcceptance(v.record, true);
    return v;
}
