/*
 * Reads and writes the unit's network settings as hex frames. readAnswer checks a received frame
 * and walks its data objects. applyItems turns the walked items into window values and updates the
 * remembered site number and server addresses. buildApplyFrame validates the entered settings and
 * builds the un-escaped set frame with its CRC. Values go through the shared value conversions
 * with an empty catalogue, and a ConversionError from them becomes either no result (applyItems)
 * or an error text (buildApplyFrame).
 */
#include "protocol/equipmentproperty.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"
#include "protocol/ipaddress.h"
#include "protocol/valueconv.h"

namespace equipmentproperty {

const char *const PropertyQueryFrame =
    "7E010178563412FF0100800102FF070101000000000730010000000005310100000438010007330100000000073501000000"
    "00073601000000001B2200000000000000000000000000000000000000000000000000053401000009370100000000000035"
    "3A01000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000004390100B27D7E";

namespace {

// The conversions used here need no catalogue rows (no scaling, no enumerations).
const Catalogue &noCatalogue()
{
    // One static empty catalogue serves every conversion call.
    static const Catalogue empty;
    return empty;
}

QString decode(const QString &raw, int type)
{
    quint8 level = 0;
    return FromAscToNormal(QString(), raw, type, level, QStringLiteral("00"), noCatalogue());
}

QString encode(const QString &text, int type, int len)
{
    return FromNormalToASC(QString(), text, type, len, QStringLiteral("00"), noCatalogue());
}

} // namespace

ItemWalk walkItems(QStringView ObjStr)
{
    ItemWalk walk;
    qsizetype at = 0;
    while (at < ObjStr.size()) {
        // Each object starts with a length byte that counts every byte of the object, itself
        // included, so it spans 2*length hex digits. Example: "0531011F90" has length 5, so ten
        // digits, code "01"+"31" = "0131" and raw "1F90".
        const auto length = HexByteAt(ObjStr.mid(at), 0);
        // Below 3 there is no room for the two code bytes, and 0 would never advance. Items read
        // so far are kept, but complete is cleared.
        if (!length || *length < 3 || at + 2 * qsizetype(*length) > ObjStr.size()) {
            walk.complete = false;
            break;
        }
        const QStringView item = ObjStr.mid(at, 2 * qsizetype(*length));
        PropertyItem p;
        p.code = item.mid(4, 2).toString().toUpper() + item.mid(2, 2).toString().toUpper();
        p.raw = item.mid(6).trimmed().toString();
        walk.items.append(p);
        at += item.size();
    }
    return walk;
}

PropertyAnswer readAnswer(const QString &frameHex)
{
    PropertyAnswer answer;
    const TReceivedFrame frame = ReceiveFrame(frameHex);
    // The CRC is checked before anything else; on a mismatch both flags stay empty.
    if (!frame.CrcMatches) {
        answer.error = AnswerError::Crc;
        return answer;
    }
    // Reuses the received frame, so the CRC is not worked out again. With no catalogue,
    // AttributeName stays empty.
    const TOnePackRecord record = ResolveOnePackRecord(frame, nullptr);
    // The flags are copied before the NP check, so they are present in the answer even when it
    // fails that check.
    answer.NPEachFlag = record.NPEachFlag;
    answer.OperateFlag = record.OperateFlag;
    const bool report = record.OperateFlag == QLatin1String("01");
    if (record.NPEachFlag != QLatin1String("00") && !(report && record.NPEachFlag == QLatin1String("80"))) {
        answer.error = AnswerError::NpFlag;
        return answer;
    }
    ItemWalk walk = walkItems(record.ObjStr);
    if (!walk.complete) {
        answer.error = AnswerError::Walk;
        return answer;
    }
    answer.items = std::move(walk.items);
    return answer;
}

std::optional<PropertyView> applyItems(PropertyMemory &memory, const QList<PropertyItem> &items)
{
    // Works on a copy and writes it back only once every item has decoded, so a ConversionError
    // leaves memory exactly as it was.
    PropertyMemory m = memory;
    PropertyView v;
    try {
        for (const PropertyItem &item : items) {
            const QString &c = item.code;
            if (c == QLatin1String("0101")) {
                m.SiteNum = item.raw;
            } else if (c == QLatin1String("0130")) {
                m.ServerIp = decode(item.raw, 0x23);
            } else if (c == QLatin1String("013A")) {
                m.DomainName = decode(item.raw, 0x21);
            } else if (c.endsWith(QLatin1String("139"))) {
                // A device error nibble in the code's first digit does not stop the switch.
                const bool ipMode = item.raw == QLatin1String("00");
                // Example: an answer that carries 0139 before 013A shows the previously remembered
                // domain name; the new one reaches only memory.
                v.domainMode = !ipMode;
                v.serverAddress = ipMode ? m.ServerIp : m.DomainName;
                v.serverHint = ipMode ? QString() : QStringLiteral("IP: ") + m.ServerIp;
            } else if (c == QLatin1String("0131")) {
                v.serverPort = decode(item.raw, 0x16);
            } else if (c == QLatin1String("0133")) {
                v.equipmentIp = decode(item.raw, 0x23);
            } else if (c == QLatin1String("0135")) {
                v.subnetMask = decode(item.raw, 0x23);
            } else if (c == QLatin1String("0136")) {
                v.defaultGateway = decode(item.raw, 0x23);
            } else if (c == QLatin1String("0138")) {
                // Raw "00" means automatic addressing; any other value clears the tick.
                v.autoIp = item.raw == QLatin1String("00");
            } else if (c == QLatin1String("0137")) {
                v.macAddress = decode(item.raw, 0x24);
            } else if (c == QLatin1String("0022")) {
                v.equipmentCode = decode(item.raw, 0x21);
            }
        }
    } catch (const ConversionError &) {
        return std::nullopt;
    }
    memory = m;
    return v;
}

bool isBlankAddress(const QString &masked)
{
    // An empty text splits into one empty part, so it also counts as blank.
    for (const QString &part : masked.split(QLatin1Char('.')))
        if (!part.trimmed().isEmpty())
            return false;
    return true;
}

std::optional<QString> dottedAddress(const QString &masked)
{
    const QStringList parts = masked.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList out;
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        if (p.isEmpty() || p.size() > 3)
            return std::nullopt;
        for (QChar ch : p)
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
        const int n = p.toInt();
        if (n > 255)
            return std::nullopt;
        out << QString::number(n);
    }
    const QString dotted = out.join(QLatin1Char('.'));
    if (!CheckIPAddress(dotted))
        return std::nullopt;
    return dotted;
}

