// The resolver and the value decoder against a plain reference: the straightforward
// walk (one catalogue lookup and one Name-column parse per object, every text built on
// its own) that the fast path must match field for field, on thousands of generated
// replies, catalogues that change between calls, and odd catalogue rows.

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"
#include "protocol/resolve.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace reference {
namespace {


[[noreturn]] void notHex(QStringView text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(text));
}

// One byte from a one- or two-digit hex pair.
int pairValue(QStringView pair)
{
    if (pair.isEmpty())
        notHex(pair);
    int v = 0;
    for (QChar c : pair) {
        const int d = HexDigitValue(c);
        if (d < 0)
            notHex(pair);
        v = v * 16 + d;
    }
    return v;
}

// Trims blanks and control characters (code 32 and below), nothing else.
QStringView trimControl(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

// Byte pairs in reverse order; blanks after each pair are skipped, a lone last digit
// stays a one-digit pair.
QString turnAround(QStringView s)
{
    QString out;
    out.reserve(s.size());
    s = trimControl(s);
    while (!s.isEmpty()) {
        const QStringView pair = s.left(2);
        out.prepend(pair);
        s = trimControl(s.mid(pair.size()));
    }
    return out;
}

// A hex text read as an unsigned number; more than 32 bits is a conversion error.
quint32 hexNumber(QStringView s)
{
    if (s.isEmpty())
        notHex(s);
    quint64 v = 0;
    for (QChar c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            notHex(s);
        v = v * 16 + quint64(d);
        if (v > 0xFFFFFFFFu)
            throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(s));
    }
    return quint32(v);
}

// The little-endian number held by wire bytes: the pairs turned around, read as hex.
quint32 wireNumber(QStringView value)
{
    const QStringView v = trimControl(value);
    for (QChar c : v)
        if (c.unicode() <= ' ')
            return hexNumber(turnAround(value)); // blanks between pairs: the slow road
    if (v.isEmpty())
        notHex(value);
    quint64 n = 0;
    // Pairs from the front, a lone last digit being a pair of its own; read last first.
    for (qsizetype start = ((v.size() - 1) / 2) * 2; start >= 0; start -= 2) {
        const qsizetype end = qMin(start + 2, v.size());
        for (qsizetype i = start; i < end; ++i) {
            const int d = HexDigitValue(v.at(i));
            if (d < 0)
                notHex(value);
            n = n * 16 + quint64(d);
            if (n > 0xFFFFFFFFu)
                throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(value));
        }
    }
    return quint32(n);
}

