#include "protocol/valueconv.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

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

void appendByte(QString &out, int b)
{
    QChar digits[2];
    ByteToHexChars(quint8(b), digits);
    out.append(digits, 2);
}

// Delphi-style trim: blanks and control characters, nothing else.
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

// The little-endian number held by wire bytes.
quint32 wireNumber(const QString &value)
{
    return hexNumber(turnAround(value));
}

// n as upper-case hex, zero-filled on the left to at least digits.
QString intToHex(quint64 n, int digits)
{
    QString s = QString::number(n, 16).toUpper();
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), QLatin1Char('0')));
    return s;
}

QString reverseBytes(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = s.size(); i > 0; i -= 2) {
        const qsizetype from = qMax<qsizetype>(0, i - 2);
        out += s.mid(from, i - from);
    }
    return out;
}

// Rounds a plain decimal text to at most p decimals, half away from zero.
QString roundDecimalText(const QString &text, int p)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative ? text.mid(1) : text;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot < 0 || digits.size() - dot - 1 <= p)
        return text;
    const bool up = digits.at(dot + 1 + p).unicode() >= '5';
    QString intPart = digits.left(dot);
    QString frac = digits.mid(dot + 1, p);
    if (up) {
        QString all = intPart + frac;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
        else
            all[i] = QChar(all.at(i).unicode() + 1);
        intPart = all.left(all.size() - p);
        frac = all.right(p);
    }
    QString out = intPart;
    if (p > 0)
        out += QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + out : out;
}

bool allZero(const QString &s)
{
    for (QChar c : s)
        if (c != QLatin1Char('0') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    return true;
}

// Shortest text that reads back as the same number, never with an exponent.
template<typename F>
QString shortestFixed(F x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// x with exactly d decimals ("0." and d zeros as a format).
QString formatFixed(double x, int d)
{
    QString s = roundDecimalText(shortestFixed(x), d);
    if (d > 0) {
        qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            s += QLatin1Char('.');
            dot = s.size() - 1;
        }
        const qsizetype have = s.size() - dot - 1;
        if (have < d)
            s += QString(d - have, QLatin1Char('0'));
    }
    if (s.startsWith(QLatin1Char('-')) && allZero(s))
        s.remove(0, 1);
    return s;
}

bool isScaled(const QString &Proportional)
{
    const QString t = Proportional.trimmed();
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

// Digits of a decimal integer text, 32-bit pattern (signed or unsigned range).
quint32 int32Pattern(const QString &text)
{
    const qint64 n = textToInt(text);
    if (n < std::numeric_limits<qint32>::min() || n > qint64(std::numeric_limits<quint32>::max()))
        throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(text));
    return quint32(n);
}

int oneByte(int n, const QString &text)
{
    if (n < 0 || n > 255)
        throw ConversionError(QStringLiteral("'%1' does not fit one byte").arg(text));
    return n;
}

QString keyword(int DataType, const QString &text, int W)
{
    const QString t = text.trimmed();
    int n;
    switch (DataType) {
    case 0x01: n = t == QLatin1String("OFF") ? 0 : 1; break;
    case 0x02: n = t == QLatin1String("Disable") ? 0 : 1; break;
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06: n = t == QLatin1String("Normal") ? 0 : 1; break;
    case 0x07: n = t == QLatin1String("Locking") ? 0 : 1; break;
    case 0x08: n = t == QLatin1String("Success") ? 0 : 1; break;
    default:
        n = t == QLatin1String("Active") ? 0 : (t == QLatin1String("Sleep") ? 1 : 2);
        break;
    }
    return intToHex(quint64(n), qMax(2, 2 * W));
}

} // namespace

