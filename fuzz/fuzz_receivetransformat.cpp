// Feeds arbitrary text through the receive path: un-escaping, CRC check (apart and in
// one pass with the un-escaping), taking the frame apart and the acceptance rules, and
// checks what must hold for any input.

#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/frameacceptance.h"
#include "protocol/hex.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArrayView raw(reinterpret_cast<const char *>(data), qsizetype(size));

    // Text as it comes off a socket or a log, and the hex text of bytes off a port.
    const QString asText = QString::fromLatin1(raw);
    const QString asHex = BytesToHex(raw);
    for (const QString &source : {asText, asHex}) {
        const QString truly = ReceiveTransFormat(source);
        if (truly.size() > source.size())
            abort();
        const TOnePackRecord record = ResolveOnePackRecord(truly, nullptr);
        const FrameAcceptance acceptance = CheckFrameAcceptance(record, true);
        // The record's CRC verdict and the text-level one agree on whole-byte frames.
        if (!record.StartFlag.isEmpty() && truly.size() % 2 == 0 && acceptance.CrcOk != FrameCrcMatches(truly))
            abort();
        (void)GetCRC16(truly);
        // The one-pass receive gives the same text, CRC and verdict.
        const TReceivedFrame received = ReceiveFrame(source);
        if (received.TrulyPackage != truly || received.CrcMatches != FrameCrcMatches(truly))
            abort();
        if (truly.size() >= 8 && GetCRC16(QStringView(truly).mid(2, truly.size() - 8))
                                     != (received.Crc ? Crc16ToHex(*received.Crc) : QString()))
            abort();
        if (ResolveOnePackRecord(received, nullptr).CrcCheckHex != record.CrcCheckHex)
            abort();
    }

    // Un-escaping the hex of bytes matches the byte-level un-escaping.
    if (ReceiveTransFormat(asHex) != BytesToHex(UnescapeFrame(raw)))
        abort();

    // Any frame made of these bytes escapes into a TBuf or is refused, and comes back.
    if (size >= 2) {
        QByteArray frame(raw.toByteArray());
        frame[0] = char(0x7E);
        frame[frame.size() - 1] = char(0x7E);
        TBuf buf;
        qint32 len = -1;
        const QString escaped = SendTransFormatBuf(BytesToHex(frame), buf, len);
        if (len < 0 || len > qint32(buf.size()))
            abort();
        if (len > 0 && ReceiveTransFormat(escaped) != BytesToHex(frame))
            abort();
        if (len == 0 && EscapeFrame(frame).size() <= qsizetype(buf.size()))
            abort(); // refused although it fits
    }
    return 0;
}