// Rounds a plain decimal text to at most p decimals, half away from zero.
void roundDecimal(std::string &s, int p)
{
    const size_t first = s.empty() || s[0] != '-' ? 0 : 1;
    const size_t dot = s.find('.');
    if (dot == std::string::npos || s.size() - dot - 1 <= size_t(p))
        return;
    const bool up = s[dot + 1 + size_t(p)] >= '5';
    s.resize(p > 0 ? dot + 1 + size_t(p) : dot);
    if (!up)
        return;
    size_t i = s.size();
    while (i > first) {
        --i;
        if (s[i] == '.')
            continue;
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(first, 1, '1');
}

// Shortest text that reads back as the same number, never with an exponent.
template<typename F>
std::string shortestFixed(F x)
{
    if (std::isnan(x))
        return "NAN";
    if (std::isinf(x))
        return x < 0 ? "-INF" : "INF";
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// "-0", "-0.00" lose their sign.
void dropNegativeZero(std::string &s)
{
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
}

// x with exactly d decimals ("0." and d zeros as a format).
QString formatFixed(double x, int d)
{
    std::string s = shortestFixed(x);
    roundDecimal(s, d);
    if (d > 0) {
        size_t dot = s.find('.');
        if (dot == std::string::npos) {
            s += '.';
            dot = s.size() - 1;
        }
        const size_t have = s.size() - dot - 1;
        if (have < size_t(d))
            s.append(size_t(d) - have, '0');
    }
    dropNegativeZero(s);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool isScaled(const QString &Proportional)
{
    const QStringView t = QStringView(Proportional).trimmed();
    if (t.isEmpty())
        return false;
    return hexNumber(t) > 0x60;
}

double divisorOf(const QString &Proportional, const Catalogue &catalogue, QString *text = nullptr)
{
    const QString divisorText = catalogue.GetProportional(Proportional);
    const double d = textToFloat(divisorText);
    if (d == 0)
        throw ConversionError(QStringLiteral("Scale '%1' has a zero divisor").arg(Proportional));
    if (text)
        *text = divisorText;
    return d;
}


QString refFromAscToNormal(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                        const QString &Proportional, const Catalogue &catalogue)
{
    AlertLevel = 0;
    const QString &v = ParamSetValue;
    const bool zero = v == QLatin1String("00");
    QString text;
    std::optional<qint64> number;
    switch (DataType) {
    case 0x01: text = zero ? QStringLiteral("OFF") : QStringLiteral("ON"); AlertLevel = zero ? 1 : 0; break;
    case 0x02: text = zero ? QStringLiteral("Disable") : QStringLiteral("Enable"); AlertLevel = zero ? 1 : 0; break;
    case 0x03: text = zero ? QStringLiteral("  Normal") : QStringLiteral("  Alert"); AlertLevel = zero ? 0 : 1; break;
    case 0x04: text = zero ? QStringLiteral("Normal") : QStringLiteral("Bypass"); AlertLevel = zero ? 0 : 1; break;
    case 0x05: text = zero ? QStringLiteral("Normal") : QStringLiteral("Abnormal"); AlertLevel = zero ? 0 : 1; break;
    case 0x06: text = zero ? QStringLiteral("Normal") : QStringLiteral("Saturation"); AlertLevel = zero ? 0 : 1; break;
    case 0x07: text = zero ? QStringLiteral("Locking") : QStringLiteral("Losinglock"); AlertLevel = zero ? 0 : 1; break;
    case 0x08: text = zero ? QStringLiteral("Success") : QStringLiteral("Failure"); AlertLevel = zero ? 0 : 1; break;
    case 0x09:
        if (zero) {
            text = QStringLiteral("Active");
        } else if (v == QLatin1String("01")) {
            text = QStringLiteral("Sleep");
            AlertLevel = 2;
        } else {
            text = QStringLiteral("OFF");
            AlertLevel = 1;
        }
        break;
    case 0x10: text = HexDelLeft0(turnAround(v)); break;
    // Integers stay numbers until the end: scaling needs no text round trip.
    case 0x11: number = qint8(quint8(wireNumber(v))); break;
    case 0x12: number = quint8(wireNumber(v)); break;
    case 0x14: number = qint16(quint16(wireNumber(v))); break;
    case 0x16: case 0x17: case 0x18: case 0x27: number = quint16(wireNumber(v)); break;
    case 0x19: number = wireNumber(v); break;
    case 0x41: case 0x42: number = qint32(wireNumber(v)); break;
    case 0x21: {
        // Zero padding and blanks go; at most 51 characters are read.
        QString chars;
        chars.reserve(qMin<qsizetype>(51, (v.size() + 1) / 2));
        QStringView rest(v);
        for (int i = 0; i < 51 && !rest.isEmpty(); ++i) {
            chars += QChar(pairValue(rest.left(2)));
            rest = rest.mid(2);
        }
        text = trimControl(chars).toString();
        break;
    }
    case 0x22:
        text = v.mid(0, 4) + QLatin1Char('-') + v.mid(4, 2) + QLatin1Char('-') + v.mid(6, 2) + QLatin1Char(' ')
            + v.mid(8, 2) + QLatin1Char(':') + v.mid(10, 2) + QLatin1Char(':') + v.mid(12, 2);
        break;
    case 0x23: {
        if (v.size() < 8)
            throw ConversionError(QStringLiteral("'%1' is not an IP address value").arg(v));
        char buf[16];
        char *out = buf;
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                *out++ = '.';
            out = std::to_chars(out, buf + sizeof buf, pairValue(QStringView(v).mid(2 * i, 2))).ptr;
        }
        text = QString::fromLatin1(buf, out - buf);
        break;
    }
    case 0x24: {
        QStringList parts;
        for (qsizetype i = 0; i < v.size() && parts.size() < 6; i += 2)
            parts << v.mid(i, 2);
        text = parts.join(QLatin1Char('-'));
        break;
    }
    case 0x30: text = catalogue.EquipmentTypeToName(int(wireNumber(v))); break;
    case 0x31: {
        const quint32 n = wireNumber(v);
        AlertLevel = quint8(n);
        text = catalogue.CodeToParamName(Code, int(n));
        break;
    }
    case 0x71: text = HexToFloat(turnAround(v), 2); break;
    default:
        // No conversion: the bytes as they came.
        return ParamSetValue;
    }

    if (isScaled(Proportional)) {
        QString divisorText;
        const double divisor = divisorOf(Proportional, catalogue, &divisorText);
        const double x = number ? double(*number) : textToFloat(text);
        return formatFixed(x / divisor, GetDecimalPlaces(divisorText));
    }
    if (!number)
        return text;
    char buf[24];
    const char *end = std::to_chars(buf, buf + sizeof buf, *number).ptr;
    return QString::fromLatin1(buf, end - buf);
}



// Object lengths as text, shared rather than formatted per item.
const QString &lengthText(int L)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return texts[size_t(L & 0xFF)];
}

// The catalogue's data type, two hex digits (blanks around allowed); -1 when not hex.
int dataType(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return -1;
    int v = 0;
    for (QChar c : t) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool allHex(QStringView s)
{
    for (QChar c : s)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}


TCommPackList refResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue)
{
    TCommPackList list;
    const QStringView all(s);
    qsizetype pos = 0;
    while (pos < all.size()) {
        const QStringView lengthDigits = all.mid(pos, 2);
        if (!allHex(lengthDigits)) {
            break;
        }
        int L = 0;
        for (QChar c : lengthDigits)
            L = L * 16 + HexDigitValue(c);
        if (L < 3) {
            list.clear();
            break;
        }
        const QStringView object = all.mid(pos, 2 * L);
        if (object.size() < 2 * L || !allHex(object)) {
            break;
        }
        pos += 2 * L;

        // Code digits: high byte first, the error nibble cleared.
        char16_t digits[4] = {object.at(4).unicode(), object.at(5).unicode(), object.at(2).unicode(),
                              object.at(3).unicode()};
        const QChar errorKey(digits[0]);
        digits[0] = u'0';
        const QString code = QString::fromRawData(reinterpret_cast<const QChar *>(digits), 4);
        const auto found = catalogue.lstParamProperty.constFind(code);
        if (found == catalogue.lstParamProperty.constEnd())
            continue;
        const TParameterRecord *record = &found.value();
        QString name = Catalogue::ParamNameForType(record->ParamName, EquipmentType);
        if (name.isEmpty())
            continue; // not shown for this model
        const QString &paramCode = found.key();

        TCommPackInfo item;
        item.SourceContent = object.mid(6).toString();
        if (errorKey != QLatin1Char('0'))
            item.ErrorHint = catalogue.GetCommError(QString(errorKey));
        try {
            const int type = dataType(record->ParamType);
            if (type < 0)
                throw ConversionError(QStringLiteral("'%1' is not a valid data type").arg(record->ParamType));
            item.DestContent = refFromAscToNormal(paramCode, item.SourceContent, type, item.AlertLevel, record->ParamUnit,
                                               catalogue);
        } catch (const ConversionError &) {
            break;
        }
        if (HexDigitValue(errorKey) > 0)
            item.DestContent += QLatin1Char('!');
        item.Value = object.toString();
        item.Len = lengthText(L);
        item.ParamCode = paramCode;
        item.Name = std::move(name);
        list.append(std::move(item));
    }
    return list;
}

} // namespace
} // namespace reference

