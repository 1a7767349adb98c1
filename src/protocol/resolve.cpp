#include "protocol/resolve.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcResolve, "orvane.protocol.resolve")

namespace {

bool allHex(QStringView s)
{
    for (QChar c : s)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

} // namespace

TCommPackList ResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue)
{
    TCommPackList list;
    const QStringView all(s);
    qsizetype pos = 0;
    while (pos < all.size()) {
        const QStringView lengthDigits = all.mid(pos, 2);
        if (!allHex(lengthDigits)) {
            qCDebug(lcResolve) << "non-hex length byte at" << pos;
            break;
        }
        int L = 0;
        for (QChar c : lengthDigits)
            L = L * 16 + HexDigitValue(c);
        if (L < 3) {
            list.clear();
            break;
        }
        const QStringView object = all.mid(pos, 2 * L);
        if (object.size() < 2 * L || !allHex(object)) {
            qCDebug(lcResolve) << "truncated or non-hex object at" << pos;
            break;
        }
        pos += 2 * L;

        QString code;
        code.reserve(4);
        code += object.mid(4, 2);
        code += object.mid(2, 2);
        const QChar errorKey = code.at(0);
        QString errorHint;
        if (errorKey != QLatin1Char('0')) {
            errorHint = catalogue.GetCommError(QString(errorKey));
            code[0] = QLatin1Char('0');
        }
        const TParameterRecord *record = catalogue.findParam(code);
        if (!record)
            continue;
        QString name = Catalogue::ParamNameForType(record->ParamName, EquipmentType);
        if (name.isEmpty())
            continue; // not shown for this model

        TCommPackInfo item;
        item.SourceContent = object.mid(6).toString();
        try {
            bool ok = false;
            const int type = record->ParamType.trimmed().toInt(&ok, 16);
            if (!ok)
                throw ConversionError(QStringLiteral("'%1' is not a valid data type").arg(record->ParamType));
            item.DestContent = FromAscToNormal(code, item.SourceContent, type, item.AlertLevel, record->ParamUnit,
                                               catalogue);
        } catch (const ConversionError &e) {
            qCDebug(lcResolve) << "conversion failed for" << code << e.what();
            break;
        }
        if (HexDigitValue(errorKey) > 0)
            item.DestContent += QLatin1Char('!');
        item.Value = object.toString();
        item.Len = QString::number(L);
        item.ParamCode = std::move(code);
        item.Name = std::move(name);
        item.ErrorHint = std::move(errorHint);
        list.append(std::move(item));
    }
    return list;
}
