/*
 * Converts parameter values between wire hex text and display text, one branch per data type.
 * Decoding reads little-endian byte pairs into a DecodedValue, either as inline characters or as a
 * QString. It then applies the optional scale that ScaleOf worked out ahead; integer types stay
 * numbers until that last step. Encoding runs the other way: it multiplies the typed number by the
 * divisor, checks it against the type's range and writes hex with the bytes reversed. ScaleOf
 * stores its failures instead of throwing, and DecodeValue raises them only for a value that
 * reaches scaling. Every failure throws ConversionError quoting the offending text.
 */
#include "protocol/valueconv.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"
#include "protocol/hexdigits.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// All hex readers end here, so the message quotes the exact slice that failed; noreturn lets
// callers go on without a return after the check.
[[noreturn]] void notHex(QStringView text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(text));
}

// One byte from a one- or two-digit hex pair.
int pairValue(QStringView pair)
{
    // Without this an empty pair would read as 0; a MAC part left empty between two dashes is
    // refused here.
    if (pair.isEmpty())
        notHex(pair);
    int v = 0;
    for (QChar c : pair) {
        const int d = hexdigits::value(c.unicode());
        if (d < 0)
            notHex(pair);
        // "A5" gives 10*16+5 = 165, and a lone "7" gives 7, so a one-digit pair is a low nibble.
        v = v * 16 + d;
    }
    return v;
}

void appendByte(QString &out, int b)
{
    QChar digits[2];
    // The quint8 cast keeps only the low eight bits; every caller here passes a value already held
    // to 0-255.
    ByteToHexChars(quint8(b), digits);
    out.append(digits, 2);
}

// Trims blanks and control characters (code 32 and below), nothing else.
QStringView trimControl(QStringView s)
{
    qsizetype b = 0, e = s.size();
    // Tab, CR, LF and NUL padding all count as blanks; Unicode spaces above code 32 are kept.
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
        // For "12 34 5": "12" gives "12", then "34" is prepended to give "3412", then the lone "5"
        // gives "53412".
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
        const int d = hexdigits::value(c.unicode());
        if (d < 0)
            notHex(s);
        v = v * 16 + quint64(d);
        // Checked after each digit, so v never exceeds 0xFFFFFFFF before the multiply and the
        // quint64 cannot wrap; a ninth non-zero digit throws.
        if (v > 0xFFFFFFFFu)
            throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(s));
    }
    return quint32(v);
}

// The little-endian number held by wire bytes: the pairs turned around, read as hex.
quint32 wireNumber(QStringView value)
{
    // The usual value: whole pairs of hex digits, at most four bytes.
    const qsizetype size = value.size();
    // For "3412", i = 2 reads 0x12 and i = 0 makes it 0x1234, so wire bytes 34 12 are the number
    // 0x1234.
    if (size > 0 && size <= 8 && size % 2 == 0) {
        quint32 n = 0;
        qsizetype i = size - 2;
        for (; i >= 0; i -= 2) {
            const int high = hexdigits::value(value[i].unicode());
            const int low = hexdigits::value(value[i + 1].unicode());
            // A negative value from either digit is caught by one test. The break leaves i at 0 or
            // above, which sends the text to the general path below so it can handle blanks or
            // throw the proper error.
            if ((high | low) < 0)
                break;
            n = (n << 8) | quint32(high << 4 | low);
        }
        if (i < 0)
            return n;
    }
    const QStringView v = trimControl(value);
    // Any blank left inside the trimmed text means pairs are separated, so the untrimmed text goes
    // through turnAround instead.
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
            const int d = hexdigits::value(v.at(i).unicode());
            if (d < 0)
                notHex(value);
            n = n * 16 + quint64(d);
            if (n > 0xFFFFFFFFu)
                throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(value));
        }
    }
    return quint32(n);
}

