#pragma once

#include <QString>

#include <array>

// One device frame taken apart (ResolveOnePackRecord). Byte numbers are of the
// un-escaped frame of n bytes; text fields are upper-case hex as received.
struct TOnePackRecord
{
    QString StartFlag;     // byte 0; "" when the text does not begin with "7E"
    QString AgreementType; // byte 1, AP protocol type
    QString ChildType;     // byte 2, bearer protocol type
    QString NetDataStr;    // bytes 3 .. n-4
    QString SiteNum;       // bytes 6,5,4,3 without leading zeros; "0" when zero
    quint8 EquipmentNum = 0; // byte 7
    qint32 SerialId = 0;     // byte 9 * 256 + byte 8
    QString NPEachFlag;    // byte 10
    QString ApplyFlag;     // byte 11
    QString MapDataStr;    // bytes 12 .. n-4
    QString OperateFlag;   // byte 12, the command
    QString AttributeName; // the command's display name, "" when unknown
    QString ResponseFlag;  // byte 13
    QString ObjStr;        // bytes 14 .. n-4, the data objects
    QString CrcCheckHex;   // CRC computed over bytes 1 .. n-4, high byte first
    std::array<quint8, 2> CheckCode{}; // received CRC: [0] byte n-3 (low), [1] byte n-2 (high)
    QString EndFlag;       // byte n-1
};
