/*
 * Builds and reads device frames at byte level. compose lays out the flag, the 14 header bytes
 * (flag included), the data objects, a CRC-16/XMODEM and the closing flag. wire escapes that
 * result. parse reads the same fixed positions back from an un-escaped frame and can recompute the
 * CRC. DeviceObjectBytes::encode and SplitDataObjects write and walk the length-prefixed objects
 * that fill ObjStr.
 */
#include "protocol/framebytes.h"

#include "protocol/crc16.h"
#include "protocol/deviceframe.h"

namespace {

void appendLe16(QByteArray &out, quint16 v)
{
    // Little-endian: 0x1234 goes out as 34 12.
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

QByteArray DeviceFrameBytes::compose() const
{
    QByteArray frame;
    frame.reserve(ObjStr.size() + kFrameOverhead);
    frame.append(char(kFrameFlag));
    frame.append(char(AgreementType));
    frame.append(char(ChildType));
    // SiteNum goes low byte first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        frame.append(char((SiteNum >> (8 * i)) & 0xFF));
    frame.append(char(EquipmentNum));
    appendLe16(frame, SerialId);
    frame.append(char(NPEachFlag));
    frame.append(char(ApplyFlag));
    frame.append(char(OperateFlag));
    frame.append(char(ResponseFlag));
    frame.append(ObjStr);
    // The CRC covers everything after the opening flag, up to the end of the objects, and is
    // appended low byte first.
    appendLe16(frame, Crc16Xmodem(QByteArrayView(frame).sliced(1)));
    frame.append(char(kFrameFlag));
    return frame;
}

QByteArray DeviceFrameBytes::wire() const
{
    return EscapeFrame(compose());
}

std::optional<DeviceFrameBytes> DeviceFrameBytes::parse(QByteArrayView f, bool *crcOk)
{
    // Cleared first so that a rejected frame also reports a failed CRC.
    if (crcOk)
        *crcOk = false;
    const qsizetype n = f.size();
    const auto at = [f](qsizetype i) { return quint8(f[i]); };
    if (n < kFrameOverhead || at(0) != kFrameFlag || at(n - 1) != kFrameFlag)
        return std::nullopt;
    DeviceFrameBytes r;
    r.AgreementType = at(1);
    r.ChildType = at(2);
    r.SiteNum = quint32(at(3)) | quint32(at(4)) << 8 | quint32(at(5)) << 16 | quint32(at(6)) << 24;
    r.EquipmentNum = at(7);
    r.SerialId = quint16(at(8) | (at(9) << 8));
    r.NPEachFlag = at(10);
    r.ApplyFlag = at(11);
    r.OperateFlag = at(12);
    r.ResponseFlag = at(13);
    // The objects lie between the 14 header bytes and the three trailing bytes, n-17 bytes in all;
    // a 17-byte frame has an empty ObjStr.
    r.ObjStr = f.sliced(14, n - kFrameOverhead).toByteArray();
    if (crcOk)
        *crcOk = Crc16Xmodem(f.sliced(1, n - 4)) == quint16(at(n - 3) | (at(n - 2) << 8));
    return r;
}

QByteArray DeviceObjectBytes::encode() const
{
    QByteArray out;
    out.reserve(value.size() + 3);
    // The length byte counts itself and the two code bytes: a 2-byte value gives 05.
    out.append(char(value.size() + 3));
    appendLe16(out, code);
    out.append(value);
    return out;
}

bool SplitDataObjects(QByteArrayView objects, QList<DeviceObjectBytes> &out)
{
    qsizetype pos = 0;
    while (pos < objects.size()) {
        const int len = quint8(objects[pos]);
        // A length below 3 cannot hold the code; stopping also keeps the loop from stalling at a
        // zero length.
        if (len < 3 || pos + len > objects.size())
            return false;
        DeviceObjectBytes o;
        o.code = quint16(quint8(objects[pos + 1]) | (quint8(objects[pos + 2]) << 8));
        o.value = objects.sliced(pos + 3, len - 3).toByteArray();
        out.append(std::move(o));
        pos += len;
    }
    return true;
}
