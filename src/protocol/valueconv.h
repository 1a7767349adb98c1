#pragma once

#include <QString>
#include <QStringView>

class Catalogue;

// Conversions between a parameter's value bytes (hex text, wire order) and the text
// shown to the user, one branch per catalogue data type. Decimal texts use ".".
// Conversion failures throw ConversionError (conversionerror.h).

// Wire value -> display text. AlertLevel is set to 0, 1 (alarm/off), 2 (sleeping) or,
// for enumerations (0x31), the value itself. Proportional is the parameter's ParamUnit:
// above 0x60 it names a divisor in the catalogue's ProportionalName table.
QString FromAscToNormal(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                        const QString &Proportional, const Catalogue &catalogue);

// Display text -> wire value as hex text; Len is the number of value bytes (catalogue
// Len - 3). Types without an encoding give "".
QString FromNormalToASC(const QString &Code, const QString &ParamSetValue, int DataType, int Len,
                        const QString &Proportional, const Catalogue &catalogue);

// Hex text of an IEEE-754 single, high byte first, as decimal text with at most p
// decimals (rounded half away from zero, no trailing zeros). "" for an odd digit count;
// a non-hex digit throws ConversionError.
QString HexToFloat(const QString &s, int p);

// The first k (at most 4) bytes of f's memory image as hex text, the last byte first.
QString FloatToHex(float f, int k);

// The text without leading "0" characters; "0" when nothing is left.
QString HexDelLeft0(const QString &HexStr);

// Number of decimals to show for a divisor text ("10" -> 1, "25" -> 2, "0.1" -> 1).
quint8 GetDecimalPlaces(const QString &s);

// The name of a data type as the packet resolver shows it; "" for 0x31 (its names are
// the parameter's value labels) and for unknown types.
QString DataTypeName(int DataType);

// Strict number readers shared by the conversions and the range hints; blanks around
// the number are allowed. Throw ConversionError.
double textToFloat(QStringView text);
qint64 textToInt(QStringView text);