namespace {

const int kTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x14,
                      0x16, 0x17, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24, 0x27, 0x30, 0x31, 0x41, 0x42, 0x71, 0x55};
// Scale codes with divisors that are powers of ten, fractions, zero, junk, blanks.
const char *const kDivisors[][2] = {{"61", "10"},   {"62", "100"},  {"63", "0.1"},  {"64", "0"},
                                    {"65", "1000"}, {"66", " x&7 "}, {"67", "1e1"},  {"68", "10.0"},
                                    {"69", "25"},   {"6A", "-10"},  {"6B", " 1000 "}, {"6C", "1"},
                                    {"6D", "0.001"}, {"6E", "100000000000000000000"}, {"6F", "1000000"}};
const char *const kUnits[] = {"00", "01", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6A",
                              "6B", "6C", "6D", "6E", "6F", "7F", "", " 61 ", "ZZ", "FFFFFFFFF", "6G"};
const char *const kModels[] = {"01", "02", "07", "7", "001", " 01", ""};

int pick(QRandomGenerator &rng, int n)
{
    return int(rng.bounded(quint32(n)));
}

QString hexByte(int b, bool lower = false)
{
    QString s = QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0'));
    return lower ? s : s.toUpper();
}

QString typeText(QRandomGenerator &rng)
{
    switch (pick(rng, 12)) {
    case 0: return QStringLiteral("ZZ");
    case 1: return QString();
    case 2: return QStringLiteral(" 16 ");
    case 3: return QStringLiteral("7FFFFFFF");
    default: return hexByte(kTypes[pick(rng, std::size(kTypes))]);
    }
}

