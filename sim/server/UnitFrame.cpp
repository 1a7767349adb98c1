#include "UnitFrame.h"

#include "protocol/crc16.h"
#include "protocol/deviceframe.h"

QByteArray UnitFrame::compose() const
{
    QByteArray body;
    body.reserve(16 + ObjStr.size());
    body.append(char(AgreementType));
    body.append(char(ChildType));
    QByteArray site = SiteNum.left(4);
    site.append(QByteArray(4 - site.size(), '\0'));
    body.append(site);
    body.append(char(EquipmentNum));
    body.append(char(SerialId & 0xFF));
    body.append(char(SerialId >> 8));
    body.append(char(NPEachFlag));
    body.append(char(ApplyFlag));
    body.append(char(OperateFlag));
    body.append(char(ResponseFlag));
    body.append(ObjStr);
    const quint16 crc = Crc16Xmodem(body);
    QByteArray frame;
    frame.reserve(body.size() + 4);
    frame.append(char(kFrameFlag));
    frame.append(body);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    frame.append(char(kFrameFlag));
    return frame;
}

QByteArray UnitFrame::wire() const
{
    return EscapeFrame(compose());
}

std::optional<UnitFrame> UnitFrame::parse(QByteArrayView frame, bool *crcOk)
{
    if (crcOk)
        *crcOk = false;
    const qsizetype n = frame.size();
    if (n < kFrameOverhead || quint8(frame[0]) != kFrameFlag || quint8(frame[n - 1]) != kFrameFlag)
        return std::nullopt;
    const auto at = [&](qsizetype i) { return quint8(frame[i]); };
    UnitFrame f;
    f.AgreementType = at(1);
    f.ChildType = at(2);
    f.SiteNum = frame.sliced(3, 4).toByteArray();
    f.EquipmentNum = at(7);
    f.SerialId = quint16(at(8) | (at(9) << 8));
    f.NPEachFlag = at(10);
    f.ApplyFlag = at(11);
    f.OperateFlag = at(12);
    f.ResponseFlag = at(13);
    f.ObjStr = frame.sliced(14, n - 17).toByteArray();
    if (crcOk) {
        const quint16 received = quint16(at(n - 3) | (at(n - 2) << 8));
        *crcOk = Crc16Xmodem(frame.sliced(1, n - 4)) == received;
    }
    return f;
}

std::optional<UnitFrame> UnitFrame::parseWire(QByteArrayView wire, bool *crcOk)
{
    return parse(UnescapeFrame(wire), crcOk);
}

QList<UnitFrame::Object> UnitFrame::objects(QByteArrayView objStr)
{
    QList<Object> out;
    qsizetype i = 0;
    while (i < objStr.size()) {
        const int len = quint8(objStr[i]);
        if (len < 3 || i + len > objStr.size())
            break;
        Object o;
        o.code = quint16(quint8(objStr[i + 1]) | (quint8(objStr[i + 2]) << 8));
        o.value = objStr.sliced(i + 3, len - 3).toByteArray();
        out.append(o);
        i += len;
    }
    return out;
}

QByteArray UnitFrame::object(quint16 code, QByteArrayView value)
{
    QByteArray o;
    o.append(char(value.size() + 3));
    o.append(char(code & 0xFF));
    o.append(char(code >> 8));
    o.append(value.data(), value.size());
    return o;
}

UnitFrame UnitFrame::acknowledge(const UnitFrame &report)
{
    UnitFrame ack = report;
    ack.NPEachFlag = 0x00;
    ack.ApplyFlag = 0x01;
    ack.OperateFlag = 0x01;
    ack.ResponseFlag = 0x00;
    ack.ObjStr.clear();
    return ack;
}
