/*
 * Composes a frame as hex text. Every field is validated before the shared serial counter is
 * touched. An acknowledgement reuses the report's serial number with fixed flags; any other
 * command takes a new serial. The body is upper-cased, and its CRC is appended low byte first
 * between two 7E flags.
 */
#include "framecomposition.h"

#include "crc16.h"
#include "handpackcounter.h"
#include "hex.h"

namespace {

bool isHexOf(const QString &text, qsizetype digits)
{
    return text.size() == digits && HexToBytes(text).has_value();
}

} // namespace

QString CombinationDataPackage(const FrameLinkFields &link, const QString &OperateFlag,
                               const QString &BodyDictate, HandPackCounter &HandPackFlagNumber)
{
    const bool acknowledgement = OperateFlag == QLatin1String("01");
    // All checks come before next(), so rejected input never uses up a serial number.
    if (!isHexOf(link.CommTypeFlag, 2) || !isHexOf(link.CommChildTypeFlag, 2)
        || !isHexOf(link.OperateSiteNumber, 8) || !isHexOf(link.OperateEquipmentNumber, 2)
        || !isHexOf(OperateFlag, 2))
        return {};
    if (acknowledgement ? !isHexOf(BodyDictate, 4) : !HexToBytes(BodyDictate))
        return {};

    QString body = link.CommTypeFlag + link.CommChildTypeFlag + link.OperateSiteNumber
                   + link.OperateEquipmentNumber;
    if (acknowledgement) {
        // After the echoed serial: NP flag 00, application flag 01, command 01, response 00.
        body += BodyDictate + QLatin1String("00010100");
    } else {
        const qint32 serial = HandPackFlagNumber.next();
        // Serial 0x0123 is written low byte first as "2301", followed by NP flag 80, application
        // flag 01, the command and response flag FF.
        body += ByteToHex(quint8(serial & 0xFF)) + ByteToHex(quint8((serial >> 8) & 0xFF))
                + QLatin1String("8001") + OperateFlag + QLatin1String("FF") + BodyDictate;
    }
    // Upper-casing makes lower-case input give the same text and CRC.
    body = body.toUpper();
    const quint16 crc = *Crc16OfHex(body);
    return QLatin1String("7E") + body + ByteToHex(quint8(crc & 0xFF)) + ByteToHex(quint8(crc >> 8))
           + QLatin1String("7E");
}
