/*
 * Converts between the unit's field-by-field frame and the protocol's byte-level frame and
 * data-object types, which do the encoding, escaping and CRC work. parse copies a checked frame
 * into fields. compose and toWire copy the fields back through the shared bytesOf helper and
 * differ only in whether the result is escaped. splitObjects re-wraps the protocol's object split
 * as UnitWireObject values.
 */
#include "UnitWireFrame.h"

#include "protocol/framebytes.h"

// The frame code itself is protocol/framebytes; this is the unit's view of its fields.

namespace unitwire {

std::optional<QList<UnitWireObject>> splitObjects(QByteArrayView objects)
{
    QList<DeviceObjectBytes> split;
    // A failed split discards any objects already found and returns nothing, so callers get either
    // all objects or none.
    if (!SplitDataObjects(objects, split))
        return std::nullopt;
    QList<UnitWireObject> list;
    list.reserve(split.size());
    for (DeviceObjectBytes &o : split)
        list.append({o.code, std::move(o.value)});
    return list;
}

} // namespace unitwire

QByteArray UnitWireObject::encode() const
{
    return DeviceObjectBytes{code, value}.encode();
}

std::optional<UnitWireFrame> UnitWireFrame::parse(QByteArrayView f)
{
    bool crcOk = false;
    const auto b = DeviceFrameBytes::parse(f, &crcOk);
    // A frame that parses but fails its CRC is rejected in the same way as one that does not parse
    // at all.
    if (!b || !crcOk)
        return std::nullopt;
    UnitWireFrame r;
    r.agreementType = b->AgreementType;
    r.childType = b->ChildType;
    r.siteNum = b->SiteNum;
    r.equipmentNum = b->EquipmentNum;
    r.serialId = b->SerialId;
    r.npEachFlag = b->NPEachFlag;
    r.applyFlag = b->ApplyFlag;
    r.operateFlag = b->OperateFlag;
    r.responseFlag = b->ResponseFlag;
    r.objects = b->ObjStr;
    return r;
}

namespace {

// compose and toWire both use this one field mapping, so their outputs always carry the same
// header.
DeviceFrameBytes bytesOf(const UnitWireFrame &f)
{
    DeviceFrameBytes b;
    b.AgreementType = f.agreementType;
    b.ChildType = f.childType;
    b.SiteNum = f.siteNum;
    b.EquipmentNum = f.equipmentNum;
    b.SerialId = f.serialId;
    b.NPEachFlag = f.npEachFlag;
    b.ApplyFlag = f.applyFlag;
    b.OperateFlag = f.operateFlag;
    b.ResponseFlag = f.responseFlag;
    b.ObjStr = f.objects;
    return b;
}

} // namespace

QByteArray UnitWireFrame::compose() const
{
    return bytesOf(*this).compose();
}

QByteArray UnitWireFrame::toWire() const
{
    return bytesOf(*this).wire();
}
