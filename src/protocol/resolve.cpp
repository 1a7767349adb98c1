#include "protocol/resolve.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hexdigits.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>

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

// Several texts in one allocation. Each text handed out is a QString over its own part
// of the block, zero-terminated right after its last character, and holds one reference
// to the block. A Qt 6 string may begin anywhere inside its block (as after
// remove(0, n)), and any write to a shared block detaches it first, so the texts stay
// independent values. References are counted without atomic operations while the block
// is still private to this thread (before the texts leave ResolveCommPack).
class TextBlock
{
public:
    explicit TextBlock(qsizetype size)
    {
        auto [header, data] = QTypedArrayData<char16_t>::allocate(size + 1);
        Q_CHECK_PTR(data);
        m_header = header;
        m_data = data;
        m_size = size;
        m_data[size] = u'\0';
    }
    ~TextBlock()
    {
        if (m_taken == 0)
            QTypedArrayData<char16_t>::deallocate(m_header);
    }
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;

    char16_t *data() { return m_data; }

    // The text of n characters at from; data()[from + n] must be zero by then.
    QString take(qsizetype from, qsizetype n)
    {
        Q_ASSERT(from >= 0 && from + n <= m_size && m_data[from + n] == u'\0');
        if (m_taken++ > 0)
            m_header->ref_.storeRelaxed(m_header->ref_.loadRelaxed() + 1);
        return QString(QString::DataPointer(m_header, m_data + from, n));
    }

private:
    QTypedArrayData<char16_t> *m_header = nullptr;
    char16_t *m_data = nullptr;
    qsizetype m_size = 0;
    int m_taken = 0;
};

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
    list.reserve(qMin<qsizetype>(objectCount(p, n), 1024)); // a reply holds a few hundred at most

    qsizetype pos = 0;
    while (pos < n) {
        const int L = lengthByte(p + pos, n - pos);
        if (L < 0) {
            qCDebug(lcResolve) << "non-hex length byte at" << pos;
            break;
        }
        if (L < 3) {
            list.clear();
            break;
        }
        if (n - pos < 2 * L || !allHex(p + pos + 2, 2 * L - 2)) {
            qCDebug(lcResolve) << "truncated or non-hex object at" << pos;
            break;
        }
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
        // The value digits are read in place; a text that still points into them
        // (the raw value of an unconverted type) is re-pointed below.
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

        // Value, SourceContent and a written DestContent share one block: the object's
        // digits, a zero, the display text (with its "!"), a zero.
        const qsizetype objectSize = object.size();
        const qsizetype shownSize = shown.inChars() ? shown.size + (deviceError ? 1 : 0) : -1;
        TextBlock block(objectSize + (shownSize >= 0 ? 1 + shownSize : 0));
        char16_t *b = block.data();
        std::copy_n(object.utf16(), objectSize, b);
        if (shownSize >= 0) {
            b[objectSize] = u'\0';
            std::copy_n(shown.chars, shown.size, b + objectSize + 1);
            if (deviceError)
                b[objectSize + 1 + shown.size] = u'!';
        }

        TCommPackInfo &item = list.emplace_back();
        item.Value = block.take(0, objectSize);
        item.Len = DecimalText(L);
        item.ParamCode = param->ParamCode;
        item.Name = param->Name;
        item.SourceContent = block.take(6, objectSize - 6);
        item.AlertLevel = alertLevel;
        if (shownSize >= 0) {
            item.DestContent = block.take(objectSize + 1, shownSize);
        } else {
            const std::less_equal<const QChar *> atMost;
            const QString &t = shown.text;
            if (t.constData() == digits.constData() && t.size() == digits.size())
                item.DestContent = item.SourceContent;
            else if (atMost(digits.constBegin(), t.constBegin()) && atMost(t.constEnd(), digits.constEnd()))
                item.DestContent = QString(t.constData(), t.size());
            else
                item.DestContent = std::move(shown.text);
            if (deviceError)
                item.DestContent += QLatin1Char('!');
        }
        if (deviceError)
            item.ErrorHint = catalogue.GetCommError(QString(errorKey));
    }
    return list;
}
