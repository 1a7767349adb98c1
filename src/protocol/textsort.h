#pragma once

#include <QHash>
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

// The order of n rows by key(i) (a const QString &), way +1 ascending or -1 descending;
// rows with equal keys keep their order. Equal texts are ranked once, so the work is a
// hash per row plus a sort of the distinct texts.
template <typename Key>
std::vector<qsizetype> order(qsizetype n, Key key, int way)
{
    QHash<QString, qsizetype> rankOf;
    std::vector<qsizetype> textOfRow(static_cast<size_t>(n));
    std::vector<QString> texts;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &k = key(i);
        auto it = rankOf.constFind(k);
        if (it == rankOf.cend()) {
            it = rankOf.insert(k, qsizetype(texts.size()));
            texts.push_back(k);
        }
        textOfRow[size_t(i)] = *it;
    }
    // Rank of each distinct text in the wanted direction.
    std::vector<qsizetype> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::stable_sort(byText.begin(), byText.end(), [&](qsizetype a, qsizetype b) {
        const int c = compareText(texts[size_t(a)], texts[size_t(b)]) * way;
        return c < 0;
    });
    std::vector<qsizetype> rank(texts.size());
    // Texts equal under the comparison (differing only in case) share a rank.
    qsizetype r = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && compareText(texts[size_t(byText[i - 1])], texts[size_t(byText[i])]) != 0)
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
    for (qsizetype i = 0; i < n; ++i)
        out[size_t(start[size_t(rank[size_t(textOfRow[size_t(i)])])]++)] = i;
    return out;
}

} // namespace textsort