QString nameColumn(QRandomGenerator &rng, const QString &code)
{
    QString names;
    for (const char *model : {"01", "02", "07", "7"}) {
        if (pick(rng, 3) == 0)
            continue;
        const QString label = pick(rng, 10) == 0 ? QString() : QStringLiteral(" Name %1 for %2 ").arg(code, model);
        names += QStringLiteral("%1*x:%2;&").arg(QLatin1String(model), label);
    }
    if (pick(rng, 8) == 0 && names.endsWith(QLatin1String(";&")))
        names.chop(2); // a last entry without its ";&"
    return names;
}

QString randomCode(QRandomGenerator &rng)
{
    switch (pick(rng, 10)) {
    case 0: return QStringLiteral("0%1").arg(pick(rng, 0x1000), 3, 16, QLatin1Char('0')); // lower case
    case 1: return QStringLiteral("%1").arg(0x1000 + pick(rng, 0xF000), 4, 16, QLatin1Char('0')).toUpper();
    case 2: return QStringLiteral(" 0%1").arg(pick(rng, 0x100), 2, 16, QLatin1Char('0')).toUpper();
    default: return QStringLiteral("0%1").arg(pick(rng, 0x80), 3, 16, QLatin1Char('0')).toUpper();
    }
}

bool isNumberType(int type)
{
    switch (type) {
    case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x19: case 0x27: case 0x41: case 0x42:
        return true;
    default:
        return false;
    }
}

// Mostly rows a shipped catalogue holds; now and then an odd one.
TParameterRecord randomRecord(QRandomGenerator &rng, const QString &code)
{
    TParameterRecord r;
    r.Flag = QStringLiteral("1");
    if (pick(rng, 6) == 0) {
        r.ParamType = typeText(rng);
        r.ParamUnit = QString::fromLatin1(kUnits[pick(rng, std::size(kUnits))]);
    } else {
        const int type = kTypes[pick(rng, std::size(kTypes))];
        r.ParamType = hexByte(type);
        static const char *const scales[] = {"61", "62", "63", "65", "6B", "6C", "6D", "6F", "68", "69"};
        r.ParamUnit = isNumberType(type) && pick(rng, 2) ? QString::fromLatin1(scales[pick(rng, std::size(scales))])
                                                         : QStringLiteral("00");
    }
    r.CanSet = QStringLiteral("01");
    r.Len = QStringLiteral("07");
    r.ParamName = nameColumn(rng, code);
    return r;
}

Catalogue randomCatalogue(QRandomGenerator &rng)
{
    Catalogue c;
    for (int i = 0; i < 90; ++i) {
        const QString code = randomCode(rng);
        c.lstParamProperty.insert(code, randomRecord(rng, code));
        c.lstCodeNameParam[code] = {QStringLiteral("0#Off"), QStringLiteral("1# On "), QStringLiteral("x#Bad")};
    }
    for (const auto &d : kDivisors)
        c.lstProportionalNameParam.insert(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
    c.lstCommError.insert(QStringLiteral("1"), QStringLiteral("Object identifier unknown"));
    c.lstCommError.insert(QStringLiteral("a"), QStringLiteral("Lower-case key"));
    c.lstEquipmentType << QStringLiteral("1#Alder") << QStringLiteral("2# Linden ") << QStringLiteral("x#Bad");
    return c;
}

// Value bytes as a parameter of this type usually carries them.
QList<int> randomValue(QRandomGenerator &rng, int type)
{
    QList<int> bytes;
    int width = pick(rng, 9);
    switch (type) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
    case 0x11: case 0x12: case 0x30: case 0x31: width = 1; break;
    case 0x14: case 0x16: case 0x17: case 0x18: case 0x27: width = 2; break;
    case 0x19: case 0x41: case 0x23: case 0x71: width = 4; break;
    case 0x42: width = 8; break;
    case 0x22: width = 7; break;
    case 0x24: width = 6; break;
    case 0x21: width = pick(rng, 64); break;
    default: break;
    }
    if (pick(rng, 10) == 0)
        width = pick(rng, 12); // a device that sends another width
    for (int b = 0; b < width; ++b) {
        if (type == 0x21)
            bytes << (pick(rng, 4) == 0 ? 0x20 * pick(rng, 2) : 'A' + pick(rng, 26));
        else if (type == 0x22)
            bytes << (pick(rng, 10) << 4 | pick(rng, 10));
        else if (type == 0x42 && b >= 4)
            bytes << (bytes.at(3) >= 0x80 ? 0xFF : 0);
        else if (width == 1 && type < 0x10)
            bytes << pick(rng, 3);
        else
            bytes << pick(rng, 256);
    }
    return bytes;
}

