/*
 * Walks a property list the way its reader does and rejects it at the first length field that
 * would lead a read outside the value or fail to advance. The value is a 4-byte signature followed
 * by chunks. Each chunk has a 32-bit length that includes its 6-byte header, and a 16-bit type. A
 * chunk of type 0x80 counts length-prefixed names, and later chunks of type 0 to 2 hold records
 * whose name index must fall below that count.
 */
#include "localdb/JetPropertyCheck.h"

namespace jetcheck {

namespace {

// These are little-endian reads widened to 32 bits, and callers check first that the bytes exist.
quint32 u16(const QByteArray &b, qsizetype pos)
{
    return quint8(b.at(pos)) | (quint32(quint8(b.at(pos + 1))) << 8);
}

quint32 u32(const QByteArray &b, qsizetype pos)
{
    return u16(b, pos) | (u16(b, pos + 2) << 16);
}

// Bytes a value of a fixed-size type occupies (the reader converts that many,
// whatever the record's own data length says); 0 for types read by their length.
int fixedSize(int type)
{
    switch (type) {
    case 0x01: return 1;   // boolean: one byte is looked at
    case 0x02: return 1;   // byte
    case 0x03: return 2;   // integer
    case 0x04: return 4;   // long
    case 0x05: return 8;   // currency
    case 0x06: return 4;   // single
    case 0x07: return 8;   // double
    case 0x08: return 8;   // date
    case 0x0F: return 16;  // replication id
    case 0x10: return 17;  // numeric
    case 0x12: return 4;   // complex
    default: return 0;
    }
}

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool propertyValueIsSound(const QByteArray &value, QString *why)
{
    const qsizetype len = value.size();
    if (len < 4 || (!value.startsWith(QByteArray("KKD\0", 4)) && !value.startsWith(QByteArray("MR2\0", 4))))
        return fail(why, QStringLiteral("a property list has no known signature"));
    qsizetype names = -1;   // none read yet
    for (qsizetype pos = 4; pos < len;) {
        if (len - pos < 6)
            return fail(why, QStringLiteral("a property chunk is cut short"));
        const quint32 chunkLength = u32(value, pos);
        const quint32 type = u16(value, pos + 4);
        // A length of at least 6 guarantees that pos advances, and a length beyond the remaining
        // bytes is refused.
        if (chunkLength < 6 || chunkLength > quint64(len - pos))
            return fail(why, QStringLiteral("a property chunk has the length %1").arg(chunkLength));
        const QByteArray chunk = value.mid(pos + 6, chunkLength - 6);
        const qsizetype n = chunk.size();
        if (type == 0x80) {
            names = 0;
            // For example, chunk bytes 02 00 'a' 'b' 01 00 'c' hold two names, so names becomes 2;
            // a later chunk of type 0x80 restarts the count.
            for (qsizetype p = 0; p < n; ++names) {
                if (n - p < 2 || u16(chunk, p) > quint64(n - p - 2))
                    return fail(why, QStringLiteral("a property name runs past its chunk"));
                p += 2 + u16(chunk, p);
            }
        } else if (type <= 2 && names >= 0) {
            // A block begins with six bytes, and the last two of them give the length of the
            // block's name, which the records follow.
            if (n < 6 || u16(chunk, 4) > quint64(n - 6))
                return fail(why, QStringLiteral("a property block name runs past its chunk"));
            for (qsizetype p = 6 + u16(chunk, 4); p < n;) {
                if (n - p < 8)
                    return fail(why, QStringLiteral("a property record is cut short"));
                const quint32 recordLength = u16(chunk, p);
                const int dataType = quint8(chunk.at(p + 3));
                const quint32 nameIndex = u16(chunk, p + 4);
                const quint32 dataLength = u16(chunk, p + 6);
                // A names chunk with no names leaves names at 0, so every record in a later block
                // is refused.
                if (nameIndex >= quint64(names))
                    return fail(why, QStringLiteral("a property record names no known property"));
                // recordLength of at least 8 + dataLength keeps the walk moving and covers the
                // record's data, and the record must fit the chunk. A fixed-size type needs its
                // full size after the 8-byte header even when dataLength is smaller; for example,
                // type 0x07 with dataLength 2 still needs 8 bytes.
                if (recordLength < 8 + dataLength || recordLength > quint64(n - p)
                    || quint64(fixedSize(dataType)) > quint64(n - p - 8))
                    return fail(why, QStringLiteral("a property record has the length %1").arg(recordLength));
                p += recordLength;
            }
        }
        // Other chunk types, and blocks before any names, are skipped by the reader.
        pos += chunkLength;
    }
    return true;
}

} // namespace jetcheck
