#pragma once

#include <QString>

class HandPackCounter;

// The header fields a link puts into every frame it composes (hex text).
struct FrameLinkFields
{
    QString CommTypeFlag = QStringLiteral("01");      // AP protocol type
    QString CommChildTypeFlag = QStringLiteral("01"); // bearer protocol type
    QString OperateSiteNumber = QStringLiteral("00000000"); // 8 digits, wire order
    QString OperateEquipmentNumber = QStringLiteral("00");  // 2 digits
};

// Composes a complete un-escaped frame (hex text). OperateFlag "01" acknowledges a
// report: BodyDictate is then the report's serial number as four digits in wire order
// and the counter is not advanced. Any other command takes the next serial number from
// HandPackFlagNumber and carries BodyDictate as its data objects.
// Returns "" (and leaves the counter alone) when a field is not hex text of its width
// or BodyDictate is not whole bytes of hex.
QString CombinationDataPackage(const FrameLinkFields &link, const QString &OperateFlag,
                               const QString &BodyDictate, HandPackCounter &HandPackFlagNumber);
