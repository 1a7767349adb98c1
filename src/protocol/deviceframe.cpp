#include "deviceframe.h"

#include "catalogue.h"
#include "crc16.h"
#include "hex.h"
#include "hexdigits.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

// Blanks and control characters, as a received text may carry them between pairs.
inline bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Escaped size of bytes 1 .. n-2 plus the two flags.
qsizetype escapedSize(const quint8 *frame, qsizetype n)
{
    qsizetype size = n;
    for (qsizetype i = 1; i < n - 1; ++i)
        size += (frame[i] == kFrameFlag || frame[i] == kFrameEscape) ? 1 : 0;
    return size;
}

} // namespace

qsizetype EscapeFrameBytes(const quint8 *frame, qsizetype n, quint8 *out, qsizetype capacity)
{
    if (n < 2 || escapedSize(frame, n) > capacity)
        return -1;
    qsizetype o = 0;
    out[o++] = kFrameFlag;
    for (qsizetype i = 1; i < n - 1; ++i) {
        const quint8 b = frame[i];
        if (b == kFrameEscape) {
            out[o++] = kFrameEscape;
            out[o++] = 0x5D;
        } else if (b == kFrameFlag) {
            out[o++] = kFrameEscape;
            out[o++] = 0x7D;
        } else {
            out[o++] = b;
        }
    }
    out[o++] = kFrameFlag;
    return o;
}

QByteArray EscapeFrame(QByteArrayView frame)
{
    const auto *src = reinterpret_cast<const quint8 *>(frame.data());
    const qsizetype n = frame.size();
    if (n < 2)
        return {};
    QByteArray out(escapedSize(src, n), Qt::Uninitialized);
    EscapeFrameBytes(src, n, reinterpret_cast<quint8 *>(out.data()), out.size());
    return out;
}

QByteArray UnescapeFrame(QByteArrayView wire)
{
    QByteArray out;
    out.reserve(wire.size());
    const auto *p = reinterpret_cast<const quint8 *>(wire.data());
    const qsizetype n = wire.size();
    for (qsizetype i = 0; i < n; ++i) {
        quint8 b = p[i];
        if (b == kFrameEscape) {
            if (++i >= n)
                break;
            b = p[i];
            if (b == 0x7D)
                b = kFrameFlag;
            else if (b == 0x5D)
                b = kFrameEscape;
        }
        out.append(char(b));
    }
    return out;
}

QString SendTransFormatBuf(const QString &SourceStr, TBuf &Buf, qint32 &Len)
{
    Len = 0;
    const qsizetype k = SourceStr.size() / 2;
    if (k < 2 || k > qsizetype(Buf.size()))
        return {};
    // The flags are not looked at: they are always written as 0x7E.
    quint8 frame[std::tuple_size_v<TBuf>];
    frame[0] = kFrameFlag;
    frame[k - 1] = kFrameFlag;
    const char16_t *digits = QStringView(SourceStr).utf16() + 2;
    int bad = 0;
    for (qsizetype i = 1; i < k - 1; ++i, digits += 2) {
        const int high = hexdigits::value(digits[0]);
        const int low = hexdigits::value(digits[1]);
        bad |= high | low;
        frame[i] = quint8(((high & 0x0F) << 4) | (low & 0x0F));
    }
    if (bad < 0)
        return {};

    const qsizetype written = EscapeFrameBytes(frame, k, Buf.data(), qsizetype(Buf.size()));
    if (written < 0)
        return {};
    Len = qint32(written);
    return BytesToHex(Buf.data(), written);
}

namespace {

// Un-escapes received hex text into out (sized by the caller to the text's length) and
// returns the characters written. Each complete pair written is handed to
// pair(high, low, index) as it goes.
template<typename PairSink>
qsizetype unescapeInto(const QString &SourceStr, char16_t *out, PairSink &&pair)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(SourceStr.constData());
    qsizetype i = 0;
    qsizetype end = SourceStr.size();
    char16_t *o = out;
    qsizetype pairs = 0;

