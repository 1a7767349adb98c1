#pragma once

#include "protocol/equipmentrecords.h"

#include <QAbstractTableModel>
#include <QList>

// The recycle bin's rows: "Booster Name", then "Orvane ID Code", "Folder",
// "Location Address", "Delete Time" and "Booster Type".
class RecycleBinModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Code, Folder, Address, DelTime, Type, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(QList<equipmentrecords::RecycleRow> rows);
    const equipmentrecords::RecycleRow &row(int r) const { return m_rows.at(r); }
    // The first row of a booster code, -1 when none.
    int rowOfCode(const QString &code) const;
    void removeRow(int r);

private:
    QList<equipmentrecords::RecycleRow> m_rows;
};
