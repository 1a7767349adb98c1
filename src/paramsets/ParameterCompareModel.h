#pragma once

#include "protocol/parameterset.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of a parameter file beside the booster's values now: a tick per settable
// row (in the code column), changed values marked, and a filter to the changed rows.
class ParameterCompareModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Code, Name, ValueNow, ValueInFile, Unit, ColumnCount };

    explicit ParameterCompareModel(QObject *parent = nullptr);

    void setRows(const QList<parameterset::ComparedRow> &rows);
    void setChangedOnly(bool changedOnly);
    bool changedOnly() const { return m_changedOnly; }

    // Ticks every settable changed row (shown or not).
    void tickChanged();
    // The ticked rows that are shown, in file order: what the user saw and ticked.
    QList<parameterset::ComparedRow> tickedRows() const;
    int tickedCount() const;
    const QList<parameterset::ComparedRow> &rows() const { return m_rows; }
    // The row shown at a view row.
    const parameterset::ComparedRow &rowAt(int viewRow) const { return m_rows.at(m_visible.at(viewRow)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void ticksChanged();

private:
    QList<parameterset::ComparedRow> m_rows;
    QList<bool> m_ticked;
    QList<int> m_visible;
    bool m_changedOnly = false;
};
