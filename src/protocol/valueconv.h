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

// A parameter's scaling (its ParamUnit) worked out ahead, so that decoding many values
// reads the divisor once. A broken scale keeps its error until a value needs it.
struct ValueScale
{
    bool scaled = false;   // ParamUnit above 0x60, or not readable as hex
    double divisor = 1;
    quint8 decimals = 0;   // GetDecimalPlaces of the divisor text
    qint8 tenPower = -1;   // divisor is exactly 10^tenPower; -1 otherwise
    QString divisorError;  // unit not hex, divisor unknown, not a number or zero
    QString decimalsError; // divisor text whose decimal places cannot be read
};

// Never throws; FromAscToNormal's scaling step raises the kept errors.
ValueScale ScaleOf(const QString &Proportional, const Catalogue &catalogue);

// A decoded value before it becomes a QString: a short text that had to be written
// stays in `chars`, so that the caller can place it where it likes (the resolver packs
// it with the object's own text); everything else is `text` (often static or shared).
struct DecodedValue
{
    QString text;
    char16_t chars[64];
    qsizetype size = -1; // characters used in chars; -1 when the value is `text`

    bool inChars() const { return size >= 0; }
    QStringView view() const { return inChars() ? QStringView(chars, size) : QStringView(text); }
    QString toString() const { return inChars() ? QString(reinterpret_cast<const QChar *>(chars), size) : text; }
};

// FromAscToNormal with the scale worked out ahead: same texts, levels and errors.
void DecodeValue(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                 const ValueScale &scale, const Catalogue &catalogue, DecodedValue &out);
QString DecodeValue(const QString &Code, const QString &ParamSetValue, int DataType, quint8 &AlertLevel,
                    const ValueScale &scale, const Catalogue &catalogue);

// Display text -> wire value as hex text; Len is the number of value bytes (catalogue
// Len - 3). Types without an encoding give "". A number that does not fit its integer
// type after scaling throws ConversionError naming the range (nothing is cut to fit).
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

// n as decimal text; -128 to 255 come from static storage and allocate nothing.
QString DecimalText(qint64 n);

// Strict number readers shared by the conversions and the range hints; blanks around
// the number are allowed. Throw ConversionError.
double textToFloat(QStringView text);
qint64 textToInt(QStringView text);