QString generatedMac(const QDateTime &now)
{
    // Six dash-separated two-digit groups; since it begins with 12, macNeedsReplacing never flags
    // it.
    return QStringLiteral("12-") + now.toString(QStringLiteral("MM-dd-HH-mm-ss"));
}

bool macNeedsReplacing(const QString &mac)
{
    return !mac.isEmpty() && !mac.startsWith(QLatin1String("12"));
}

QString siteNumberAt(const QDateTime &now)
{
    return now.toString(QStringLiteral("ddHHmmss"));
}

int unitPortAt(const QDateTime &now)
{
    // mmss runs from 0000 to 5959, so the port lies between 1024 and 6983. Example: minute 7,
    // second 9 gives 709 + 1024 = 1733.
    return now.toString(QStringLiteral("mmss")).toInt() + 1024;
}

QString buildApplyFrame(const ApplySettings &s, const QDateTime &now, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    // Exactly eight hex digits (four bytes), because the site number is copied into the frame
    // header unchanged apart from case.
    if (s.SiteNum.size() != 8 || !HexToBytes(s.SiteNum))
        return fail(QStringLiteral("The site number of the last answer is not 4 bytes."));
    bool ok = false;
    const uint port = s.serverPort.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 0xFFFF)
        return fail(QStringLiteral("Server Port must be a number from 1 to 65535."));
    if (s.domainMode) {
        if (s.serverAddress.size() > 50)
            return fail(QStringLiteral("Domain Name must be at most 50 characters."));
        for (QChar ch : s.serverAddress)
            if (ch.unicode() < 0x21 || ch.unicode() > 0x7E)
                return fail(QStringLiteral("Domain Name may hold only letters, digits and signs, no blanks."));
    }
    try {
        // Each object that follows is a length byte, the code low byte first, then the value. For
        // example, "053101" plus two value bytes is five bytes for code 0131, and "353A01" leaves
        // room for the 50 bytes of the domain name.
        QString body = QStringLiteral("0101") + s.SiteNum.toUpper() + QStringLiteral("FF0200800103FF");
        body += QStringLiteral("070101") + siteNumberAt(now);
        body += QStringLiteral("053101") + encode(QString::number(port), 0x16, 2);
        if (s.autoIp) {
            body += QStringLiteral("04380100");
        } else {
            body += QStringLiteral("04380101");
            body += QStringLiteral("073301") + encode(s.equipmentIp, 0x23, 4);
            body += QStringLiteral("073501") + encode(s.subnetMask, 0x23, 4);
            body += QStringLiteral("073601") + encode(s.defaultGateway, 0x23, 4);
        }
        body += QStringLiteral("053401") + encode(QString::number(unitPortAt(now)), 0x16, 2);
        if (s.macWhite)
            body += QStringLiteral("093701") + encode(s.macAddress, 0x24, 6);
        if (s.domainMode) {
            body += QStringLiteral("353A01") + encode(s.serverAddress, 0x21, 50);
            body += QStringLiteral("04390101");
        } else {
            body += QStringLiteral("073001") + encode(s.serverAddress, 0x23, 4);
            body += QStringLiteral("04390100");
        }
        // The CRC covers the body without the flags and is appended low byte first: CRC "1234" is
        // written "3412", then the end flag follows. The frame stays un-escaped.
        const QString crc = GetCRC16(body);
        if (crc.size() != 4)
            return fail(QStringLiteral("A value cannot be written."));
        return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
    } catch (const ConversionError &e) {
        return fail(e.message());
    }
}

} // namespace equipmentproperty
