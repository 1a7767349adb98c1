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
    // No early exit: objects are short and nearly always whole.
    int bad = 0;
    for (qsizetype i = 0; i < n; ++i)
        bad |= hexdigits::value(p[i]);
    return bad >= 0;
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

    // The reply's one text: the objects as they came, then every name and display text
    // that had to be written (gathered in tail first). Items are noted with offsets into
    // it and built with views once it is whole, so an item costs no allocation of its
    // own and one shared reference.
    QVarLengthArray<char16_t, 8192> tail;
    auto append = [&tail](QStringView t) { tail.append(t.utf16(), t.size()); };
    using Place = TCommPackInfo::Place;
    QVarLengthArray<Place, 128> found;

    qsizetype pos = 0;
    while (pos < n) {
        const int L = lengthByte(p + pos, n - pos);
        if (L < 0) {
            qCDebug(lcResolve) << "non-hex length byte at" << pos;
            break;
        }
        if (L < 3) {
            found.clear();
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

        const qsizetype nameFrom = n + tail.size();
        append(param->Name);
        qsizetype destFrom = n + tail.size(), destSize = -1;
        const QStringView t = shown.view();
        const std::less_equal<const QChar *> atMost;
        if (!deviceError && !t.isEmpty() && atMost(digits.constBegin(), t.data())
            && atMost(t.data() + t.size(), digits.constEnd())) {
            // The raw value, or a part of it: the same characters of the reply's text.
            destFrom = at + 6 + (t.data() - digits.constBegin());
            destSize = t.size();
        } else if (deviceError || shown.inChars() || !shown.text.isNull()) { // else no text, as the plain walk gives
            append(t);
            if (deviceError)
                tail.append(u'!');
            destSize = n + tail.size() - destFrom;
        }
        // Every field written once: a record cleared first would cost more than the rest.
        found.append(Place{at, 2 * qsizetype(L), nameFrom, param->Name.size(), destFrom, destSize, param,
                           alertLevel, errorKey.unicode()});
    }

    if (found.isEmpty())
        return list;
    // The text is complete: build each item with its share of it.
    list.reserve(found.size());
    SharedReplyText::Block *text = SharedReplyText::make(n + tail.size(), found.size());
    std::copy_n(p, n, text->chars.get());
    std::copy_n(tail.constData(), tail.size(), text->chars.get() + n);
    for (const Place &place : found) {
        const auto *param = static_cast<const TModelParam *>(place.param);
        const QChar errorKey(place.errorKey);
        list.emplace_back(text, place, DecimalText(place.size / 2), param->ParamCode,
                          errorKey == QLatin1Char('0') ? QString() : catalogue.GetCommError(QString(errorKey)));
    }
    return list;
}
