#pragma once

#include <QList>
#include <QString>

class Catalogue;

// One parameter item of a device reply, ready to show.
class TCommPackInfo
{
public:
    QString Value;         // the whole data object as hex text (length, code, value)
    QString Len;           // object length in decimal
    QString ParamCode;     // four hex digits, high byte first, error nibble cleared
    QString Name;          // the parameter's name for the model
    QString SourceContent; // value bytes as hex text, wire order
    QString DestContent;   // value as shown; ends in "!" when the device reported an error
    quint8 AlertLevel = 0; // 0 normal, 1 alarm or off, 2 sleeping; enumerations: the value
    QString ErrorHint;     // name of the device's error code, "" when none
};

Q_DECLARE_TYPEINFO(TCommPackInfo, Q_RELOCATABLE_TYPE);

// Owns its items.
using TCommPackList = QList<TCommPackInfo>;

// Cuts data objects (hex text) apart and resolves them for a model (two hex digits).
// Never fails: a length byte below 3 empties the result; a conversion failure, a
// non-hex digit or a truncated object ends the walk and keeps the items read before.
// Codes unknown to the catalogue or unnamed for the model are left out.
TCommPackList ResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue);
