/*
 * Presents a list of resolved data objects to a table view, one row per object plus a closing
 * count row. setItems and clearItems each replace the whole list inside a model reset, so attached
 * views re-query everything. m_cleared switches between that layout and a single blank row.
 */
#include "tools/DataBodyModel.h"

void DataBodyModel::setItems(TCommPackList items)
{
    beginResetModel();
    m_items = std::move(items);
    m_cleared = false;
    endResetModel();
}

void DataBodyModel::clearItems()
{
    beginResetModel();
    m_items.clear();
    m_cleared = true;
    endResetModel();
}

int DataBodyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Example: three items give four rows, rows 0 to 2 for the items and row 3 for "Count:3".
    // After clearItems one row is left, and cellText gives it empty text.
    return m_cleared ? 1 : int(m_items.size()) + 1;
}

int DataBodyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DataBodyModel::cellText(int row, int column) const
{
    // Any row while cleared, a negative row or one past the count row yields empty text, so a
    // caller such as the grid's double-click handler may pass any row.
    if (m_cleared || row < 0 || row > m_items.size())
        return {};
    if (row == m_items.size())
        return column == MonitorObject ? QStringLiteral("Count:") + QString::number(m_items.size()) : QString();
    const TCommPackInfo &item = m_items[row];
    switch (column) {
    case MonitorObject: return item.Value;
    case Length: return item.Len;
    case Code: return QStringLiteral("0x") + item.ParamCode;
    case ParameterName: return item.Name;
    case Content: return item.DestContent.trimmed();
    default: return {};
    }
}

QVariant DataBodyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cellText(index.row(), index.column());
}

QVariant DataBodyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case MonitorObject: return QStringLiteral("        Monitor Object");
    case Length: return QStringLiteral("Length");
    case Code: return QStringLiteral(" Code");
    case ParameterName: return QStringLiteral("    Parameter Name");
    case Content: return QStringLiteral("      Content");
    default: return QString();
    }
}
