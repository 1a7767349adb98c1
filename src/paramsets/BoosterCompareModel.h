#pragma once

#include "protocol/parameterset.h"

#include <QAbstractTableModel>

// Two boosters' readings side by side, differing rows marked, optionally only those.
class BoosterCompareModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Code, Name, First, Second, Unit, ColumnCount };

    explicit BoosterCompareModel(QObject *parent = nullptr);

    void setRows(const QList<parameterset::BoosterRow> &rows);
    void setHeadings(const QString &first, const QString &second);
    void setDifferencesOnly(bool on);
    // The rows shown, in order.
    QList<parameterset::BoosterRow> shownRows() const;
    const parameterset::BoosterRow &rowAt(int viewRow) const { return m_rows.at(m_visible.at(viewRow)); }
    int differences() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    QList<parameterset::BoosterRow> m_rows;
    QList<int> m_visible;
    QString m_first;
    QString m_second;
    bool m_differencesOnly = false;
};
