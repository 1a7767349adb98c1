#include "locallink/ChunkFrameCutter.h"

#include "protocol/hex.h"

QString ChunkFrameCutter::cutOneFrame(QByteArrayView chunk)
{
    constexpr char flag = '\x7E';
    // Flags are searched byte by byte, never in the hex text, so a noise byte such as
    // 0x17 0xE5 cannot pass for a flag and shift every following byte by a digit.
    qsizetype start = chunk.indexOf(flag);
    while (start >= 0) {
        const qsizetype end = chunk.indexOf(flag, start + 1);
        if (end < 0)
            return {};
        const qsizetype len = end - start + 1;
        if (len >= MinFrameBytes)
            return BytesToHex(chunk.sliced(start, len));
        start = end;
    }
    return {};
}
