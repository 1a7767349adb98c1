#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// One device frame at byte level, un-escaped, as the simulated unit and server compose
// and read it (the client itself works on hex text, deviceframe.h). Multi-byte numbers
// travel little-endian; flags and the CRC are added and checked here.
struct DeviceFrameBytes
{
    quint8 AgreementType = 0x01;
    quint8 ChildType = 0x01;
    quint32 SiteNum = 0; // the number; bytes 3-6 hold it low byte first
    quint8 EquipmentNum = 0;
    quint16 SerialId = 0;
    quint8 NPEachFlag = 0x00;
    quint8 ApplyFlag = 0x01;
    quint8 OperateFlag = 0x00;
    quint8 ResponseFlag = 0x00;
    QByteArray ObjStr;

    // 7E, header, data objects, CRC low and high byte, 7E.
    QByteArray compose() const;
    // compose(), escaped for the wire.
    QByteArray wire() const;

    // An un-escaped frame with both flags; nothing when shorter than 17 bytes or a flag is
    // missing. crcOk tells whether the check code matched (the frame is read either way).
    static std::optional<DeviceFrameBytes> parse(QByteArrayView frame, bool *crcOk = nullptr);
};

// One data object: length byte, code low byte first (a reply's error nibble included),
// value.
struct DeviceObjectBytes
{
    quint16 code = 0;
    QByteArray value;

    QByteArray encode() const;
};

// Walks data objects into out; false (out holding the objects before) at a length byte
// below 3 or an object that runs past the end.
bool SplitDataObjects(QByteArrayView objects, QList<DeviceObjectBytes> &out);
