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
    return cell(row(index.row()), index.column());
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
    const qsizetype added = rows.size();
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        m_rows.append(std::move(rows));
    // Rows added after a sort go to the end, as they come.
    if (!m_order.empty())
        for (qsizetype i = m_rows.size() - added; i < m_rows.size(); ++i)
            m_order.push_back(i);
    endInsertRows();
}

void HistoryTableModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_order.clear();
    endResetModel();
}

QList<HistoryTableModel::Row> HistoryTableModel::rows() const
{
    if (m_order.empty())
        return m_rows;
    QList<Row> out;
    out.reserve(m_rows.size());
    for (const qsizetype i : m_order)
        out.append(m_rows.at(i));
    return out;
}

void HistoryTableModel::sortByText(int column, int way)
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows are read in the order they arrived (memory order); ties keep the shown order.
    m_order = textsort::order(
        m_rows.size(), [&](qsizetype i) -> const QString & { return cell(m_rows.at(i), column); }, way, m_order);
    // Selections and the current row refer to rows by position; a sort starts them afresh.
    changePersistentIndexList(persistentIndexList(), QModelIndexList(persistentIndexList().size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
