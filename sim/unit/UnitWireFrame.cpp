#include "UnitWireFrame.h"

#include "protocol/crc16.h"
#include "protocol/deviceframe.h"

namespace {

constexpr quint8 kFlag = 0x7E;

quint8 at(QByteArrayView b, qsizetype i)
{
    return quint8(b.at(i));
}

void appendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

namespace unitwire {

std::optional<QList<UnitWireObject>> splitObjects(QByteArrayView objects)
{
    QList<UnitWireObject> list;
    qsizetype pos = 0;
    while (pos < objects.size()) {
        const int len = at(objects, pos);
        if (len < 3 || pos + len > objects.size())
            return std::nullopt;
        UnitWireObject o;
        o.code = quint16(at(objects, pos + 1) | (at(objects, pos + 2) << 8));
        o.value = objects.sliced(pos + 3, len - 3).toByteArray();
        list.append(o);
        pos += len;
    }
    return list;
}

} // namespace unitwire

QByteArray UnitWireObject::encode() const
{
    QByteArray out;
    out.append(char(value.size() + 3));
    appendLe16(out, code);
    out.append(value);
    return out;
}

std::optional<UnitWireFrame> UnitWireFrame::parse(QByteArrayView f)
{
    const qsizetype n = f.size();
    if (n < kOverhead || at(f, 0) != kFlag || at(f, n - 1) != kFlag)
        return std::nullopt;
    const quint16 stored = quint16(at(f, n - 3) | (at(f, n - 2) << 8));
    if (Crc16Xmodem(f.sliced(1, n - 4)) != stored)
        return std::nullopt;
    UnitWireFrame r;
    r.agreementType = at(f, 1);
    r.childType = at(f, 2);
    r.siteNum = quint32(at(f, 3)) | quint32(at(f, 4)) << 8 | quint32(at(f, 5)) << 16 | quint32(at(f, 6)) << 24;
    r.equipmentNum = at(f, 7);
    r.serialId = quint16(at(f, 8) | (at(f, 9) << 8));
    r.npEachFlag = at(f, 10);
    r.applyFlag = at(f, 11);
    r.operateFlag = at(f, 12);
    r.responseFlag = at(f, 13);
    r.objects = f.sliced(14, n - kOverhead).toByteArray();
    return r;
}

QByteArray UnitWireFrame::compose() const
{
    QByteArray body;
    body.reserve(objects.size() + kOverhead);
    body.append(char(agreementType));
    body.append(char(childType));
    for (int i = 0; i < 4; ++i)
        body.append(char((siteNum >> (8 * i)) & 0xFF));
    body.append(char(equipmentNum));
    appendLe16(body, serialId);
    body.append(char(npEachFlag));
    body.append(char(applyFlag));
    body.append(char(operateFlag));
    body.append(char(responseFlag));
    body.append(objects);
    const quint16 crc = Crc16Xmodem(body);
    QByteArray frame;
    frame.reserve(body.size() + 4);
    frame.append(char(kFlag));
    frame.append(body);
    appendLe16(frame, crc);
    frame.append(char(kFlag));
    return frame;
}

QByteArray UnitWireFrame::toWire() const
{
    return EscapeFrame(compose());
}
