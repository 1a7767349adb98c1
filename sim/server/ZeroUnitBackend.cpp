/*
 * Answers device frames from an in-memory value table. The constructor seeds the ID code (cut to
 * 24 bytes), the equipment type and the site number, and setValue adds more values. handleFrame
 * parses each request and echoes it back addressed from this unit, serving queries from the table
 * or writing sets into it.
 */
#include "ZeroUnitBackend.h"

#include "UnitFrame.h"

#include <algorithm>

ZeroUnitBackend::ZeroUnitBackend(const QString &equipmentCode, quint8 equipmentType,
                                 const QByteArray &siteNum, quint8 equipmentNum)
    : m_siteNum(siteNum), m_equipmentNum(equipmentNum)
{
    m_values.insert(0x0022, equipmentCode.toLatin1().left(24));
    m_values.insert(0x0003, QByteArray(1, char(equipmentType)));
    m_values.insert(0x0101, siteNum);
}

void ZeroUnitBackend::setValue(quint16 code, const QByteArray &value)
{
    m_values.insert(code, value);
}

QByteArray ZeroUnitBackend::handleFrame(const QByteArray &request)
{
    bool crcOk = false;
    const auto req = UnitFrame::parseWire(request, &crcOk);
    // A frame that does not parse, or whose NPEachFlag is not 0x80, gets no reply and is not
    // counted.
    if (!req || req->NPEachFlag != 0x80)
        return {};
    ++m_framesHandled;
    m_largestRequest = std::max(m_largestRequest, int(req->ObjStr.size() + 17));

    // Starting from a copy keeps the request's other header fields in the reply.
    UnitFrame reply = *req;
    reply.SiteNum = m_siteNum;
    reply.EquipmentNum = m_equipmentNum;
    reply.NPEachFlag = 0x00;
    reply.ObjStr.clear();
    if (!crcOk) {
        reply.ResponseFlag = 0x04;
        return reply.wire();
    }
    if (req->OperateFlag != 0x02 && req->OperateFlag != 0x03) {
        reply.ResponseFlag = 0x02;
        return reply.wire();
    }
    reply.ResponseFlag = 0x00;
    for (const UnitFrame::Object &o : UnitFrame::objects(req->ObjStr)) {
        const quint16 code = o.plainCode();
        QByteArray value;
        if (req->OperateFlag == 0x03) {
            value = o.value;
            // Objects 0180 and 0181 are echoed back but never stored.
            if (code != 0x0180 && code != 0x0181)
                m_values.insert(code, value);
        } else {
            // Example: a stored 4-byte value asked as 2 bytes answers its first 2 bytes, and a
            // 1-byte value asked as 3 bytes gets two zero bytes appended.
            value = m_values.value(code).left(o.value.size());
            value.append(QByteArray(o.value.size() - value.size(), '\0'));
        }
        reply.ObjStr.append(UnitFrame::object(code, value));
    }
    return reply.wire();
}
