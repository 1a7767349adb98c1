#include "locallink/ChunkFrameCutter.h"

#include "protocol/framereassembler.h"
#include "protocol/hex.h"

QString ChunkFrameCutter::cutOneFrame(QByteArrayView chunk)
{
    // Flags are searched byte by byte, never in the hex text, so a noise byte such as
    // 0x17 0xE5 cannot pass for a flag and shift every following byte by a digit.
    const QByteArray frame = DeviceFrameReassembler::firstFrame(chunk);
    return frame.isEmpty() ? QString() : BytesToHex(frame);
}
