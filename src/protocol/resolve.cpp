#include "protocol/resolve.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcResolve, "orvane.protocol.resolve")

namespace {

// Object lengths as text, shared rather than formatted per item.
const QString &lengthText(int L)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return texts[size_t(L & 0xFF)];
}

// The catalogue's data type, two hex digits (blanks around allowed); -1 when not hex.
int dataType(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return -1;
    int v = 0;
    for (QChar c : t) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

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

        // Code digits: high byte first, the error nibble cleared. Looked up without a
        // copy; the item then shares the catalogue's own key text.
        char16_t digits[4] = {object.at(4).unicode(), object.at(5).unicode(), object.at(2).unicode(),
                              object.at(3).unicode()};
        const QChar errorKey(digits[0]);
        digits[0] = u'0';
        const QString code = QString::fromRawData(reinterpret_cast<const QChar *>(digits), 4);
        const auto found = catalogue.lstParamProperty.constFind(code);
        if (found == catalogue.lstParamProperty.constEnd())
            continue;
        const TParameterRecord *record = &found.value();
        QString name = Catalogue::ParamNameForType(record->ParamName, EquipmentType);
        if (name.isEmpty())
            continue; // not shown for this model
        const QString &paramCode = found.key();

        TCommPackInfo item;
        item.SourceContent = object.mid(6).toString();
        if (errorKey != QLatin1Char('0'))
            item.ErrorHint = catalogue.GetCommError(QString(errorKey));
        try {
            const int type = dataType(record->ParamType);
            if (type < 0)
                throw ConversionError(QStringLiteral("'%1' is not a valid data type").arg(record->ParamType));
            item.DestContent = FromAscToNormal(paramCode, item.SourceContent, type, item.AlertLevel, record->ParamUnit,
                                               catalogue);
        } catch (const ConversionError &e) {
            qCDebug(lcResolve) << "conversion failed for" << paramCode << e.what();
            break;
        }
        if (HexDigitValue(errorKey) > 0)
            item.DestContent += QLatin1Char('!');
        item.Value = object.toString();
        item.Len = lengthText(L);
        item.ParamCode = paramCode;
        item.Name = std::move(name);
        list.append(std::move(item));
    }
    return list;
}
