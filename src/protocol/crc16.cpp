/*
 * Computes CRC-16/XMODEM over raw bytes and over hex text, and formats a CRC as four hex digits.
 * Crc16Xmodem folds eight bytes at a time through tables derived from Crc16Tab at compile time,
 * then finishes the remainder byte by byte. Crc16OfHex decodes hex text into a stack block and
 * feeds each block to Crc16Xmodem, carrying the register from block to block; GetCRC16 chains
 * Crc16OfHex and Crc16ToHex.
 */
#include "crc16.h"

#include "hex.h"
#include "hexdigits.h"

namespace {

// Slicing-by-8: entry [k][b] is the CRC of byte b followed by k zero bytes, so eight
// bytes fold into the register with eight independent look-ups.
using SliceTables = std::array<std::array<quint16, 256>, 8>;

constexpr SliceTables makeSliceTables()
{
    SliceTables t{};
    t[0] = Crc16Tab;
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b) {
            const quint16 prev = t[k - 1][b];
            // One more zero byte: the high byte shifted out is reduced through Crc16Tab, giving
            // the CRC of b followed by k zeros.
            t[k][b] = quint16((prev << 8) ^ Crc16Tab[prev >> 8]);
        }
    return t;
}

constexpr SliceTables kSlices = makeSliceTables();

inline quint16 crcByte(quint16 crc, quint8 b)
{
    return quint16(Crc16Tab[((crc >> 8) ^ b) & 0xFF] ^ (crc << 8));
}

} // namespace

quint16 Crc16Xmodem(const quint8 *data, qsizetype len, quint16 crc)
{
    while (len >= 8) {
        // The register is XORed into the first two bytes, which therefore take the look-ups with
        // the most zero bytes after them (7 and 6).
        const quint16 head = quint16(crc ^ ((data[0] << 8) | data[1]));
        crc = quint16(kSlices[7][head >> 8] ^ kSlices[6][head & 0xFF] ^ kSlices[5][data[2]]
                      ^ kSlices[4][data[3]] ^ kSlices[3][data[4]] ^ kSlices[2][data[5]]
                      ^ kSlices[1][data[6]] ^ kSlices[0][data[7]]);
        data += 8;
        len -= 8;
    }
    // The 0 to 7 bytes left over go through the plain one-byte table step.
    while (len-- > 0)
        crc = crcByte(crc, *data++);
    return crc;
}

std::optional<quint16> Crc16OfHex(QStringView HexStr)
{
    // Decode in blocks so the byte loop runs on the sliced path.
    constexpr qsizetype kBlock = 4096;
    quint8 block[kBlock];
    // The integer division drops an odd trailing digit: "ABC" yields the single byte 0xAB.
    const qsizetype bytes = HexStr.size() / 2;
    const char16_t *p = HexStr.utf16();
    quint16 crc = 0;
    for (qsizetype done = 0; done < bytes;) {
        const qsizetype n = qMin(kBlock, bytes - done);
        int bad = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int h = hexdigits::value(p[0]);
            const int l = hexdigits::value(p[1]);
            // A non-hex digit gives a negative value; OR-ing keeps the sign set, so one test per
            // block replaces a test per digit.
            bad |= h | l;
            block[i] = quint8(((h & 0x0F) << 4) | (l & 0x0F));
            p += 2;
        }
        if (bad < 0)
            return std::nullopt;
        crc = Crc16Xmodem(block, n, crc);
        done += n;
    }
    return crc;
}

QString GetCRC16(QStringView HexStr)
{
    const auto crc = Crc16OfHex(HexStr);
    return crc ? Crc16ToHex(*crc) : QString();
}

QString Crc16ToHex(quint16 crc)
{
    QString out(4, Qt::Uninitialized);
    ByteToHexChars(quint8(crc >> 8), out.data());
    ByteToHexChars(quint8(crc & 0xFF), out.data() + 2);
    return out;
}
