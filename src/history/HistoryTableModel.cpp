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
    return parent.isValid() ? 0 : int(m_shown);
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
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_shown || index.column() >= 5)
        return {};
    return text(index.row(), index.column());
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    return headers().at(section);
}

void HistoryTableModel::append(QList<Row> &&rows)
{
    appendWith([&rows](historyreply::RowTable &table) {
        for (const Row &r : std::as_const(rows))
            table.append(r);
    });
    rows.clear();
}

void HistoryTableModel::appendWith(const std::function<void(historyreply::RowTable &)> &fill)
{
    fill(m_table);
    publish();
}

// Rows the table holds beyond those the views know become visible.
void HistoryTableModel::publish()
{
    const qsizetype total = m_table.size();
    if (total == m_shown)
        return;
    beginInsertRows({}, int(m_shown), int(total) - 1);
    // Rows added after a sort go to the end, as they come. An export may be reading the
    // order: it keeps its copy, the list gets a new one.
    if (m_order) {
        if (m_order.use_count() > 1)
            m_order = std::make_shared<Order>(*m_order);
        for (qsizetype i = m_shown; i < total; ++i)
            m_order->push_back(i);
    }
    m_shown = total;
    endInsertRows();
}

void HistoryTableModel::clear()
{
    if (m_table.isEmpty())
        return;
    beginResetModel();
    m_table.clear();
    m_shown = 0;
    m_order.reset();
    endResetModel();
}

QList<HistoryTableModel::Row> HistoryTableModel::rows() const
{
    QList<Row> out;
    out.reserve(m_shown);
    for (int i = 0; i < m_shown; ++i)
        out.append(row(i));
    return out;
}

void HistoryTableModel::sortByText(int column, int way)
{
    if (m_shown < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows are read in the order they arrived (memory order); ties keep the shown order.
    static const Order none;
    m_order = std::make_shared<Order>(textsort::order(
        m_shown, [&](qsizetype i) -> const QString & { return m_table.cell(i, column); }, way,
        m_order ? *m_order : none));
    // Selections and the current row refer to rows by position; a sort starts them afresh.
    changePersistentIndexList(persistentIndexList(), QModelIndexList(persistentIndexList().size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