// n as upper-case hex, zero-filled on the left to at least digits.
QString intToHex(quint64 n, int digits)
{
    // QString::number gives lower-case hex digits; toUpper makes them match the rest of the wire
    // text.
    QString s = QString::number(n, 16).toUpper();
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), QLatin1Char('0')));
    return s;
}

QString reverseBytes(QStringView s)
{
    QString out;
    out.reserve(s.size());
    // Pairs are taken from the end, so an odd text keeps its first digit alone at the back: "ABC"
    // becomes "BCA". Encoders pad to an even count first.
    for (qsizetype i = s.size(); i > 0; i -= 2) {
        const qsizetype from = qMax<qsizetype>(0, i - 2);
        out += s.mid(from, i - from);
    }
    return out;
}

// Rounds a plain decimal text to at most p decimals, half away from zero.
void roundDecimal(std::string &s, int p)
{
    // The carry loop stops above the '-', so a sign is never overwritten.
    const size_t first = s.empty() || s[0] != '-' ? 0 : 1;
    const size_t dot = s.find('.');
    if (dot == std::string::npos || s.size() - dot - 1 <= size_t(p))
        return;
    // The digit just past the kept decimals decides the rounding; working on the magnitude digits
    // makes it half away from zero for negatives too.
    const bool up = s[dot + 1 + size_t(p)] >= '5';
    s.resize(p > 0 ? dot + 1 + size_t(p) : dot);
    if (!up)
        return;
    // For "9.996" with p = 2, the text cuts to "9.99", each 9 becomes 0 with the dot skipped, and
    // a '1' is inserted, giving "10.00". With p = 0, "2.5" becomes "3".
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
    // to_chars with a format and no precision gives the shortest round-trip digits. The widest
    // finite fixed text, the smallest subnormal double, is about 327 characters, so 400 holds
    // every case.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// "-0", "-0.00" lose their sign.
void dropNegativeZero(std::string &s)
{
    // Run after rounding, because "-0.004" rounded to 2 decimals becomes "-0.00".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
}

// x with exactly d decimals ("0." and d zeros as a format).
std::string formatFixedText(double x, int d)
{
    // Rounding works on the shortest decimal text, not the binary value, so 2.675 becomes "2.68"
    // at 2 decimals.
    std::string s = shortestFixed(x);
    roundDecimal(s, d);
    if (d > 0) {
        size_t dot = s.find('.');
        if (dot == std::string::npos) {
            s += '.';
            dot = s.size() - 1;
        }
        // For x = 5 and d = 2, "5" gets a dot and then two zeros: "5.00".
        const size_t have = s.size() - dot - 1;
        if (have < size_t(d))
            s.append(size_t(d) - have, '0');
    }
    dropNegativeZero(s);
    return s;
}

bool isScaled(const QString &Proportional)
{
    // A blank unit means unscaled. A unit that is not hex makes hexNumber throw; ScaleOf keeps
    // that error and FromNormalToASC lets it pass out.
    const QStringView t = QStringView(Proportional).trimmed();
    if (t.isEmpty())
        return false;
    return hexNumber(t) > 0x60;
}

double divisorOf(const QString &Proportional, const Catalogue &catalogue, QString *text = nullptr)
{
    const QString divisorText = catalogue.GetProportional(Proportional);
    // textToFloat rejects any divisor text that is not a finite number. A zero is refused because
    // decoding divides by it.
    const double d = textToFloat(divisorText);
    if (d == 0)
        throw ConversionError(QStringLiteral("Scale '%1' has a zero divisor").arg(Proportional));
    if (text)
        *text = divisorText;
    return d;
}

// The values an integer type carries on the wire.
struct IntegerRange
{
    // Both bounds are inclusive, in wire units before any scaling.
    qint64 low;
    qint64 high;
    const char *name;
};

IntegerRange integerRange(int DataType)
{
    switch (DataType) {
    case 0x11: return {-128, 127, "a signed one-byte value"};
    case 0x12: return {0, 255, "an unsigned one-byte value"};
    case 0x14: return {-32768, 32767, "a signed two-byte value"};
    case 0x19: return {0, 4294967295LL, "an unsigned four-byte value"};
    // 0x42 is shown as a signed 32-bit number: anything else would not read back.
    case 0x41: case 0x42: return {-2147483648LL, 2147483647LL, "a signed four-byte value"};
    // Any type not listed also gets this range.
    default: return {0, 65535, "an unsigned two-byte value"}; // 0x16 - 0x18, 0x27
    }
}

// A bound in the units the user typed (the wire bound divided by the scale).
QString shownBound(qint64 bound, double divisor)
{
    if (divisor == 1)
        return QString::number(bound);
    // For an unsigned one-byte type with divisor 10, the hint reads 0 to 25.5.
    return QString::number(double(bound) / divisor, 'g', 15);
}

// The wire number of an integer type; a value outside the type's range is refused
// rather than cut to its low bytes (300 as one byte would go out as 44).
quint32 integerPattern(int DataType, const QString &wireText, const QString &entered, double divisor)
{
    // wireText is already multiplied by the divisor; entered is kept only for the message.
    const qint64 n = textToInt(wireText);
    const IntegerRange r = integerRange(DataType);
    if (n < r.low || n > r.high) {
        QString low = shownBound(r.low, divisor), high = shownBound(r.high, divisor);
        // A negative divisor turns the wire maximum into the lowest shown value, so the bounds
        // swap to keep the hint in order.
        if (divisor < 0)
            std::swap(low, high);
        throw ConversionError(QStringLiteral("'%1' is out of range: %2 takes %3 to %4")
                                  .arg(entered.trimmed(), QLatin1String(r.name), low, high));
    }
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
    // Only the keyword for 0 is checked, so any other text, including a typo, encodes as 1. Type
    // 0x09 maps "Active" to 0, "Sleep" to 1 and everything else to 2.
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
    // The result has W bytes, at least one: "OFF" with W = 1 gives "00".
    return intToHex(quint64(n), qMax(2, 2 * W));
}

} // namespace

