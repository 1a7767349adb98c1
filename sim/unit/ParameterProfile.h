#pragma once

#include <QByteArray>
#include <QString>

struct TParameterRecord;

// Where a simulated unit starts one parameter and how that reading wanders: plausible
// values per kind of parameter (attenuations, signal levels, switches, alarms,
// versions, network settings), picked from the parameter's code, data type and its
// name for the model. Values differ a little between units (hash of the ID code).
class ParameterProfile
{
public:
    enum class Form { Raw, Text, Number };

    // Facts about the unit that some parameters report.
    struct Identity
    {
        int equipmentType = 1;
        QString idCode;
        quint32 siteNumber = 0;
        quint8 subDevice = 0;
    };

    static ParameterProfile forParameter(const QString &code, const TParameterRecord &record, const QString &name,
                                         const Identity &identity);

    Form form = Form::Raw;
    QByteArray raw;      // Form::Raw: value bytes (zero-filled or cut to the length)
    QString text;        // Form::Text: display text for the catalogue's encoder
    double number = 0;   // Form::Number: value in display units (before any scale)
    bool drifts = false; // a measured level that moves on every tick
    double low = 0;      // drift bounds and step, display units
    double high = 0;
    double step = 1;

    // The data types carried as plain little-endian integers.
    static bool isIntegerType(int dataType);
};