// One data object for a code in frame order; mostly well formed.
QString randomObject(QRandomGenerator &rng, const QString &code, const Catalogue &c)
{
    bool ok = false;
    const int number = code.toInt(&ok, 16);
    const bool lower = pick(rng, 12) == 0;
    const int errorNibble = pick(rng, 6) == 0 ? pick(rng, 16) : 0;
    const int codeValue = ok ? number : pick(rng, 0x10000);
    const TParameterRecord *record = c.findParam(code);
    const int type = record ? record->ParamType.toInt(nullptr, 16) : pick(rng, 0x80);
    const QList<int> value = randomValue(rng, type);
    QString object = hexByte(int(value.size()) + 3) + hexByte(codeValue & 0xFF, lower)
        + hexByte(((codeValue >> 8) & 0x0F) | errorNibble << 4, lower);
    for (int b : value)
        object += hexByte(b, lower);
    return object;
}

QString randomReply(QRandomGenerator &rng, const Catalogue &c)
{
    const QStringList codes = c.lstParamProperty.keys();
    QString s;
    const int objects = pick(rng, 40);
    for (int i = 0; i < objects; ++i)
        s += randomObject(rng, pick(rng, 8) == 0 ? randomCode(rng) : codes.at(pick(rng, codes.size())), c);
    switch (pick(rng, 16)) {
    case 0: s += QStringLiteral("02") + randomObject(rng, codes.first(), c); break; // empties the result
    case 1: s.chop(pick(rng, 5)); break;                                           // truncated
    case 2: if (!s.isEmpty()) s[pick(rng, s.size())] = QLatin1Char('G'); break;     // not hex
    case 3: if (!s.isEmpty()) s[pick(rng, s.size())] = QLatin1Char(' '); break;
    default: break;
    }
    return s;
}

// Field by field, including null against empty.
QString difference(const TCommPackList &got, const TCommPackList &want)
{
    if (got.size() != want.size())
        return QStringLiteral("%1 items instead of %2").arg(got.size()).arg(want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const TCommPackInfo &g = got.at(i), &w = want.at(i);
        const std::pair<const QString *, const QString *> texts[] = {
            {&g.Value, &w.Value}, {&g.Len, &w.Len}, {&g.ParamCode, &w.ParamCode}, {&g.Name, &w.Name},
            {&g.SourceContent, &w.SourceContent}, {&g.DestContent, &w.DestContent}, {&g.ErrorHint, &w.ErrorHint}};
        for (const auto &[a, b] : texts)
            if (*a != *b || a->isNull() != b->isNull())
                return QStringLiteral("item %1: \"%2\" instead of \"%3\"").arg(i).arg(*a, *b);
        if (g.AlertLevel != w.AlertLevel)
            return QStringLiteral("item %1: alert level %2 instead of %3").arg(i).arg(g.AlertLevel).arg(w.AlertLevel);
    }
    return QString();
}

// A change of the kind a reload or a hand edit makes.
void mutate(QRandomGenerator &rng, Catalogue &c)
{
    const QStringList codes = c.lstParamProperty.keys();
    const QString code = codes.at(pick(rng, codes.size()));
    switch (pick(rng, 5)) {
    case 0: c.lstParamProperty[code].ParamName = nameColumn(rng, code); break;
    case 1: c.lstParamProperty[code].ParamType = typeText(rng); break;
    case 2: c.lstParamProperty.remove(code); break;
    case 3: {
        const QString added = randomCode(rng);
        c.lstParamProperty.insert(added, randomRecord(rng, added));
        break;
    }
    default: {
        const auto &d = kDivisors[pick(rng, std::size(kDivisors))];
        c.lstProportionalNameParam.insert(QString::fromLatin1(d[0]),
                                          QString::fromLatin1(kDivisors[pick(rng, std::size(kDivisors))][1]));
        break;
    }
    }
}

} // namespace

class TestResolveEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedReplies();
    void catalogueChangesBetweenCalls();
    void decodeValues();
};

void TestResolveEquivalence::initTestCase()
{
    // Every refused object would log a line.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.protocol.*.debug=false"));
}

void TestResolveEquivalence::generatedReplies()
{
    QRandomGenerator rng(20240611);
    int items = 0;
    for (int round = 0; round < 6; ++round) {
        const Catalogue catalogue = randomCatalogue(rng);
        for (int frame = 0; frame < 1000; ++frame) {
            const QString s = randomReply(rng, catalogue);
            const QString model = QString::fromLatin1(kModels[pick(rng, std::size(kModels))]);
            const TCommPackList got = ResolveCommPack(s, model, catalogue);
            const QString fault = difference(got, reference::refResolveCommPack(s, model, catalogue));
            QVERIFY2(fault.isEmpty(), qPrintable(model + " " + s + ": " + fault));
            items += int(got.size());
        }
    }
    // The replies must exercise the decoder, not only its refusals.
    QVERIFY2(items > 8000, qPrintable(QString::number(items)));
}

void TestResolveEquivalence::catalogueChangesBetweenCalls()
{
    QRandomGenerator rng(77);
    Catalogue catalogue = randomCatalogue(rng);
    for (int step = 0; step < 400; ++step) {
        mutate(rng, catalogue);
        // A copy answers for itself, before and after its own change.
        Catalogue copy = catalogue;
        for (int k = 0; k < 3; ++k) {
            const QString s = randomReply(rng, catalogue);
            const QString model = QString::fromLatin1(kModels[pick(rng, 4)]);
            QString fault = difference(ResolveCommPack(s, model, catalogue),
                                       reference::refResolveCommPack(s, model, catalogue));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + fault));
            mutate(rng, copy);
            fault = difference(ResolveCommPack(s, model, copy), reference::refResolveCommPack(s, model, copy));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("copy, step %1: ").arg(step) + fault));
        }
    }
}

void TestResolveEquivalence::decodeValues()
{
    QRandomGenerator rng(4242);
    const Catalogue catalogue = randomCatalogue(rng);
    const QString alphabet = QStringLiteral("0123456789ABCDEF0123456789ABCDEFabcdef G");
    int texts = 0;
    for (int i = 0; i < 20000; ++i) {
        const int type = kTypes[pick(rng, std::size(kTypes))];
        const QString unit = QString::fromLatin1(kUnits[pick(rng, std::size(kUnits))]);
        QString value;
        const int digits = pick(rng, 4) == 0 ? pick(rng, 20) : 2 * (1 + pick(rng, 4));
        for (int k = 0; k < digits; ++k)
            value += pick(rng, 10) == 0 ? alphabet.at(pick(rng, alphabet.size())) : alphabet.at(pick(rng, 16));
        const QString code = pick(rng, 2) ? catalogue.lstCodeNameParam.constBegin().key() : QStringLiteral("0400");

        quint8 levelGot = 0xEE, levelWant = 0xEE;
        QString got, want, errorGot, errorWant;
        try {
            got = FromAscToNormal(code, value, type, levelGot, unit, catalogue);
        } catch (const ConversionError &e) {
            errorGot = e.message();
        }
        try {
            want = reference::refFromAscToNormal(code, value, type, levelWant, unit, catalogue);
        } catch (const ConversionError &e) {
            errorWant = e.message();
        }
        const QString where = QStringLiteral("type %1 unit '%2' value '%3'").arg(type, 0, 16).arg(unit, value);
        QCOMPARE(errorGot, errorWant);
        QVERIFY2(got == want && got.isNull() == want.isNull(), qPrintable(where + ": " + got + " / " + want));
        if (errorWant.isEmpty()) {
            QVERIFY2(levelGot == levelWant, qPrintable(where));
            ++texts;
        }
    }
    QVERIFY(texts > 5000);
}

QTEST_APPLESS_MAIN(TestResolveEquivalence)
#include "tst_resolve_equivalence.moc"
