#pragma once

#include "protocol/historyreply.h"

#include <QAbstractTableModel>
#include <QList>

#include <vector>

// One history list: rows of booster name, band, parameter name, value and time, kept in
// a plain list so that hundreds of thousands of rows stay cheap to add, show and sort
// (a sort reorders an index list, never the rows themselves).
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Row = historyreply::Row;

    explicit HistoryTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(QList<Row> &&rows);
    void clear();
    // Rows by the column's texts (see textsort), way +1 ascending or -1 descending.
    void sortByText(int column, int way);

    // The row shown at position i, and every row in the shown order.
    const Row &row(int i) const { return m_rows.at(m_order.empty() ? i : m_order[size_t(i)]); }
    QList<Row> rows() const;
    // The text of a cell: column 0 the caption, then the four sub-items.
    static const QString &cell(const Row &row, int column);

    static QStringList headers();

private:
    QList<Row> m_rows;          // as they arrived
    std::vector<qsizetype> m_order; // shown position -> index in m_rows; empty while unsorted
};
