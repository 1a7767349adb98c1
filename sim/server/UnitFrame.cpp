/*
 * Converts between the server's UnitFrame and the shared DeviceFrameBytes type, which does the
 * composing, parsing, escaping and data-object coding. The only field handled differently is
 * SiteNum: UnitFrame keeps the site as four raw bytes in wire order, while DeviceFrameBytes keeps
 * it as a quint32.
 */
#include "UnitFrame.h"

#include "protocol/deviceframe.h"
#include "protocol/framebytes.h"

// The frame code itself is protocol/framebytes; this is the server's view of its fields
// (the site number kept in wire order, as the client writes it in hex text).

namespace {

DeviceFrameBytes bytesOf(const UnitFrame &f)
{
    DeviceFrameBytes b;
    b.AgreementType = f.AgreementType;
    b.ChildType = f.ChildType;
    // Byte i lands in bits 8*i, so the bytes are read low-first: the default 78 56 34 12 becomes
    // 0x12345678. A shorter array leaves the high bytes zero, and bytes past the fourth are
    // ignored.
    for (int i = 0; i < 4 && i < f.SiteNum.size(); ++i)
        b.SiteNum |= quint32(quint8(f.SiteNum[i])) << (8 * i);
    b.EquipmentNum = f.EquipmentNum;
    b.SerialId = f.SerialId;
    b.NPEachFlag = f.NPEachFlag;
    b.ApplyFlag = f.ApplyFlag;
    b.OperateFlag = f.OperateFlag;
    b.ResponseFlag = f.ResponseFlag;
    b.ObjStr = f.ObjStr;
    return b;
}

} // namespace

QByteArray UnitFrame::compose() const
{
    return bytesOf(*this).compose();
}

QByteArray UnitFrame::wire() const
{
    return bytesOf(*this).wire();
}

std::optional<UnitFrame> UnitFrame::parse(QByteArrayView frame, bool *crcOk)
{
    const auto b = DeviceFrameBytes::parse(frame, crcOk);
    if (!b)
        return std::nullopt;
    UnitFrame f;
    f.AgreementType = b->AgreementType;
    f.ChildType = b->ChildType;
    // Copies the four site bytes at offsets 3 to 6 straight from the un-escaped frame, keeping
    // them in wire order. This relies on parse() having accepted the frame, which means it is at
    // least 17 bytes long.
    f.SiteNum = frame.sliced(3, 4).toByteArray();
    f.EquipmentNum = b->EquipmentNum;
    f.SerialId = b->SerialId;
    f.NPEachFlag = b->NPEachFlag;
    f.ApplyFlag = b->ApplyFlag;
    f.OperateFlag = b->OperateFlag;
    f.ResponseFlag = b->ResponseFlag;
    f.ObjStr = b->ObjStr;
    return f;
}

std::optional<UnitFrame> UnitFrame::parseWire(QByteArrayView wire, bool *crcOk)
{
    return parse(UnescapeFrame(wire), crcOk);
}

QList<UnitFrame::Object> UnitFrame::objects(QByteArrayView objStr)
{
    QList<DeviceObjectBytes> split;
    SplitDataObjects(objStr, split); // stops at a malformed object
    QList<Object> out;
    out.reserve(split.size());
    for (DeviceObjectBytes &o : split)
        out.append({o.code, std::move(o.value)});
    return out;
}

QByteArray UnitFrame::object(quint16 code, QByteArrayView value)
{
    return DeviceObjectBytes{code, value.toByteArray()}.encode();
}

UnitFrame UnitFrame::acknowledge(const UnitFrame &report)
{
    // Starting from a copy keeps the head, site, equipment number and serial of the report, so the
    // unit can pair the acknowledgement with its report.
    UnitFrame ack = report;
    ack.NPEachFlag = 0x00;
    ack.ApplyFlag = 0x01;
    ack.OperateFlag = 0x01;
    ack.ResponseFlag = 0x00;
    ack.ObjStr.clear();
    return ack;
}
