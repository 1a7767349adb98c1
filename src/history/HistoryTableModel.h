#pragma once

#include "protocol/historyreply.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

// One history list: rows of booster name, band, parameter name, value and time, held as
// indices into a pool of distinct texts (historyreply::RowTable), so that a month of
// readings stays small. A sort reorders an index list, never the rows; an export reads a
// shared copy of the rows and the order.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Row = historyreply::Row;
    using Order = std::vector<qsizetype>;

    explicit HistoryTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(QList<Row> &&rows);
    // Lets fill append rows to the table (a reply parser), then shows them.
    void appendWith(const std::function<void(historyreply::RowTable &)> &fill);
    void clear();
    // Rows by the column's texts (see textsort), way +1 ascending or -1 descending.
    void sortByText(int column, int way);

    // The text of the cell shown at row i, column c.
    const QString &text(int i, int column) const { return m_table.cell(source(i), column); }
    // The row shown at position i, and every row in the shown order (copies, for callers
    // that want plain rows).
    Row row(int i) const { return m_table.row(source(i)); }
    QList<Row> rows() const;
    // The rows as stored and the shown order (null while unsorted): shared, not copied.
    const historyreply::RowTable &table() const { return m_table; }
    std::shared_ptr<const Order> order() const { return m_order; }
    // The text of a cell: column 0 the caption, then the four sub-items.
    static const QString &cell(const Row &row, int column);

    static QStringList headers();

private:
    qsizetype source(int i) const { return m_order ? (*m_order)[size_t(i)] : qsizetype(i); }
    void publish();

    historyreply::RowTable m_table; // as they arrived
    qsizetype m_shown = 0;          // rows of m_table the views know of
    std::shared_ptr<Order> m_order; // shown position -> row of m_table; null while unsorted
};