double textToFloat(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

qint64 textToInt(QStringView text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

QString HexDelLeft0(const QString &HexStr)
{
    qsizetype i = 0;
    while (i < HexStr.size() && HexStr.at(i) == QLatin1Char('0'))
        ++i;
    return i == HexStr.size() ? QStringLiteral("0") : HexStr.mid(i);
}

QString HexToFloat(const QString &s, int p)
{
    if (s.size() % 2 != 0)
        return QString();
    // Memory image: the last pair first; a short text leaves the rest zero.
    unsigned char image[4] = {0, 0, 0, 0};
    const qsizetype bytes = s.size() / 2;
    for (qsizetype i = 0; i < bytes && i < 4; ++i)
        image[i] = uchar(pairValue(QStringView(s).mid(s.size() - 2 * (i + 1), 2)));
    float f;
    std::memcpy(&f, image, sizeof f);
    QString text = shortestFixed(f);
    if (!std::isfinite(f))
        return text;
    text = roundDecimalText(text, qMax(0, p));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text.startsWith(QLatin1Char('-')) && allZero(text))
        text.remove(0, 1);
    return text;
}

QString FloatToHex(float f, int k)
{
    unsigned char image[4];
    std::memcpy(image, &f, sizeof image);
    QString out;
    for (int i = qBound(0, k, 4) - 1; i >= 0; --i)
        appendByte(out, image[i]);
    return out;
}

quint8 GetDecimalPlaces(const QString &s)
{
    qint64 n;
    if (s.contains(QLatin1Char('.'))) {
        const double t = std::trunc(textToFloat(s));
        if (std::fabs(t) > 9e18)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        n = qint64(t) + 1;
    } else {
        n = textToInt(s);
    }
    quint64 magnitude = n < 0 ? quint64(-(n + 1)) + 1 : quint64(n);
    int k = 1;
    quint64 power = 1; // 10^(k-1)
    while (magnitude / power >= 10) {
        power *= 10;
        ++k;
    }
    if (s.startsWith(QLatin1Char('1')) && magnitude % power == 0)
        return quint8(k - 1);
    return quint8(k);
}

QString DataTypeName(int DataType)
{
    switch (DataType) {
    case 0x00: return QStringLiteral("Source Data");
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
        return QStringLiteral("uint1");
    case 0x10: return QStringLiteral("Head tail Replace(Example 12FF56->56FF12)");
    case 0x11: return QStringLiteral("sint1 -127～127");
    case 0x12: return QStringLiteral("uint1 0～255");
    case 0x14: return QStringLiteral("sint2 -32767～32767");
    case 0x16: case 0x17: case 0x18: case 0x27:
        return QStringLiteral("uint2 0～65535  17:Work Channel 18:shift Frequency Channel");
    case 0x19: return QStringLiteral("uint4 0～4294967295");
    case 0x41: return QStringLiteral("sint4 -2147483648～2147483647");
    case 0x42: return QStringLiteral("uint8 -2^63～2^63-1");
    case 0x21: return QStringLiteral("String");
    case 0x22: return QStringLiteral("Date Time yyyy-mm-dd hh:mm:ss");
    case 0x23: return QStringLiteral("Ip Address");
    case 0x24: return QStringLiteral("MAC Address");
    case 0x30: return QStringLiteral("Equipment type");
    case 0x71: return QStringLiteral("Float number");
    default: return QString();
    }
}

QString FromAscToNormal(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                        const QString &Proportional, const Catalogue &catalogue)
{
    AlertLevel = 0;
    const QString &v = ParamSetValue;
    const bool zero = v == QLatin1String("00");
    QString text;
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
    case 0x11: text = QString::number(qint8(quint8(wireNumber(v)))); break;
    case 0x12: text = QString::number(quint8(wireNumber(v))); break;
    case 0x14: text = QString::number(qint16(quint16(wireNumber(v)))); break;
    case 0x16: case 0x17: case 0x18: case 0x27: text = QString::number(quint16(wireNumber(v))); break;
    case 0x19: text = QString::number(wireNumber(v)); break;
    case 0x41: case 0x42: text = QString::number(qint32(wireNumber(v))); break;
    case 0x21: {
        // Zero padding and blanks go; at most 51 characters are read.
        QString chars;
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
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << QString::number(pairValue(QStringView(v).mid(2 * i, 2)));
        text = parts.join(QLatin1Char('.'));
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
        text = formatFixed(textToFloat(text) / divisor, GetDecimalPlaces(divisorText));
    }
    return text;
}

QString FromNormalToASC(const QString &Code, const QString &ParamSetValue, int DataType, int Len,
                        const QString &Proportional, const Catalogue &catalogue)
{
    const int W = qMax(0, Len);
    QString value = ParamSetValue;
    if (isScaled(Proportional)) {
        double q = textToFloat(value) * divisorOf(Proportional, catalogue);
        // 4.35 * 100 is 434.99999999999994 in binary; a product within rounding noise
        // of a whole number is that number before truncation.
        const double r = std::nearbyint(q);
        if (std::fabs(q - r) <= std::fabs(q) * 4 * std::numeric_limits<double>::epsilon())
            q = r;
        q = std::trunc(q);
        if (std::fabs(q) > 9e18)
            throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(ParamSetValue));
        value = QString::number(qint64(q));
    }

    switch (DataType) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
        return keyword(DataType, value, W);
    case 0x10: {
        QString hex = value.trimmed().toUpper();
        for (QChar c : hex)
            if (HexDigitValue(c) < 0)
                notHex(value);
        // Fully padded: a short value would shift every object after it.
        const qsizetype target = qMax<qsizetype>(2 * W, hex.size() + hex.size() % 2);
        hex.prepend(QString(target - hex.size(), QLatin1Char('0')));
        return reverseBytes(hex);
    }
    case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x27: case 0x19: case 0x41:
    case 0x42: {
        const quint32 n = int32Pattern(value);
        const int width = DataType == 0x11 || DataType == 0x12 ? 2
            : DataType == 0x19 || DataType == 0x41 ? 8
            : DataType == 0x42 ? 16
                               : 4;
        const QString hex = intToHex(n, qMin(16, 2 * W));
        return reverseBytes(QStringView(hex).right(width));
    }
    case 0x21: {
        QString out;
        if (value != QLatin1String("NULL")) {
            out.reserve(value.size() * 2);
            for (QChar c : value)
                appendByte(out, c.unicode() > 0xFF ? '?' : c.unicode());
        }
        if (out.size() < 2 * W)
            out += QString(2 * W - out.size(), QLatin1Char('0'));
        else
            out.truncate(2 * W);
        return out;
    }
    case 0x22: {
        const QStringView t(value);
        QString digits;
        for (const auto &[from, count] : {std::pair{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}})
            digits += t.mid(from, count);
        bool ok = digits.size() == 14;
        for (QChar c : digits)
            ok = ok && c.isDigit() && c.unicode() < 128;
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(value));
        return digits;
    }
    case 0x23: {
        const QStringList parts = value.split(QLatin1Char('.'));
        if (parts.size() != 4)
            throw ConversionError(QStringLiteral("'%1' is not a valid IP address").arg(value));
        QString out;
        for (const QString &part : parts)
            appendByte(out, oneByte(int(qBound<qint64>(-1, textToInt(part), qint64(256))), value));
        return out;
    }
    case 0x24: {
        const QStringList parts = value.split(QLatin1Char('-'));
        if (parts.size() != 6)
            throw ConversionError(QStringLiteral("'%1' is not a valid MAC address").arg(value));
        QString out;
        for (const QString &part : parts) {
            const QString p = part.trimmed();
            if (p.size() > 2)
                notHex(p);
            appendByte(out, pairValue(p));
        }
        return out;
    }
    case 0x30:
        return intToHex(quint64(oneByte(catalogue.NameToEquipmentType(value), value)), 2);
    case 0x31: {
        const int n = catalogue.ParamNameToCode(Code, value);
        if (n < 0)
            throw ConversionError(QStringLiteral("'%1' is not a value of parameter %2").arg(value, Code));
        return intToHex(quint64(oneByte(n, value)), 2);
    }
    case 0x71: {
        const float f = float(textToFloat(value));
        if (!std::isfinite(f))
            throw ConversionError(QStringLiteral("'%1' is too large for a float value").arg(value));
        return reverseBytes(FloatToHex(f, 4));
    }
    default:
        return QString();
    }
}
