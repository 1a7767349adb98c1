/*
 * Flat table model over the recycle-bin rows, with columns in the order of the Column enum.
 * setRows replaces everything with a model reset, while removeRow takes out a single row with
 * row-removal notifications, so the view keeps the rest of the table.
 */
#include "equipment/RecycleBinModel.h"

int RecycleBinModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecycleBinModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecycleBinModel::data(const QModelIndex &index, int role) const
{
    // Only the display role is served; a row past the end gives an empty value instead of reaching
    // at().
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const equipmentrecords::RecycleRow &r = m_rows.at(index.row());
    switch (index.column()) {
    case Name: return r.EquipmentName;
    case Code: return r.EquipmentCode;
    case Folder: return r.FolderClassify;
    case Address: return r.InstallAddress;
    case DelTime: return r.DelTime;
    case Type: return r.EquipmentType;
    default: return {};
    }
}

QVariant RecycleBinModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The caption order must match the Column enum; a section outside 0..ColumnCount-1 gives an
    // empty value.
    static const char *const captions[] = {"Booster Name", "Orvane ID Code", "Folder",
                                           "Location Address", "Delete Time", "Booster Type"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

void RecycleBinModel::setRows(QList<equipmentrecords::RecycleRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RecycleBinModel::rowOfCode(const QString &code) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).EquipmentCode == code)
            return r;
    return -1;
}

void RecycleBinModel::removeRow(int r)
{
    // rowOfCode's -1 for an unknown code lands here and changes nothing.
    if (r < 0 || r >= m_rows.size())
        return;
    beginRemoveRows({}, r, r);
    m_rows.removeAt(r);
    endRemoveRows();
}
