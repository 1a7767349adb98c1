#pragma once

#include "protocol/catalogue.h"

#include <QString>
#include <QStringList>

// Small catalogues and data bodies for the history tests.
namespace historytest {

// One data object as hex text: length, code low byte first, value.
inline QString obj(const QString &code, const QString &valueHex)
{
    const int len = 3 + int(valueHex.size() / 2);
    return QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper() + code.mid(2, 2) + code.left(2) + valueHex;
}

// A record of a history reply.
inline QString record(const QString &body, const QString &booster, const QString &time, const QString &type = "01")
{
    return body + "#@" + type + "#@" + booster + "#@" + time;
}

// Parameters named for model 01: code, data type, unit, name.
inline Catalogue smallCatalogue()
{
    Catalogue c;
    const QList<QStringList> rows{
        {"0354", "03", "00", "LTE_A Uplink Over Power"},
        {"0350", "03", "00", "LTE_A Downlink Over Power"},
        {"0374", "03", "00", "Cellular Uplink Over Power"},
        {"0470", "12", "01", "LTE_A Uplink Attenuation"},
        {"0471", "12", "01", "LTE_A Downlink Attenuation"},
        {"0544", "12", "01", "LTE_A Uplink Gain"},
        {"0541", "11", "02", "LTE_A Uplink Output Power"},
        {"054A", "09", "00", "LTE_A Uplink Status"},
        {"0410", "01", "00", "LTE_A Uplink Band On/Off"},
        {"0308", "03", "00", "Alarm"},
        {"0210", "12", "01", "PS700 Uplink Gain"},
        {"0170", "12", "00", "Booster Temperature"},
    };
    for (const QStringList &r : rows) {
        TParameterRecord rec;
        rec.Flag = "01";
        rec.ParamType = r.at(1);
        rec.ParamUnit = r.at(2);
        rec.CanSet = "00";
        rec.Len = "04";
        rec.ParamName = "01*x:" + r.at(3) + ";&";
        c.lstParamProperty.insert(r.at(0), rec);
    }
    return c;
}

} // namespace historytest
