/*
 * Reads a line-state report and applies it to the list of on-line boosters. parse cuts the payload
 * at its first "#" into comma-closed items, each read by parseItem, and a packet limit.
 * applyToOnlineList walks the items in order, marking the first listed entry of a booster reported
 * off line as removed and appending an entry for one newly reported on line, then rebuilds the
 * list once at the end. firstByCode gives the first index of each code in an item list.
 */
#include "protocol/linestate.h"

#include <vector>

namespace linestate {

namespace {

const QString kHexDigits = QStringLiteral("0123456789ABCDEF");

QString twoHex(int v)
{
    return QString(kHexDigits.at((v >> 4) & 0xF)) + kHexDigits.at(v & 0xF);
}

// An on-line list entry's code is the text before its first "#", or the whole entry.
QStringView entryCode(QStringView entry)
{
    const qsizetype hash = entry.indexOf(u'#');
    return hash < 0 ? entry : entry.first(hash);
}

} // namespace

// Example: "A1B2@8A&01" gives code "A1B2", typeNumber 0x8A & 0x7F = 10, type "0A" and flag "01".
bool parseItem(QStringView text, Item &item)
{
    const qsizetype at = text.indexOf(u'@');
    // Rejects a missing "@" and an empty code.
    if (at <= 0)
        return false;
    const qsizetype amp = text.indexOf(u'&', at + 1);
    if (amp < 0)
        return false;
    bool ok = false;
    // toUInt fails on an empty or non-hex type.
    const uint type = text.sliced(at + 1, amp - at - 1).toUInt(&ok, 16);
    if (!ok)
        return false;
    item.code = text.first(at).toString();
    item.typeNumber = int(type & 0x7F);
    item.type = twoHex(item.typeNumber);
    // A flag shorter than two characters is kept as it is.
    item.flag = text.sliced(amp + 1).first(qMin<qsizetype>(2, text.size() - amp - 1)).toString();
    return true;
}

Report parse(const QString &payload)
{
    Report r;
    const qsizetype hash = payload.indexOf(u'#');
    QStringView rest = hash < 0 ? QStringView() : QStringView(payload).first(hash);
    const QStringView limit = hash < 0 ? QStringView(payload) : QStringView(payload).sliced(hash + 1);

    // The comma count bounds the number of items.
    r.items.reserve(rest.count(u','));
    for (qsizetype comma = rest.indexOf(u','); comma >= 0; comma = rest.indexOf(u',')) {
        Item item;
        if (parseItem(rest.first(comma), item))
            r.items.append(std::move(item));
        else
            ++r.dropped;
        rest = rest.sliced(comma + 1).trimmed();
    }

    // A limit that is not decimal leaves limitOk false and packetLimit 0.
    r.packetLimit = limit.trimmed().toInt(&r.limitOk, 10);
    if (!r.limitOk)
        r.packetLimit = 0;
    return r;
}

QHash<QString, qsizetype> firstByCode(const QList<Item> &items)
{
    QHash<QString, qsizetype> first;
    first.reserve(items.size());
    // Back to front: the first item of a code is inserted last and stays.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        first.insert(items.at(i).code, i);
    return first;
}

int applyToOnlineList(QStringList &lstAlertImage, const QList<Item> &items,
                      const QHash<QString, QString> &typeParameters)
{
    // The first entry of each code, as a front-to-back scan would find it.
    QHash<QStringView, qsizetype> first;
    first.reserve(lstAlertImage.size() + items.size());
    for (qsizetype i = lstAlertImage.size() - 1; i >= 0; --i)
        first.insert(entryCode(lstAlertImage.at(i)), i);
    // True only when some code is listed twice; only then must a removal look for another entry of
    // the same code.
    const bool duplicates = first.size() < lstAlertImage.size();
    // Appended entries go to a side list so the views into lstAlertImage stay valid.
    QStringList appended;
    // One flag per entry, original entries first and then appended ones, so removals are only
    // marked and the list is rebuilt once.
    std::vector<bool> removed(size_t(lstAlertImage.size()), false);
    int changes = 0;
    const qsizetype original = lstAlertImage.size();

    auto entryAt = [&](qsizetype i) -> const QString & {
        return i < original ? lstAlertImage.at(i) : appended.at(i - original);
    };

    for (const Item &item : items) {
        const auto found = first.constFind(QStringView(item.code));
        if (found != first.cend()) {
            // A listed booster reported on line is left alone and counts as no change.
            if (item.online())
                continue;
            const qsizetype i = *found;
            removed[size_t(i)] = true;
            ++changes;
            // Only entries that were already listed twice can stand behind it.
            qsizetype next = -1;
            if (duplicates) {
                // The next unremoved entry of the code becomes its first; without one the code is
                // dropped, so a later on-line item can append it again.
                for (qsizetype j = i + 1; j < qsizetype(removed.size()); ++j) {
                    if (!removed[size_t(j)] && entryCode(entryAt(j)) == QStringView(item.code)) {
                        next = j;
                        break;
                    }
                }
            }
            if (next >= 0)
                first[QStringView(item.code)] = next;
            else
                first.remove(QStringView(item.code));
            continue;
        }
        if (!item.online())
            continue;
        const auto params = typeParameters.constFind(item.type);
        // A booster of a type without parameters is not added.
        if (params == typeParameters.cend())
            continue;
        appended.append(item.code + u'#' + *params);
        removed.push_back(false);
        // Appended entries are indexed after the original ones: with 5 original entries the first
        // appended one is index 5.
        first.insert(entryCode(appended.last()), original + appended.size() - 1);
        ++changes;
    }

    // With no change the list is left untouched.
    if (changes == 0)
        return 0;
    QStringList out;
    out.reserve(qsizetype(removed.size()));
    for (qsizetype i = 0; i < qsizetype(removed.size()); ++i)
        if (!removed[size_t(i)])
            out.append(entryAt(i));
    lstAlertImage = std::move(out);
    return changes;
}

} // namespace linestate
