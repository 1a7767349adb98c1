#include "protocol/resolve.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hexdigits.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>

#include <QVarLengthArray>

#include <algorithm>
#include <functional>

Q_LOGGING_CATEGORY(lcResolve, "orvane.protocol.resolve")

namespace {

bool allHex(const char16_t *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (hexdigits::value(p[i]) < 0)
            return false;
    return true;
}

// The length byte at p: two digits, or one when the text ends there; -1 when not hex.
int lengthByte(const char16_t *p, qsizetype available)
{
    const int high = hexdigits::value(p[0]);
    if (high < 0 || available < 2)
        return high;
    const int low = hexdigits::value(p[1]);
    return low < 0 ? -1 : high * 16 + low;
}

// Objects the walk can meet at most, to size the list once.
qsizetype objectCount(const char16_t *p, qsizetype n)
{
    qsizetype count = 0;
    for (qsizetype pos = 0; pos < n;) {
        const int L = lengthByte(p + pos, n - pos);
        if (L < 3)
            break;
        ++count;
        pos += 2 * L;
    }
    return count;
}

} // namespace

TCommPackList ResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue)
{
    TCommPackList list;
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    if (n == 0)
        return list;
    // Names, types and scales come from the model's snapshot: one lookup per object.
    const std::shared_ptr<const TModelParams> params = catalogue.modelParams(EquipmentType);
    const qsizetype objects = qMin<qsizetype>(objectCount(p, n), 1024); // a reply holds a few hundred at most
    list.reserve(objects);

    // The reply's one text: the objects as they came, then every display text that had
    // to be written. Items keep offsets into it while it grows and views once it is done.
    QString text;
    text.reserve(n + 12 * objects);
    text.append(s);
    struct Place
    {
        qsizetype from = 0;
        qsizetype size = -1; // -1: the item's DestContent is a text of its own
    };
    struct Object
    {
        qsizetype at;   // offset of the object's digits
        qsizetype size; // its digits
        Place dest;
    };
    QVarLengthArray<Object, 128> places;

    qsizetype pos = 0;
    while (pos < n) {
        const int L = lengthByte(p + pos, n - pos);
        if (L < 0) {
            qCDebug(lcResolve) << "non-hex length byte at" << pos;
            break;
        }
        if (L < 3) {
            list.clear();
            places.clear();
            break;
        }
        if (n - pos < 2 * L || !allHex(p + pos + 2, 2 * L - 2)) {
            qCDebug(lcResolve) << "truncated or non-hex object at" << pos;
            break;
        }
        const qsizetype at = pos;
        const QStringView object(p + pos, 2 * L);
        pos += 2 * L;

        // Code digits: high byte first, the error nibble cleared.
        const char16_t code[4] = {u'0', object.at(5).unicode(), object.at(2).unicode(), object.at(3).unicode()};
        const TModelParam *param = params->find(QStringView(code, 4));
        if (!param)
            continue; // unknown, or not shown for this model
        const QChar errorKey = object.at(4);

        if (param->DataType < 0) {
            qCDebug(lcResolve) << "conversion failed for" << param->ParamCode << "not a valid data type";
            break;
        }
        // The value digits are read in place.
        const QString digits = QString::fromRawData(object.data() + 6, object.size() - 6);
        DecodedValue shown;
        quint8 alertLevel = 0;
        try {
            DecodeValue(param->ParamCode, digits, param->DataType, alertLevel, param->Scale, catalogue, shown);
        } catch (const ConversionError &e) {
            qCDebug(lcResolve) << "conversion failed for" << param->ParamCode << e.what();
            break;
        }
        const bool deviceError = errorKey != QLatin1Char('0');

        TCommPackInfo &item = list.emplace_back();
        item.Len = DecimalText(L);
        item.ParamCode = param->ParamCode;
        item.Name = param->Name;
        item.AlertLevel = alertLevel;
        Place dest;
        const QStringView t = shown.view();
        const std::less_equal<const QChar *> atMost;
        if (shown.inChars() || deviceError) {
            dest.from = text.size();
            text.append(reinterpret_cast<const QChar *>(t.data()), t.size());
            if (deviceError)
                text.append(QLatin1Char('!'));
            dest.size = text.size() - dest.from;
        } else if (!t.isEmpty() && atMost(digits.constBegin(), t.data()) && atMost(t.data() + t.size(), digits.constEnd())) {
            // The raw value, or a part of it: the same characters of the reply's text.
            dest.from = at + 6 + (t.data() - digits.constBegin());
            dest.size = t.size();
        } else {
            item.DestContent = std::move(shown.text); // static, or made for this value
        }
        places.append({at, 2 * qsizetype(L), dest});
        if (deviceError)
            item.ErrorHint = catalogue.GetCommError(QString(errorKey));
    }

    // The text is complete: hand each item its share of it.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Object &o = places[i];
        list[i].bindReply(text, o.at, o.size, o.dest.from, o.dest.size);
    }
    return list;
}
