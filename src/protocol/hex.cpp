/*
 * Converts between hex text and bytes. Digit values come from hexdigits::value, and a negative
 * result marks a character that is not hex, which makes the optional-returning functions give
 * nothing. The writers emit two characters per byte through ByteToHexChars.
 */
#include "hex.h"

#include "hexdigits.h"

int HexDigitValue(QChar c)
{
    return hexdigits::value(c.unicode());
}

std::optional<quint8> HexPairToByte(QChar high, QChar low)
{
    const int h = hexdigits::value(high.unicode());
    const int l = hexdigits::value(low.unicode());
    if (h < 0 || l < 0)
        return std::nullopt;
    return quint8((h << 4) | l);
}

std::optional<quint8> HexByteAt(QStringView hex, qsizetype index)
{
    // The index counts bytes, and an odd trailing digit forms no byte: "ABC" holds only byte 0.
    if (index < 0 || index >= hex.size() / 2)
        return std::nullopt;
    return HexPairToByte(hex[2 * index], hex[2 * index + 1]);
}

std::optional<QByteArray> HexToBytes(QStringView hex)
{
    // Odd length is refused outright. Any non-hex pair, even after some bytes were filled, returns
    // nothing rather than a partial array.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    const QChar *p = hex.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int h = hexdigits::value(p[2 * i].unicode());
        const int l = hexdigits::value(p[2 * i + 1].unicode());
        if (h < 0 || l < 0)
            return std::nullopt;
        out[i] = char((h << 4) | l);
    }
    return out;
}

QString BytesToHex(const quint8 *data, qsizetype len)
{
    // Each byte fills exactly two characters, so the string is sized up front and written in
    // place.
    QString out(2 * len, Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < len; ++i)
        ByteToHexChars(data[i], o + 2 * i);
    return out;
}

QString BytesToHex(QByteArrayView bytes)
{
    return BytesToHex(reinterpret_cast<const quint8 *>(bytes.data()), bytes.size());
}

QString ByteToHex(quint8 b)
{
    QString out(2, Qt::Uninitialized);
    ByteToHexChars(b, out.data());
    return out;
}
