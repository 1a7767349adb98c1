/*
 * Keeps a table of booster rows, either all of them or only those flagged as differing, and
 * updates an attached view in place instead of resetting it. setRows and setDifferencesOnly both
 * pass through filtered() into showRows. showRows compares the rows shown now with the target by
 * code: it removes the runs that went, inserts the runs that came, and emits dataChanged for kept
 * rows whose contents changed. It falls back to a full reset only when kept rows would reorder or
 * codes repeat. m_rows holds every row, m_shown what rowCount and data read.
 */
#include "paramsets/BoosterCompareModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>

using parameterset::BoosterRow;

BoosterCompareModel::BoosterCompareModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Without the filter every row is returned; with it, only rows with differs set, still in m_rows
// order.
QList<BoosterRow> BoosterCompareModel::filtered() const
{
    if (!m_differencesOnly)
        return m_rows;
    QList<BoosterRow> out;
    for (const BoosterRow &r : m_rows)
        if (r.differs)
            out.append(r);
    return out;
}

void BoosterCompareModel::showRows(const QList<BoosterRow> &target)
{
    // A repeated code overwrites its earlier entry, so at.size() then falls below target.size()
    // and the in-place path is refused.
    QHash<QString, int> at;   // code -> row in target
    at.reserve(target.size());
    for (int i = 0; i < target.size(); ++i)
        at.insert(target.at(i).code, i);
    QSet<QString> shownCodes;
    for (const BoosterRow &r : std::as_const(m_shown))
        shownCodes.insert(r.code);
    // Rows that stay must keep their order, and codes must name one row each; else
    // there is no sound way to move rows in place.
    bool inPlace = at.size() == target.size() && shownCodes.size() == m_shown.size();
    // Kept rows must map to strictly rising target positions; rows absent from target are skipped
    // because they are removed next. Example: shown A,B,C and target B,D,C gives B→0, C→2, so the
    // update stays in place; target C,B gives B→1 then C→0, so the model resets.
    for (int i = 0, last = -1; inPlace && i < m_shown.size(); ++i) {
        const int to = at.value(m_shown.at(i).code, -1);
        if (to < 0)
            continue;
        inPlace = to > last;
        last = to;
    }
    // The reset path also covers duplicates in either list; the view loses its selection only
    // here.
    if (!inPlace) {
        beginResetModel();
        m_shown = target;
        endResetModel();
        return;
    }
    // Rows that went, in runs from the back.
    for (int i = int(m_shown.size()) - 1; i >= 0;) {
        // Walking from the back keeps the indices of rows not yet visited valid while runs are
        // removed.
        if (at.contains(m_shown.at(i).code)) {
            --i;
            continue;
        }
        // The run grows backwards while the row before it is gone too, so one begin/endRemoveRows
        // covers it. Example: shown A,X,Y,B with X and Y gone starts at i=2, first becomes 1, rows
        // 1..2 go and i moves to 0.
        int first = i;
        while (first > 0 && !at.contains(m_shown.at(first - 1).code))
            --first;
        beginRemoveRows({}, first, i);
        m_shown.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // Now the rows shown are a subsequence of target: insert the new runs, change the rest.
    for (int i = 0; i < target.size();) {
        // After removal m_shown is a subsequence of target, so a matching code at position i is a
        // kept row; it is only signalled when BoosterRow's == reports a change.
        if (i < m_shown.size() && m_shown.at(i).code == target.at(i).code) {
            if (!(m_shown.at(i) == target.at(i))) {
                m_shown[i] = target.at(i);
                emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
            }
            ++i;
            continue;
        }
        // Target row i is new, and the run grows while following target codes were not shown
        // before. Example: shown B,C and target B,D,E,C: at i=1 the run covers D and E, stops at
        // C, rows 1..2 are inserted, and i=3 then matches C.
        int last = i;
        while (last + 1 < target.size() && !shownCodes.contains(target.at(last + 1).code))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            m_shown.insert(k, target.at(k));
        endInsertRows();
        i = last + 1;
    }
}

void BoosterCompareModel::setRows(const QList<BoosterRow> &rows)
{
    // Replaces every row, then reapplies the current filter through the in-place update.
    m_rows = rows;
    showRows(filtered());
}

void BoosterCompareModel::setHeadings(const QString &first, const QString &second)
{
    m_first = first;
    m_second = second;
    // Only the two value columns carry changeable headings; the others are fixed strings.
    emit headerDataChanged(Qt::Horizontal, First, Second);
}

void BoosterCompareModel::setDifferencesOnly(bool on)
{
    // An unchanged setting returns early, so the view is not touched.
    if (on == m_differencesOnly)
        return;
    m_differencesOnly = on;
    showRows(filtered());
}

QList<BoosterRow> BoosterCompareModel::shownRows() const
{
    return m_shown;
}

// Counts over all rows, not just the shown ones, so the result does not depend on the filter.
int BoosterCompareModel::differences() const
{
    int n = 0;
    for (const BoosterRow &r : m_rows)
        n += r.differs;
    return n;
}

int BoosterCompareModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int BoosterCompareModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BoosterCompareModel::data(const QModelIndex &index, int role) const
{
    // A row past m_shown gives an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const BoosterRow &r = m_shown.at(index.row());
    // Only the two reading columns get the tint and the bold font on a differing row.
    const bool value = index.column() == First || index.column() == Second;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Code: return r.code;
        case Name: return r.name;
        case First: return r.first;
        case Second: return r.second;
        case Unit: return r.unit;
        default: return {};
        }
    case Qt::BackgroundRole:
        if (r.differs && value)
            return QBrush(QColor(255, 214, 204));
        return {};
    case Qt::FontRole:
        if (r.differs && value) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant BoosterCompareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Code: return QStringLiteral("Code");
    case Name: return QStringLiteral("Name");
    case First: return m_first;
    case Second: return m_second;
    case Unit: return QStringLiteral("Unit");
    default: return {};
    }
}
