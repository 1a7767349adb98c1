/*
 * Builds the data-body view's row order and a parameter's explanation text from the catalogue.
 * ParameterExplanation looks the code up with findParam and, for its type line, calls
 * ParamTypeDisplayName. That reads lstCodeNameParam labels for enumerations (type 0x31) and asks
 * DataTypeName for every other type.
 */
#include "protocol/databody.h"

#include "protocol/catalogue.h"
#include "protocol/valueconv.h"

#include <algorithm>

TCommPackList OrderDataBody(TCommPackList items, DataBodyOrder order)
{
    if (order == DataBodyOrder::ParamCode)
        std::stable_sort(items.begin(), items.end(), [](const TCommPackInfo &a, const TCommPackInfo &b) {
            return a.ParamCode < b.ParamCode;
        });
    return items;
}

QString ParamTypeDisplayName(const QString &ParamType, const QString &ParamCode, const Catalogue &catalogue)
{
    bool ok = false;
    // Blanks around the type are allowed: " 31 " reads as 0x31; non-hex text returns "".
    const int type = ParamType.trimmed().toInt(&ok, 16);
    if (!ok)
        return {};
    if (type != 0x31)
        return DataTypeName(type);
    QString labels;
    for (const QString &entry : catalogue.lstCodeNameParam.value(ParamCode)) {
        const qsizetype hash = entry.indexOf(u'#');
        // Each "KeyNum#label" adds its trimmed label: "0#Off" and "1#On" give "Off On"; an entry
        // without "#" adds only a blank.
        labels += u' ' + (hash < 0 ? QString() : entry.mid(hash + 1)).trimmed();
    }
    return labels.trimmed();
}

QString ParameterExplanation(const QString &ParamCode, const Catalogue &catalogue)
{
    const TParameterRecord *rec = catalogue.findParam(ParamCode);
    // An empty code yields "" even if the catalogue holds an empty key.
    if (ParamCode.isEmpty() || !rec)
        return {};
    const QString gap = QStringLiteral("\n\n");
    // Set reads Yes only for CanSet exactly "01"; SetTypes is not consulted here.
    return QStringLiteral("Code String: ") + ParamCode + gap
           + QStringLiteral("Type(") + rec->ParamType + QStringLiteral("): ")
           + ParamTypeDisplayName(rec->ParamType, ParamCode, catalogue) + gap
           + QStringLiteral("Unit(") + rec->ParamUnit + QStringLiteral("): ") + catalogue.GetUnit(rec->ParamUnit) + gap
           + QStringLiteral("Set(") + rec->CanSet + QStringLiteral("): ")
           + (rec->CanSet == QLatin1String("01") ? QStringLiteral("Yes") : QStringLiteral("No")) + gap
           + QStringLiteral("Name: ") + rec->ParamName;
}
