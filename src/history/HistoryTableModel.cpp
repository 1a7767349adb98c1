#include "history/HistoryTableModel.h"

#include "protocol/textsort.h"

HistoryTableModel::HistoryTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QStringList HistoryTableModel::headers()
{
    return {QStringLiteral("Booster Name"), QStringLiteral("Band"), QStringLiteral("Parameter Name"),
            QStringLiteral("Value"), QStringLiteral("Time")};
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

const QString &HistoryTableModel::cell(const Row &row, int column)
{
    switch (column) {
    case 0: return row.booster;
    case 1: return row.band;
    case 2: return row.name;
    case 3: return row.value;
    default: return row.time;
    }
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return cell(m_rows.at(index.row()), index.column());
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    return headers().at(section);
}

void HistoryTableModel::append(QList<Row> &&rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        m_rows.append(std::move(rows));
    endInsertRows();
}

void HistoryTableModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void HistoryTableModel::sortByText(int column, int way)
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<qsizetype> order =
        textsort::order(m_rows.size(), [&](qsizetype i) -> const QString & { return cell(m_rows.at(i), column); }, way);
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const qsizetype i : order)
        sorted.append(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    // Selections and the current row refer to rows by position; a sort starts them afresh.
    changePersistentIndexList(persistentIndexList(), QModelIndexList(persistentIndexList().size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
