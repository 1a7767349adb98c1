#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// One device frame as the unit handles it: bytes, not hex text, flags and CRC stripped
// into fields. Multi-byte numbers travel little-endian.
struct UnitWireFrame
{
    quint8 agreementType = 0x01;
    quint8 childType = 0x01;
    quint32 siteNum = 0;
    quint8 equipmentNum = 0;
    quint16 serialId = 0;
    quint8 npEachFlag = 0x00;
    quint8 applyFlag = 0x01;
    quint8 operateFlag = 0x00;
    quint8 responseFlag = 0x00;
    QByteArray objects;

    // Smallest un-escaped frame: flags, header, CRC, no data object.
    static constexpr int kOverhead = 17;

    // An un-escaped frame with both flags; nothing when it is too short, a flag is
    // missing or the CRC does not match.
    static std::optional<UnitWireFrame> parse(QByteArrayView frame);

    // The un-escaped frame with flags and CRC.
    QByteArray compose() const;
    // The same frame escaped for the wire.
    QByteArray toWire() const;
};

// One data object: length byte, code (low byte first), value.
struct UnitWireObject
{
    quint16 code = 0;
    QByteArray value;

    QByteArray encode() const;
};

namespace unitwire {

// Splits data objects; nothing when a length byte is below 3 or an object runs past
// the end.
std::optional<QList<UnitWireObject>> splitObjects(QByteArrayView objects);

} // namespace unitwire
