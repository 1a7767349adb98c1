/*
 * Builds and takes apart the texts exchanged when querying and setting a booster. splitDictate
 * walks the hex data objects by the length byte at the head of each one and packs whole objects
 * into frame-sized pieces. The relay and filed-reply parsers cut a text at the first of each
 * separator that follows the one before. The cache functions treat a QStringList as "key:data"
 * entries, found by the text before the first ":". queryObject and setObject share objectHead for
 * the object head; setObject adds the encoded value.
 */
#include "protocol/querysplit.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/valueconv.h"

namespace querysplit {

namespace {

// The object length byte at the start of text; -1 when it is not two hex digits.
int lengthByte(QStringView text)
{
    // Fewer than two characters cannot hold a length byte; the caller treats -1 like any length
    // below 3 and stops walking.
    if (text.size() < 2)
        return -1;
    bool ok = false;
    // Read as base 16, so "0A" gives 10.
    const int L = text.left(2).toInt(&ok, 16);
    return ok ? L : -1;
}

// Len digits, low byte and high byte of the code; W receives L - 3.
bool objectHead(const TParameterRecord &rec, const QString &code, QString &out, int &W)
{
    bool ok = false;
    const QString len = rec.Len.trimmed();
    const int L = len.toInt(&ok, 16);
    // L counts the length byte and the two code bytes, so anything below 3 leaves no room for
    // data. Len must be exactly two digits after trimming and the code four, because both are
    // copied into the head as they are.
    if (!ok || L < 3 || len.size() != 2 || code.size() != 4)
        return false;
    W = L - 3;
    // The code's bytes are swapped. For example, Len "05" and code "0470" give "057004" with W =
    // 2.
    out = len + code.mid(2, 2) + code.left(2);
    return true;
}

} // namespace

QStringList splitDictate(const QString &Dictate, int MaxPackageLen)
{
    // The limit is in hex digits, two per frame byte.
    const qint64 limit = 2 * qint64(MaxPackageLen);
    // Text that fits is returned untrimmed. Only longer text is trimmed and walked.
    if (Dictate.size() + kFrameOverheadDigits <= limit)
        return {Dictate};

    QStringList pieces;
    QString piece;
    QString rest = Dictate.trimmed();
    qsizetype pos = 0;
    // Five or fewer remaining digits are dropped, as the header documents.
    while (rest.size() - pos > 5) {
        const int L = lengthByte(QStringView(rest).mid(pos));
        // A zero length would never move on; anything below 3 is no object at all.
        if (L < 3)
            break;
        const qsizetype digits = 2 * qsizetype(L);
        // A piece is closed only when it already holds something, so an object bigger than a frame
        // still lands in a piece of its own. With MaxPackageLen 40 (limit 80) and 20-digit
        // objects, the third object would make 40 + 20 + 34 = 94, so each piece holds two objects.
        if (!piece.isEmpty() && piece.size() + digits + kFrameOverheadDigits > limit) {
            pieces.append(piece);
            piece.clear();
        }
        piece += QStringView(rest).mid(pos, digits);
        pos += digits;
        while (pos < rest.size() && rest.at(pos).isSpace())
            ++pos;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

std::optional<DeviceRelay> parseDeviceRelay(const QString &payload)
{
    // Each separator is searched only after the previous one. For "X@a&b^c#d" this gives code X,
    // address a, port b, frame c and name d. Any later "#" stays in the name.
    const qsizetype at = payload.indexOf(u'@');
    if (at < 0)
        return std::nullopt;
    const qsizetype amp = payload.indexOf(u'&', at + 1);
    if (amp < 0)
        return std::nullopt;
    const qsizetype caret = payload.indexOf(u'^', amp + 1);
    if (caret < 0)
        return std::nullopt;
    const qsizetype hash = payload.indexOf(u'#', caret + 1);
    if (hash < 0)
        return std::nullopt;
    DeviceRelay r;
    r.EquipmentCode = payload.left(at);
    r.EquipmentIp = payload.mid(at + 1, amp - at - 1);
    r.EquipmentPort = payload.mid(amp + 1, caret - amp - 1);
    r.SourcePackage = payload.mid(caret + 1, hash - caret - 1);
    r.EquipmentName = payload.mid(hash + 1).trimmed();
    return r;
}

QString filedReplyText(const QString &OperateFlag, const QString &EquipmentCode, const QString &Data)
{
    // parseFiledReply gets these parts back only when OperateFlag holds no "^" and the code holds
    // no "#".
    return OperateFlag + u'^' + EquipmentCode + u'#' + Data;
}

std::optional<FiledReply> parseFiledReply(const QString &text)
{
    const qsizetype caret = text.indexOf(u'^');
    if (caret < 0)
        return std::nullopt;
    const qsizetype hash = text.indexOf(u'#', caret + 1);
    if (hash < 0)
        return std::nullopt;
    FiledReply r;
    r.OperateFlag = text.left(caret);
    r.EquipmentCode = text.mid(caret + 1, hash - caret - 1);
    r.Data = text.mid(hash + 1).trimmed();
    return r;
}

QString cacheKey(const QString &EquipmentCode, int activeTab)
{
    // ("B1", 2) gives "B1#2"; ("B1", -1) gives "B1#".
    QString key = EquipmentCode + u'#';
    if (activeTab >= 0)
        key += QString::number(activeTab);
    return key;
}

QString cacheEntryKey(const QString &entry)
{
    const qsizetype colon = entry.indexOf(u':');
    return colon < 0 ? entry : entry.left(colon);
}

void fileQueryReply(QStringList &cache, const QString &key, const QString &data, bool newQuery)
{
    // Only the first entry with the key is updated, so keys stay unique when every entry is filed
    // through this function.
    for (QString &entry : cache) {
        if (cacheEntryKey(entry) == key) {
            if (newQuery)
                entry = key + u':' + data;
            else
                entry += data;
            return;
        }
    }
    cache.append(key + u':' + data);
}

bool dropCacheEntry(QStringList &cache, const QString &key)
{
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cacheEntryKey(cache.at(i)) == key) {
            cache.removeAt(i);
            return true;
        }
    }
    return false;
}

QString cachedReadings(const QStringList &cache, const QString &EquipmentCode, int k, const QString &bandSelector)
{
    QString joined;
    for (const QString &entry : cache) {
        const QString key = cacheEntryKey(entry);
        const qsizetype hash = key.indexOf(u'#');
        if (hash < 0 || key.left(hash) != EquipmentCode)
            continue;
        // A key ending in "#" comes from a panel without a tab (cacheKey with activeTab < 0).
        const bool hasTab = hash + 1 < key.size();
        // The band filter applies only for k == 20. Any other k, or any other selector, takes
        // every entry of the code.
        if (k == 20 && ((bandSelector == QLatin1String("00") && !hasTab)
                        || (bandSelector == QLatin1String("01") && hasTab)))
            continue;
        const qsizetype colon = entry.indexOf(u':');
        joined += QStringView(entry).mid(colon + 1).trimmed();
    }
    return joined;
}

QString queryObject(const TParameterRecord &rec, const QString &code)
{
    QString out;
    int W = 0;
    if (!objectHead(rec, code, out, W))
        return QString();
    // Zero bytes stand in for the data a query does not send. Their number is capped at 55 bytes
    // (110 digits), whatever L says.
    out += QString(2 * qMin(W, 55), u'0');
    return out;
}

QString setObject(const TParameterRecord &rec, const QString &code, const QString &value, const Catalogue &catalogue)
{
    QString out;
    int W = 0;
    if (!objectHead(rec, code, out, W))
        throw ConversionError(QStringLiteral("Parameter %1 has no usable length in the catalogue").arg(code));
    bool ok = false;
    // A ParamType that is not hex is passed on as -1.
    const int dataType = rec.ParamType.trimmed().toInt(&ok, 16);
    const QString encoded = FromNormalToASC(code, value, ok ? dataType : -1, W, rec.ParamUnit, catalogue);
    // A value that does not fill its object would shift every object after it.
    if (encoded.size() != 2 * W)
        throw ConversionError(QStringLiteral("'%1' cannot be set as parameter %2").arg(value, code));
    return out + encoded;
}

QStringList setChoices(const TParameterRecord &rec, const QString &code, const Catalogue &catalogue)
{
    bool ok = false;
    const int type = rec.ParamType.trimmed().toInt(&ok, 16);
    if (!ok)
        return {};
    switch (type) {
    case 0x01: return {QStringLiteral("OFF"), QStringLiteral("ON")};
    case 0x02: return {QStringLiteral("Disable"), QStringLiteral("Enable")};
    case 0x03: return {QStringLiteral("Normal"), QStringLiteral("Alert")};
    case 0x04: return {QStringLiteral("Normal"), QStringLiteral("Bypass")};
    case 0x05: return {QStringLiteral("Normal"), QStringLiteral("Abnormal")};
    case 0x06: return {QStringLiteral("Normal"), QStringLiteral("Saturation")};
    case 0x07: return {QStringLiteral("Locking"), QStringLiteral("Losinglock")};
    case 0x08: return {QStringLiteral("Success"), QStringLiteral("Failure")};
    case 0x09: return {QStringLiteral("Active"), QStringLiteral("Sleep"), QStringLiteral("OFF")};
    case 0x31: {
        QStringList labels;
        // A code the catalogue does not list gives no rows and so no labels. A row without "#" is
        // taken whole, because mid(0) is the full text.
        for (const QString &row : catalogue.lstCodeNameParam.value(code)) {
            const qsizetype hash = row.indexOf(u'#');
            labels.append(row.mid(hash + 1).trimmed());
        }
        return labels;
    }
    default: return {};
    }
}

} // namespace querysplit
