/*
 * Presents the rows of a parameter file beside the booster's current values as a table. m_rows
 * holds every row, m_ticked a tick per row at the same index, and m_visible the indices of m_rows
 * that the changed-only filter lets through. Views address rows through m_visible, while ticks are
 * stored by m_rows index, so they survive a filter change. ticksChanged is emitted after every
 * tick or filter change so that a dialog can refresh its counts.
 */
#include "paramsets/ParameterCompareModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

using parameterset::ComparedRow;

ParameterCompareModel::ParameterCompareModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ParameterCompareModel::setRows(const QList<ComparedRow> &rows)
{
    // New rows reset the model and clear every tick.
    beginResetModel();
    m_rows = rows;
    m_ticked = QList<bool>(rows.size(), false);
    m_visible = parameterset::visibleRows(m_rows, m_changedOnly);
    endResetModel();
    emit ticksChanged();
}

void ParameterCompareModel::setChangedOnly(bool changedOnly)
{
    if (changedOnly == m_changedOnly)
        return;
    // A filter change resets the view but keeps the ticks, including those on rows now hidden.
    beginResetModel();
    m_changedOnly = changedOnly;
    m_visible = parameterset::visibleRows(m_rows, m_changedOnly);
    endResetModel();
    emit ticksChanged();
}

void ParameterCompareModel::tickChanged()
{
    // Every changed, settable row is ticked, hidden or not, and no tick is ever removed here.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).changed && m_rows.at(i).settable)
            m_ticked[i] = true;
    // With no visible rows the signal is skipped, because index(-1, Code) would be invalid.
    if (!m_visible.isEmpty())
        emit dataChanged(index(0, Code), index(int(m_visible.size()) - 1, Code), {Qt::CheckStateRole});
    emit ticksChanged();
}

QList<ComparedRow> ParameterCompareModel::tickedRows() const
{
    // m_visible is in file order; a tick on a row the filter hides is not applied.
    QList<ComparedRow> out;
    // Walking m_visible gives file order and leaves out ticked rows the filter hides.
    for (const int i : m_visible)
        if (m_ticked.at(i))
            out.append(m_rows.at(i));
    return out;
}

int ParameterCompareModel::tickedCount() const
{
    // Only shown ticks are counted, which keeps the count in step with tickedRows.
    int n = 0;
    for (const int i : m_visible)
        n += m_ticked.at(i) ? 1 : 0;
    return n;
}

int ParameterCompareModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

int ParameterCompareModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterCompareModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    // The view row is mapped to its index in m_rows; ticks are read at that index.
    const int i = m_visible.at(index.row());
    const ComparedRow &r = m_rows.at(i);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Code: return r.code;
        case Name: return r.name;
        case ValueNow: return r.now;
        case ValueInFile: return r.inFile;
        case Unit: return r.unit;
        default: return {};
        }
    case Qt::CheckStateRole:
        // Only settable rows get a check box, and only in the code column.
        if (index.column() == Code && r.settable)
            return m_ticked.at(i) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // On a changed row both value columns are tinted, while only the file value is bold.
        if (r.changed && (index.column() == ValueNow || index.column() == ValueInFile))
            return QBrush(QColor(255, 236, 160));
        return {};
    case Qt::FontRole:
        if (r.changed && index.column() == ValueInFile) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (!r.settable)
            return QBrush(QColor(110, 110, 110));
        return {};
    case Qt::ToolTipRole:
        if (!r.settable)
            return QStringLiteral("This parameter cannot be set on the booster.");
        return {};
    default: return {};
    }
}

bool ParameterCompareModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check state of the code column can be written.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != Code)
        return false;
    const int i = m_visible.at(index.row());
    // Non-settable rows refuse the tick, matching the flags below.
    if (!m_rows.at(i).settable)
        return false;
    // Any value other than Qt::Checked clears the tick.
    m_ticked[i] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit ticksChanged();
    return true;
}

Qt::ItemFlags ParameterCompareModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The checkable flag follows the same settable rule that data uses for the check state.
    if (index.column() == Code && m_rows.at(m_visible.at(index.row())).settable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ParameterCompareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Code: return QStringLiteral("Code");
    case Name: return QStringLiteral("Name");
    case ValueNow: return QStringLiteral("Value Now");
    case ValueInFile: return QStringLiteral("Value in File");
    case Unit: return QStringLiteral("Unit");
    default: return {};
    }
}
