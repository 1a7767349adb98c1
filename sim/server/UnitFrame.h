#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// One device frame as the server composes and reads it, at byte level. The wire form
// is escaped (protocol/deviceframe.h); everything here is un-escaped.
class UnitFrame
{
public:
    quint8 AgreementType = 0x01;
    quint8 ChildType = 0x01;
    QByteArray SiteNum = QByteArray::fromHex("78563412"); // wire order
    quint8 EquipmentNum = 0xFF;
    quint16 SerialId = 0;
    quint8 NPEachFlag = 0x80;
    quint8 ApplyFlag = 0x01;
    quint8 OperateFlag = 0x02;
    quint8 ResponseFlag = 0xFF;
    QByteArray ObjStr;

    // 7E, header, objects, CRC low/high, 7E.
    QByteArray compose() const;
    // compose(), escaped for the wire.
    QByteArray wire() const;

    // Reads an un-escaped frame. Nothing when it is shorter than 17 bytes or lacks
    // its flags; crcOk tells whether the check code matched.
    static std::optional<UnitFrame> parse(QByteArrayView frame, bool *crcOk = nullptr);
    // Un-escapes wire bytes and reads them.
    static std::optional<UnitFrame> parseWire(QByteArrayView wire, bool *crcOk = nullptr);

    // One data object: code as written (error nibble included) and value bytes.
    struct Object
    {
        quint16 code = 0;
        QByteArray value;
        quint16 plainCode() const { return code & 0x0FFF; }
        int errorKey() const { return code >> 12; }
    };
    // Walks data objects; stops at a length byte below 3 or a truncated object.
    static QList<Object> objects(QByteArrayView objStr);
    static QByteArray object(quint16 code, QByteArrayView value);

    // The acknowledgement of a report frame, as the client composes it: same head
    // and serial, NP flag 00, command 01, response 00, no object.
    static UnitFrame acknowledge(const UnitFrame &report);

    bool isReport() const { return OperateFlag == 0x01; }
};
