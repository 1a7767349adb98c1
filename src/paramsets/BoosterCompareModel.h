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

    // Rows that stay keep their place (and the view's selection): only rows that
    // changed, came or went are signalled; the model resets only when rows reorder.
    void setRows(const QList<parameterset::BoosterRow> &rows);
    void setHeadings(const QString &first, const QString &second);
    void setDifferencesOnly(bool on);
    // The rows shown, in order.
    QList<parameterset::BoosterRow> shownRows() const;
    const parameterset::BoosterRow &rowAt(int viewRow) const { return m_shown.at(viewRow); }
    int differences() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<parameterset::BoosterRow> filtered() const;
    // Makes the shown rows target, by removing, inserting and changing rows in place.
    void showRows(const QList<parameterset::BoosterRow> &target);

    QList<parameterset::BoosterRow> m_rows;
    QList<parameterset::BoosterRow> m_shown;
    QString m_first;
    QString m_second;
    bool m_differencesOnly = false;
};
