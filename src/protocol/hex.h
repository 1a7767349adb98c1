#pragma once

// Hex text: upper-case digits, two per byte, high nibble first, no separators.
// Every parse reports failure instead of guessing; nothing here throws.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Value of one hex digit (either case), or -1 when c is not a hex digit.
int HexDigitValue(QChar c);

// The byte written by two hex digits, or nothing when either is not a hex digit.
std::optional<quint8> HexPairToByte(QChar high, QChar low);

// The byte at byte index `index` of hex text (digits 2*index, 2*index+1), or nothing when
// the text is too short or the pair is not hex.
std::optional<quint8> HexByteAt(QStringView hex, qsizetype index);

// Whole text to bytes; nothing when the digit count is odd or any digit is not hex.
std::optional<QByteArray> HexToBytes(QStringView hex);

// Bytes to upper-case hex text.
QString BytesToHex(QByteArrayView bytes);
QString BytesToHex(const quint8 *data, qsizetype len);

// One byte as two upper-case digits.
QString ByteToHex(quint8 b);

// Writes the two upper-case digits of b to out[0], out[1].
inline void ByteToHexChars(quint8 b, QChar *out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out[0] = QLatin1Char(digits[b >> 4]);
    out[1] = QLatin1Char(digits[b & 0x0F]);
}
