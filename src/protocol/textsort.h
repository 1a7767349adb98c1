#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <numeric>
#include <vector>

// Sorting the history lists by a column: texts compared code unit by code unit with the
// letters a to z taken as A to Z (no numeric or date order), and the direction rule of
// the column clicks.
namespace textsort {

// <0, 0, >0 as a before, equal to, after b.
int compareText(QStringView a, QStringView b);

// The direction after a column click: -1 when it was +1, otherwise +1. So the first click
// sorts ascending and each further click, on any column, flips the direction.
inline int nextSortWay(int sortWay) { return sortWay == 1 ? -1 : 1; }

// A text folded as compareText sees it, packed into 24 bytes that compare as unsigned
// numbers in the same order as the texts: one byte per code unit below 256, zero after
// the end. `exact` when the bytes are the whole text; otherwise equal keys need
// compareText (a longer text, a code unit 0 or above 255, where the key stops).
struct SortKey
{
    quint64 k[3] = {0, 0, 0};
    bool exact = true;
};
SortKey sortKey(QStringView text);

// The order of n rows by key(i) (a const QString &), way +1 ascending or -1 descending;
// rows with equal keys keep their order: the order of `sequence` (a permutation of the
// rows, for a list already sorted) or else their own. Rows are grouped by their packed keys in a hash
// table of integers, only the distinct keys are sorted (reading texts only for long or
// unusual ones), and a counting sort by rank places the rows.
template <typename Key>
std::vector<qsizetype> order(qsizetype n, Key key, int way, const std::vector<qsizetype> &sequence = {})
{
    struct Distinct
    {
        SortKey key;
        qsizetype row; // the first row with it
    };
    std::vector<Distinct> distinct;
    std::vector<qsizetype> textOfRow(static_cast<size_t>(n));
    size_t capacity = 16;
    while (capacity < size_t(n) * 2)
        capacity *= 2;
    std::vector<qint32> table(capacity, -1);
    const size_t mask = capacity - 1;
    for (qsizetype i = 0; i < n; ++i) {
        const SortKey k = sortKey(key(i));
        if (!k.exact) {
            textOfRow[size_t(i)] = qsizetype(distinct.size());
            distinct.push_back({k, i});
            continue;
        }
        size_t h = size_t(((k.k[0] * 0x9E3779B97F4A7C15ULL) ^ (k.k[1] * 0xC2B2AE3D27D4EB4FULL) ^ k.k[2]) * 0x165667B19E3779F9ULL >> 32) & mask;
        while (table[h] >= 0) {
            const SortKey &o = distinct[size_t(table[h])].key;
            if (o.exact && o.k[0] == k.k[0] && o.k[1] == k.k[1] && o.k[2] == k.k[2])
                break;
            h = (h + 1) & mask;
        }
        if (table[h] < 0) {
            table[h] = qint32(distinct.size());
            distinct.push_back({k, i});
        }
        textOfRow[size_t(i)] = table[h];
    }
    table = {};
    const auto compare = [&](const Distinct &a, const Distinct &b) {
        for (int w = 0; w < 3; ++w)
            if (a.key.k[w] != b.key.k[w])
                return a.key.k[w] < b.key.k[w] ? -1 : 1;
        return a.key.exact && b.key.exact ? 0 : compareText(key(a.row), key(b.row));
    };
    std::vector<qsizetype> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::stable_sort(byText.begin(), byText.end(), [&](qsizetype a, qsizetype b) {
        return compare(distinct[size_t(a)], distinct[size_t(b)]) * way < 0;
    });
    // Texts equal under the comparison (differing only in case) share a rank.
    std::vector<qsizetype> rank(distinct.size());
    qsizetype r = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && compare(distinct[size_t(byText[i - 1])], distinct[size_t(byText[i])]) != 0)
            ++r;
        rank[size_t(byText[i])] = r;
    }
    // Counting sort by rank keeps equal rows in their order.
    std::vector<qsizetype> start(size_t(r) + 2, 0);
    for (qsizetype i = 0; i < n; ++i)
        ++start[size_t(rank[size_t(textOfRow[size_t(i)])]) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<qsizetype> out(static_cast<size_t>(n));
    const bool given = qsizetype(sequence.size()) == n;
    for (qsizetype s = 0; s < n; ++s) {
        const qsizetype i = given ? sequence[size_t(s)] : s;
        out[size_t(start[size_t(rank[size_t(textOfRow[size_t(i)])])]++)] = i;
    }
    return out;
}

} // namespace textsort