    // After every pair the rest is trimmed at both ends, so blanks between pairs and at
    // the end never form a pair; the very first pair is taken as it stands.
    auto trimFront = [&] {
        while (i < end && isBlank(s[i]))
            ++i;
    };
    auto trimRest = [&] {
        trimFront();
        while (end > i && isBlank(s[end - 1]))
            --end;
    };
    auto isPair = [&](char16_t high, char16_t low) { return end - i >= 2 && s[i] == high && s[i + 1] == low; };

    bool first = true;
    while (i < end) {
        if (!first) {
            // The usual run: plain pairs. The end was trimmed after the first pair and
            // stays so, so only the front needs trimming here.
            while (end - i >= 2) {
                const char16_t high = s[i], low = s[i + 1];
                if (high == u'5' && low == u'E')
                    break;
                o[0] = high;
                o[1] = low;
                o += 2;
                i += 2;
                pair(high, low, pairs++);
                trimFront();
            }
            if (i >= end)
                break;
        }
        first = false;
        if (isPair(u'5', u'E')) {
            i += 2;
            // A blank between the escape and its byte is skipped like any other.
            trimRest();
            if (i >= end)
                break;
            if (isPair(u'7', u'D') || isPair(u'5', u'D')) { // 7D -> 7E, 5D -> 5E
                o[0] = s[i];
                o[1] = u'E';
                pair(o[0], o[1], pairs++);
                o += 2;
                i += 2;
                trimRest();
                continue;
            }
        }
        // Any other pair, or the lone digit at the end, passes unchanged.
        *o++ = s[i++];
        if (i < end) {
            *o++ = s[i++];
            pair(o[-2], o[-1], pairs++);
        }
        trimRest();
    }
    return o - out;
}

} // namespace

QString ReceiveTransFormat(const QString &SourceStr)
{
    QString out(SourceStr.size(), Qt::Uninitialized);
    out.truncate(unescapeInto(SourceStr, reinterpret_cast<char16_t *>(out.data()), [](char16_t, char16_t, qsizetype) {}));
    return out;
}

TReceivedFrame ReceiveFrame(const QString &SourceStr)
{
    TReceivedFrame f;
    QString &out = f.TrulyPackage;
    out = QString(SourceStr.size(), Qt::Uninitialized);
    // Every pair's byte as it is written, and the first pair after the start flag that is
    // not hex: the CRC then runs over bytes already in hand.
    QVarLengthArray<quint8, 2048> bytes(SourceStr.size() / 2);
    qsizetype firstBad = std::numeric_limits<qsizetype>::max();
    const qsizetype size = unescapeInto(SourceStr, reinterpret_cast<char16_t *>(out.data()),
                                        [&](char16_t h, char16_t l, qsizetype index) {
        const int high = hexdigits::value(h);
        const int low = hexdigits::value(l);
        if ((high | low) < 0 && index > 0 && index < firstBad)
            firstBad = index;
        bytes[index] = quint8(((high & 0x0F) << 4) | (low & 0x0F));
    });
    out.truncate(size);
    if (size < 8)
        return f;
    const qsizetype last = (size - 8) / 2; // bytes 1 .. last are checked (n-4 of a whole frame)
    if (firstBad <= last)
        return f;
    f.Crc = Crc16Xmodem(bytes.constData() + 1, last);
    const qsizetype tail = size - 6;
    f.CrcMatches = size >= 2 * kFrameOverhead && size % 2 == 0 && firstBad > tail / 2 + 1
        && *f.Crc == quint16(bytes[tail / 2] | bytes[tail / 2 + 1] << 8);
    return f;
}

