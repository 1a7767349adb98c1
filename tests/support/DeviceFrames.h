#pragma once

// Device frames as a unit writes them, built with the protocol functions: data objects,
// whole frames with their CRC, the escaped wire form, the server's relay of a unit's
// frame, and a reassembler for the unit's side of a byte stream.
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace frames {

// One data object: length byte, code low byte first, value.
inline QString obj(const QString &code, const QString &valueHex)
{
    return ByteToHex(quint8(3 + valueHex.size() / 2)) + code.mid(2, 2) + code.left(2) + valueHex;
}

// Text as the zero-padded bytes of a string parameter.
inline QString textValue(const QString &text, int bytes)
{
    QString v = BytesToHex(text.toLatin1());
    return v.leftJustified(bytes * 2, QLatin1Char('0'), true);
}

struct Header
{
    QString agreement = QStringLiteral("01");
    QString site = QStringLiteral("11223344"); // wire order
    QString equipment = QStringLiteral("01");
    QString serial = QStringLiteral("0100");   // wire order
    QString np = QStringLiteral("00");
    QString command = QStringLiteral("02");
    QString response = QStringLiteral("00");
};

// An un-escaped frame with a correct CRC.
inline QString frame(const Header &h, const QString &objects)
{
    const QString body = h.agreement + QStringLiteral("01") + h.site + h.equipment + h.serial + h.np
                         + QStringLiteral("01") + h.command + h.response + objects;
    const quint16 crc = Crc16OfHex(body).value_or(0);
    return QStringLiteral("7E") + body + ByteToHex(quint8(crc & 0xFF)) + ByteToHex(quint8(crc >> 8))
           + QStringLiteral("7E");
}

// An un-escaped frame from site 1, sub-device 0, with the given serial number.
inline QString deviceFrame(const QString &command, const QString &response, const QString &objects,
                           const QString &np = QStringLiteral("00"), int serial = 1)
{
    Header h;
    h.site = QStringLiteral("01000000");
    h.equipment = QStringLiteral("00");
    h.serial = ByteToHex(quint8(serial & 0xFF)) + ByteToHex(quint8(serial >> 8));
    h.np = np;
    h.command = command;
    h.response = response;
    return frame(h, objects);
}

// The frame as it goes on the wire (flag bytes inside escaped).
inline QByteArray wire(const QString &unescaped)
{
    TBuf buf;
    qint32 len = 0;
    SendTransFormatBuf(unescaped, buf, len);
    return QByteArray(reinterpret_cast<const char *>(buf.data()), len);
}

inline QString wireHex(const QString &unescaped)
{
    return BytesToHex(wire(unescaped));
}
inline QString escaped(const QString &unescaped)
{
    return wireHex(unescaped);
}

// Server command 01 as the server relays a unit's frame (wire form as hex text).
inline QString relayPayload(const QString &code, const QString &wireFrameHex,
                            const QString &name = QStringLiteral("Dock Booster"))
{
    return code + QStringLiteral("@10.0.0.7&6001^") + wireFrameHex + u'#' + name;
}

// The codes of a run of data objects, in order.
inline QStringList objectCodes(QString hex)
{
    QStringList out;
    while (hex.size() >= 6) {
        bool ok = false;
        const int len = hex.left(2).toInt(&ok, 16);
        if (!ok || len < 3 || hex.size() < 2 * len)
            return out << QStringLiteral("<malformed>");
        out << hex.mid(4, 2) + hex.mid(2, 2);
        hex.remove(0, 2 * len);
    }
    if (!hex.isEmpty())
        out << QStringLiteral("<rest>");
    return out;
}

// A frame taken off a byte stream by the test's unit.
struct Received
{
    TOnePackRecord record;
    QString truly;  // un-escaped hex
    QByteArray raw; // bytes as they came
};

// Reassembles frames from bytes as they arrive (the unit's side of the link).
class FrameStream
{
public:
    QList<Received> feed(const QByteArray &bytes)
    {
        QList<Received> out;
        m_stream += bytes;
        for (;;) {
            const qsizetype s = m_stream.indexOf('\x7E');
            if (s < 0) {
                m_stream.clear();
                break;
            }
            const qsizetype e = m_stream.indexOf('\x7E', s + 1);
            if (e < 0) {
                m_stream = m_stream.mid(s);
                break;
            }
            if (e - s + 1 < 17) { // flags of a lost frame: the closing one may open the next
                m_stream = m_stream.mid(e);
                continue;
            }
            Received r;
            r.raw = m_stream.mid(s, e - s + 1);
            m_stream = m_stream.mid(e + 1);
            r.truly = ReceiveTransFormat(BytesToHex(r.raw));
            r.record = ResolveOnePackRecord(r.truly, nullptr);
            out << r;
        }
        return out;
    }

private:
    QByteArray m_stream;
};

// A reply to a request with the given objects, echoing its serial number and command.
inline QString replyFrame(const Received &to, const QString &objects, Header h = Header())
{
    h.serial = to.truly.mid(16, 4);
    h.command = to.record.OperateFlag;
    return frame(h, objects);
}

} // namespace frames
