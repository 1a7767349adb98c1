#pragma once

#include "protocol/resolve.h"

#include <QAbstractTableModel>

// The data-body grid: one row per resolved data object (raw object, length, code, name,
// content) and a last row "Count:"; empty, it shows one blank row. Column 0 is the
// hidden first column of the grid.
class DataBodyModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Hidden, MonitorObject, Length, Code, ParameterName, Content, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setItems(TCommPackList items);
    // Back to one blank row.
    void clearItems();
    const TCommPackList &items() const { return m_items; }
    bool isCleared() const { return m_cleared; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a cell as the grid shows it.
    QString cellText(int row, int column) const;

private:
    TCommPackList m_items;
    bool m_cleared = true;
};