namespace {

// crc: the frame's CRC when the caller has it; worked out here otherwise.
TOnePackRecord resolveRecord(const QString &HexStr, const Catalogue *catalogue, const std::optional<quint16> *crc)
{
    TOnePackRecord r;
    const QStringView s(HexStr);
    if (!s.startsWith(u"7E"))
        return r;
    r.StartFlag = QStringLiteral("7E");

    // Head fields lie wholly before the CRC and end flag (the last six digits); a text
    // too short for a field ends the parse there.
    const qsizetype tail = s.size() - 6;
    auto present = [&](qsizetype firstByte, qsizetype count) { return 2 * (firstByte + count) <= tail; };
    auto text = [&](qsizetype firstByte, qsizetype count) { return s.mid(2 * firstByte, 2 * count).toString(); };
    auto byteAt = [&](qsizetype index) { return HexByteAt(s, index); };

    if (!present(1, 1))
        return r;
    r.AgreementType = text(1, 1);
    if (!present(2, 1))
        return r;
    r.ChildType = text(2, 1);
    r.NetDataStr = s.mid(6, tail - 6).toString();

    if (!present(3, 4))
        return r;
    quint32 site = 0;
    for (int b = 6; b >= 3; --b) {
        const auto v = byteAt(b);
        if (!v)
            return r;
        site = (site << 8) | *v;
    }
    r.SiteNum = QString::number(site, 16).toUpper();

    if (!present(7, 1))
        return r;
    const auto equipment = byteAt(7);
    if (!equipment)
        return r;
    r.EquipmentNum = *equipment;

    if (!present(8, 2))
        return r;
    const auto serialLow = byteAt(8);
    const auto serialHigh = byteAt(9);
    if (!serialLow || !serialHigh)
        return r;
    r.SerialId = qint32(*serialHigh) * 256 + *serialLow;

    if (!present(10, 1))
        return r;
    r.NPEachFlag = text(10, 1);
    if (!present(11, 1))
        return r;
    r.ApplyFlag = text(11, 1);
    r.MapDataStr = s.mid(24, tail - 24).toString();

    if (!present(12, 1))
        return r;
    r.OperateFlag = text(12, 1);
    if (catalogue)
        r.AttributeName = catalogue->GetMapCommFlag(r.OperateFlag);
    if (!present(13, 1))
        return r;
    r.ResponseFlag = text(13, 1);
    r.ObjStr = s.mid(28, tail - 28).toString();

    r.CrcCheckHex = crc ? (*crc ? Crc16ToHex(**crc) : QString()) : GetCRC16(s.mid(2, tail - 2));
    if (r.CrcCheckHex.isEmpty())
        return r;
    const auto crcLow = HexPairToByte(s[tail], s[tail + 1]);
    const auto crcHigh = HexPairToByte(s[tail + 2], s[tail + 3]);
    if (!crcLow || !crcHigh)
        return r;
    r.CheckCode = {*crcLow, *crcHigh};
    r.EndFlag = s.mid(tail + 4, 2).toString();
    return r;
}

} // namespace

TOnePackRecord ResolveOnePackRecord(const QString &HexStr, const Catalogue *catalogue)
{
    return resolveRecord(HexStr, catalogue, nullptr);
}

TOnePackRecord ResolveOnePackRecord(const TReceivedFrame &frame, const Catalogue *catalogue)
{
    return resolveRecord(frame.TrulyPackage, catalogue, &frame.Crc);
}

bool FrameCrcMatches(QStringView TrulyPackage)
{
    const qsizetype size = TrulyPackage.size();
    if (size < 2 * kFrameOverhead || size % 2 != 0)
        return false;
    const qsizetype tail = size - 6;
    const auto computed = Crc16OfHex(TrulyPackage.mid(2, tail - 2));
    const auto low = HexPairToByte(TrulyPackage[tail], TrulyPackage[tail + 1]);
    const auto high = HexPairToByte(TrulyPackage[tail + 2], TrulyPackage[tail + 3]);
    return computed && low && high && *computed == ((*high << 8) | *low);
}

QString GetNpEachFlag(const QString &Key)
{
    bool ok = false;
    const uint flag = Key.toUInt(&ok, 16);
    if (!ok)
        return {};
    switch (flag) {
    case 0x00:
        return QStringLiteral("Normal Execute Result");
    case 0x01:
        return QStringLiteral("Unable Deal Command Request");
    case 0x80:
        return QStringLiteral("Normal Command Request");
    default:
        return {};
    }
}

std::optional<TObjectParamCode> ObjectParamCode(QStringView objectHex)
{
    const auto low = HexByteAt(objectHex, 1);
    const auto high = HexByteAt(objectHex, 2);
    if (!low || !high)
        return std::nullopt;
    TObjectParamCode code;
    code.ErrorKey = *high >> 4;
    code.ParamCode = ByteToHex(quint8(*high & 0x0F)) + ByteToHex(*low);
    return code;
}