namespace {

// The trimmed text as ASCII for std::from_chars, without a leading "+"; false when it
// holds anything else or is too long to be a number.
bool asciiNumber(QStringView text, char (&buf)[64], size_t &len)
{
    QStringView t = text.trimmed();
    // from_chars takes no '+', so one is stripped here. A second sign after it, as in "+-5", is
    // refused, since from_chars would accept the '-'.
    if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1);
        if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
            return false;
    }
    // Empty text, 64 or more characters, or any non-ASCII character (for example other scripts'
    // digits) is refused before parsing.
    if (t.isEmpty() || t.size() >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c > 0x7F)
            return false;
        buf[i] = char(c);
    }
    len = size_t(t.size());
    return true;
}

} // namespace

double textToFloat(QStringView text)
{
    char buf[64];
    size_t len = 0;
    double v = 0;
    bool ok = asciiNumber(text, buf, len);
    if (ok) {
        // general accepts fixed and exponent forms. A ptr short of the end refuses trailing text
        // such as "12abc", and isfinite refuses "inf" and "nan", which from_chars does parse.
        const auto r = std::from_chars(buf, buf + len, v, std::chars_format::general);
        ok = r.ec == std::errc() && r.ptr == buf + len && std::isfinite(v);
    }
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

qint64 textToInt(QStringView text)
{
    char buf[64];
    size_t len = 0;
    long long v = 0;
    bool ok = asciiNumber(text, buf, len);
    if (ok) {
        // Base 10 only; "1.5" stops at the dot and is refused, and out-of-range text sets ec.
        const auto r = std::from_chars(buf, buf + len, v, 10);
        ok = r.ec == std::errc() && r.ptr == buf + len;
    }
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

QString HexDelLeft0(const QString &HexStr)
{
    qsizetype i = 0;
    while (i < HexStr.size() && HexStr.at(i) == QLatin1Char('0'))
        ++i;
    // Both "000" and "" give "0".
    return i == HexStr.size() ? QStringLiteral("0") : HexStr.mid(i);
}

QString HexToFloat(const QString &s, int p)
{
    if (s.size() % 2 != 0)
        return QString();
    // Memory image: the last pair first; a short text leaves the rest zero.
    unsigned char image[4] = {0, 0, 0, 0};
    // On a little-endian host, "40490FDB" fills image with DB 0F 49 40 and f reads as about
    // 3.1415927. With p = 2 that becomes "3.14". A four-digit text fills only the two low bytes.
    const qsizetype bytes = s.size() / 2;
    for (qsizetype i = 0; i < bytes && i < 4; ++i)
        image[i] = uchar(pairValue(QStringView(s).mid(s.size() - 2 * (i + 1), 2)));
    float f;
    std::memcpy(&f, image, sizeof f);
    std::string text = shortestFixed(f);
    if (std::isfinite(f)) {
        roundDecimal(text, qMax(0, p));
        if (text.find('.') != std::string::npos) {
            // Zeros are stripped only after a dot, so "100" keeps its zeros.
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
        dropNegativeZero(text);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString FloatToHex(float f, int k)
{
    unsigned char image[4];
    std::memcpy(image, &f, sizeof image);
    QString out;
    // k is clamped to 0-4. Bytes go out from image[k-1] down, so on a little-endian host
    // 3.1415927f with k = 4 gives "40490FDB".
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
        // A divisor with a decimal point counts the digits of its whole part plus one. For "0.1",
        // the whole part 0 becomes 1, giving 1 digit.
        n = qint64(t) + 1;
    } else {
        n = textToInt(s);
    }
    // Written as -(n+1)+1 so the most negative qint64 does not overflow when negated.
    quint64 magnitude = n < 0 ? quint64(-(n + 1)) + 1 : quint64(n);
    int k = 1;
    quint64 power = 1; // 10^(k-1)
    // Divides instead of multiplying, so power never overflows. k ends as the digit count of
    // magnitude and power as 10^(k-1).
    while (magnitude / power >= 10) {
        power *= 10;
        ++k;
    }
    // A power of ten spelled from '1' takes one fewer: "10" gives 1, "100" gives 2, "1" gives 0,
    // while "25" gives 2.
    if (s.startsWith(QLatin1Char('1')) && magnitude % power == 0)
        return quint8(k - 1);
    return quint8(k);
}

QString DataTypeName(int DataType)
{
    // These are display labels only; no conversion reads them.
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

ValueScale ScaleOf(const QString &Proportional, const Catalogue &catalogue)
{
    ValueScale scale;
    QString divisorText;
    // Two separate tries: a bad divisor ends the work with divisor still 1, while a bad decimal
    // count keeps the divisor.
    try {
        if (!isScaled(Proportional))
            return scale;
        scale.scaled = true;
        scale.divisor = divisorOf(Proportional, catalogue, &divisorText);
    } catch (const ConversionError &e) {
        // scaled is set here as well, so a unit that is not hex or a divisor that fails still
        // marks the value as needing a scale, and DecodeValue throws the kept message.
        scale.scaled = true;
        scale.divisorError = e.message();
        return scale;
    }
    try {
        scale.decimals = GetDecimalPlaces(divisorText);
    } catch (const ConversionError &e) {
        scale.decimalsError = e.message();
    }
    double power = 1;
    // Powers of ten up to 10^15 are exact in double, so equality is reliable: divisor 100 gives
    // tenPower 2, and 0.1 or 25 leave -1.
    for (int k = 0; k <= 15; ++k, power *= 10) {
        if (scale.divisor == power) {
            scale.tenPower = qint8(k);
            break;
        }
    }
    return scale;
}

QString DecimalText(qint64 n)
{
    constexpr int kLow = -128, kHigh = 255;
    struct Table
    {
        char16_t chars[kHigh - kLow + 1][5]; // "-128" and a terminating zero
        quint8 sizes[kHigh - kLow + 1];
    };
    // The table is built at compile time; entry i holds the text of i + kLow, so -128 is at 0 and
    // 0 is at 128.
    static constexpr Table table = [] {
        Table t{};
        for (int i = 0; i <= kHigh - kLow; ++i) {
            const int v = i + kLow;
            int m = v < 0 ? -v : v;
            char16_t reversed[4] = {};
            int k = 0;
            // The do-while writes one digit even for 0.
            do {
                reversed[k++] = char16_t(u'0' + m % 10);
                m /= 10;
            } while (m > 0);
            int size = 0;
            if (v < 0)
                t.chars[i][size++] = u'-';
            while (k > 0)
                t.chars[i][size++] = reversed[--k];
            t.chars[i][size] = u'\0';
            t.sizes[i] = quint8(size);
        }
        return t;
    }();
    if (n >= kLow && n <= kHigh) {
        const auto i = size_t(n - kLow);
        // fromRawData wraps the static characters without copying, which is sound only because the
        // table lives for the whole program.
        return QString::fromRawData(reinterpret_cast<const QChar *>(table.chars[i]), table.sizes[i]);
    }
    // 24 characters hold any qint64, sign included (at most 20).
    char buf[24];
    const char *end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    return QString::fromLatin1(buf, end - buf);
}

namespace {

// Writes ASCII text to the value's own characters, or to its text when too long.
void putAscii(DecodedValue &out, const char *text, size_t n)
{
    // Text of up to 64 characters stays inline; longer text becomes a QString and size is set to
    // -1 to show it.
    if (n <= std::size(out.chars)) {
        for (size_t i = 0; i < n; ++i)
            out.chars[i] = char16_t(uchar(text[i]));
        out.size = qsizetype(n);
    } else {
        out.text = QString::fromLatin1(text, qsizetype(n));
        out.size = -1;
    }
}

// n / 10^k with exactly d >= k decimals. The quotient's shortest text is the exact
// decimal whenever n has at most 15 digits, so this matches formatFixedText digit for
// digit.
void putTenth(DecodedValue &out, qint64 n, int k, int d)
{
    char digits[24];
    // Computed in unsigned arithmetic so negating a negative n cannot overflow.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const int count = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    char buf[320];
    char *o = buf;
    if (n < 0)
        *o++ = '-';
    // For n = -5, k = 2 and d = 3: whole is -1, giving "-0", then ".", one zero, "5" and one
    // padding zero, so "-0.050". For n = 12345, k = 2 and d = 2, the result is "123.45".
    const int whole = count - k;
    if (whole <= 0) {
        *o++ = '0';
    } else {
        std::memcpy(o, digits, size_t(whole));
        o += whole;
    }
    if (d > 0) {
        *o++ = '.';
        for (int i = whole; i < 0; ++i)
            *o++ = '0';
        const int from = qMax(0, whole);
        std::memcpy(o, digits + from, size_t(count - from));
        o += count - from;
        for (int i = k; i < d; ++i)
            *o++ = '0';
    }
    putAscii(out, buf, size_t(o - buf));
}

void putText(DecodedValue &out, QString text)
{
    out.text = std::move(text);
    out.size = -1;
}

// Appends to the value's own characters (at most 64 in total).
void putChars(DecodedValue &out, QStringView part)
{
    // No bounds check; callers stay within 64 characters, at most 51 for a string and 19 for a
    // date.
    for (QChar c : part)
        out.chars[out.size++] = c.unicode();
}

} // namespace

void DecodeValue(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                 const ValueScale &scale, const Catalogue &catalogue, DecodedValue &out)
{
    // Reset first, so every branch that sets no level leaves 0.
    AlertLevel = 0;
    out.size = -1;
    const QString &v = ParamSetValue;
    // Only the exact text "00" counts as zero; "0000" or an empty value takes the non-zero branch.
    const bool zero = v.size() == 2 && v.at(0) == QLatin1Char('0') && v.at(1) == QLatin1Char('0');
    std::optional<qint64> number;
    switch (DataType) {
    case 0x01: putText(out, zero ? QStringLiteral("OFF") : QStringLiteral("ON")); AlertLevel = zero ? 1 : 0; break;
    case 0x02: putText(out, zero ? QStringLiteral("Disable") : QStringLiteral("Enable")); AlertLevel = zero ? 1 : 0; break;
    case 0x03: putText(out, zero ? QStringLiteral("  Normal") : QStringLiteral("  Alert")); AlertLevel = zero ? 0 : 1; break;
    case 0x04: putText(out, zero ? QStringLiteral("Normal") : QStringLiteral("Bypass")); AlertLevel = zero ? 0 : 1; break;
    case 0x05: putText(out, zero ? QStringLiteral("Normal") : QStringLiteral("Abnormal")); AlertLevel = zero ? 0 : 1; break;
    case 0x06: putText(out, zero ? QStringLiteral("Normal") : QStringLiteral("Saturation")); AlertLevel = zero ? 0 : 1; break;
    case 0x07: putText(out, zero ? QStringLiteral("Locking") : QStringLiteral("Losinglock")); AlertLevel = zero ? 0 : 1; break;
    case 0x08: putText(out, zero ? QStringLiteral("Success") : QStringLiteral("Failure")); AlertLevel = zero ? 0 : 1; break;
    // "00" is Active at level 0, "01" is Sleep at level 2, and anything else is OFF at level 1.
    case 0x09:
        if (zero) {
            putText(out, QStringLiteral("Active"));
        } else if (v == QLatin1String("01")) {
            putText(out, QStringLiteral("Sleep"));
            AlertLevel = 2;
        } else {
            putText(out, QStringLiteral("OFF"));
            AlertLevel = 1;
        }
        break;
    // "12FF56" becomes "56FF12", then its leading zeros are dropped.
    case 0x10: putText(out, HexDelLeft0(turnAround(v))); break;
    // Integers stay numbers until the end: scaling needs no text round trip.
    case 0x11: number = qint8(quint8(wireNumber(v))); break;
    case 0x12: number = quint8(wireNumber(v)); break;
    case 0x14: number = qint16(quint16(wireNumber(v))); break;
    case 0x16: case 0x17: case 0x18: case 0x27: number = quint16(wireNumber(v)); break;
    case 0x19: number = wireNumber(v); break;
    case 0x41: case 0x42: number = qint32(wireNumber(v)); break;
    case 0x21: {
        // Zero padding and blanks go; at most 51 characters are read.
        char16_t chars[51];
        qsizetype count = 0;
        const QStringView all(v);
        for (qsizetype i = 0; count < 51 && i < all.size(); i += 2) {
            const int high = hexdigits::value(all[i].unicode());
            const int low = i + 1 < all.size() ? hexdigits::value(all[i + 1].unicode()) : -1;
            // The fast path joins two nibbles; otherwise pairValue rereads the slice, either
            // throwing with it or reading a lone last digit. "41424300" gives A, B, C and a NUL,
            // and trimControl then drops the NUL.
            chars[count++] = char16_t((high | low) >= 0 ? high << 4 | low : pairValue(all.mid(i, 2)));
        }
        out.size = 0;
        putChars(out, trimControl(QStringView(chars, count)));
        break;
    }
    case 0x22: {
        // Fourteen digits ("12345678901234") become "1234-56-78 90:12:34"; a shorter text leaves
        // empty pieces between the separators.
        const QStringView t(v);
        out.size = 0;
        putChars(out, t.mid(0, 4));
        out.chars[out.size++] = u'-';
        putChars(out, t.mid(4, 2));
        out.chars[out.size++] = u'-';
        putChars(out, t.mid(6, 2));
        out.chars[out.size++] = u' ';
        putChars(out, t.mid(8, 2));
        out.chars[out.size++] = u':';
        putChars(out, t.mid(10, 2));
        out.chars[out.size++] = u':';
        putChars(out, t.mid(12, 2));
        break;
    }
    case 0x23: {
        if (v.size() < 8)
            throw ConversionError(QStringLiteral("'%1' is not an IP address value").arg(v));
        // Each pair becomes a decimal from 0 to 255, so the longest text is 15 characters and fits
        // in 16.
        char buf[16];
        char *o = buf;
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                *o++ = '.';
            o = std::to_chars(o, buf + sizeof buf, pairValue(QStringView(v).mid(2 * i, 2))).ptr;
        }
        putAscii(out, buf, size_t(o - buf));
        break;
    }
    case 0x24: {
        QStringList parts;
        // At most six pairs are joined with '-'; the digits are not checked as hex.
        for (qsizetype i = 0; i < v.size() && parts.size() < 6; i += 2)
            parts << v.mid(i, 2);
        putText(out, parts.join(QLatin1Char('-')));
        break;
    }
    case 0x30: putText(out, catalogue.EquipmentTypeToName(int(wireNumber(v)))); break;
    case 0x31: {
        const quint32 n = wireNumber(v);
        // Enumerations use the low byte of the number as the alert level.
        AlertLevel = quint8(n);
        putText(out, catalogue.CodeToParamName(Code, int(n)));
        break;
    }
    // turnAround puts the high byte first, as HexToFloat expects, with 2 decimals.
    case 0x71: putText(out, HexToFloat(turnAround(v), 2)); break;
    default:
        // No conversion: the bytes as they came.
        putText(out, ParamSetValue);
        return;
    }

    if (scale.scaled) {
        if (!scale.divisorError.isEmpty())
            throw ConversionError(scale.divisorError);
        // When the divisor is exactly 10^k and decimals cover k, the digits are placed without
        // float math: wire 1234 with divisor 100 gives "12.34". A divisor of "100" gives 2
        // decimals, so this path always applies to it.
        if (number && scale.tenPower >= 0 && scale.decimals >= scale.tenPower && scale.decimalsError.isEmpty()) {
            putTenth(out, *number, scale.tenPower, scale.decimals);
            return;
        }
        // A text result is reparsed as a number, so a keyword type with a scale throws the float
        // error here.
        const double x = number ? double(*number) : textToFloat(out.view());
        if (!scale.decimalsError.isEmpty())
            throw ConversionError(scale.decimalsError);
        // Any other case divides in double and rounds: 7 with divisor 25 and 2 decimals gives
        // "0.28".
        const std::string text = formatFixedText(x / scale.divisor, scale.decimals);
        putAscii(out, text.data(), text.size());
        return;
    }
    if (number) {
        if (*number >= -128 && *number <= 255) {
            // Small numbers share the static table text instead of allocating.
            putText(out, DecimalText(*number)); // static text
        } else {
            char buf[24];
            putAscii(out, buf, size_t(std::to_chars(buf, buf + sizeof buf, *number).ptr - buf));
        }
    }
}

QString DecodeValue(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                    const ValueScale &scale, const Catalogue &catalogue)
{
    DecodedValue out;
    DecodeValue(Code, ParamSetValue, DataType, AlertLevel, scale, catalogue, out);
    return out.toString();
}

QString FromAscToNormal(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                        const QString &Proportional, const Catalogue &catalogue)
{
    // The scale is worked out again on every call; DecodeValue with a kept ValueScale avoids that.
    return DecodeValue(Code, ParamSetValue, DataType, AlertLevel, ScaleOf(Proportional, catalogue), catalogue);
}

QString FromNormalToASC(const QString &Code, const QString &ParamSetValue, int DataType, int Len,
                        const QString &Proportional, const Catalogue &catalogue)
{
    const int W = qMax(0, Len);
    QString value = ParamSetValue;
    double divisor = 1;
    if (isScaled(Proportional)) {
        divisor = divisorOf(Proportional, catalogue);
        // "4.357" with divisor 100 gives 435.7, which truncates toward zero to 435 (and -4.357 to
        // -435), not rounding.
        double q = textToFloat(value) * divisor;
        // 4.35 * 100 is 434.99999999999994 in binary; a product within rounding noise
        // of a whole number is that number before truncation.
        const double r = std::nearbyint(q);
        // The tolerance is a few units of the last place relative to q, enough to absorb one
        // multiply's error without moving a real fraction.
        if (std::fabs(q - r) <= std::fabs(q) * 4 * std::numeric_limits<double>::epsilon())
            q = r;
        q = std::trunc(q);
        // Keeps the cast to qint64 defined; integerPattern checks the real range afterwards.
        if (std::fabs(q) > 9e18)
            throw ConversionError(QStringLiteral("'%1' is too large for a 32-bit value").arg(ParamSetValue));
        // Every later branch sees this integer text instead of what was typed.
        value = QString::number(qint64(q));
    }

    switch (DataType) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
        return keyword(DataType, value, W);
    case 0x10: {
        // "56ff12" with W = 3 gives "56FF12", reversed to "12FF56". With W = 4 it is first padded
        // to "0056FF12" and gives "12FF5600". An odd "ABC" with W = 1 pads to "0ABC" and gives
        // "BC0A".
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
        const quint32 n = integerPattern(DataType, value, ParamSetValue, divisor);
        // width is the digit count for the type, which right() keeps before the bytes are
        // reversed.
        const int width = DataType == 0x11 || DataType == 0x12 ? 2
            : DataType == 0x19 || DataType == 0x41 ? 8
            : DataType == 0x42 ? 16
                               : 4;
        // A negative value wraps in quint32: -2 for type 0x14 becomes "FFFFFFFE", right(4) keeps
        // "FFFE", and the reversal gives "FEFF".
        QString hex = intToHex(n, qMin(16, 2 * W));
        if (hex.size() % 2 != 0)
            hex.prepend(QLatin1Char('0')); // whole bytes even when W is short for the value
        // 4660 for type 0x16 with W = 2 gives "1234", sent as "3412".
        return reverseBytes(QStringView(hex).right(width));
    }
    case 0x21: {
        QString out;
        // "NULL" gives no characters, so the whole field becomes zeros.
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
        // Digits are read from the fixed positions of "yyyy-mm-dd hh:mm:ss"; the separators are
        // skipped and not checked.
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
            // A part of one or two hex digits: "A" is sent as "0A".
            appendByte(out, pairValue(p));
        }
        return out;
    }
    case 0x30:
        // A name the catalogue maps outside 0-255, negative included, is refused by oneByte.
        return intToHex(quint64(oneByte(catalogue.NameToEquipmentType(value), value)), 2);
    case 0x31: {
        const int n = catalogue.ParamNameToCode(Code, value);
        if (n < 0)
            throw ConversionError(QStringLiteral("'%1' is not a value of parameter %2").arg(value, Code));
        return intToHex(quint64(oneByte(n, value)), 2);
    }
    case 0x71: {
        // Narrowing to float turns values beyond float range, such as 1e39, into infinity, which
        // the next check refuses.
        const float f = float(textToFloat(value));
        if (!std::isfinite(f))
            throw ConversionError(QStringLiteral("'%1' is too large for a float value").arg(value));
        // Reversing FloatToHex's text gives the byte order that DecodeValue's turnAround undoes.
        return reverseBytes(FloatToHex(f, 4));
    }
    default:
        // Types with no encoding, including 0x00, give an empty text rather than an error.
        return QString();
    }
}
