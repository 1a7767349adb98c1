#pragma once

#include "protocol/alarmstate.h"

#include <QAbstractTableModel>

#include <deque>

// Every alarm and line-state change since the start, newest first, bounded: the
// oldest changes make room for new ones.
class AlarmLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Entry
    {
        qint64 msecs = 0;
        QString booster;
        QString folder;
        alarmstate::State from = alarmstate::State::Unknown;
        alarmstate::State to = alarmstate::State::Unknown;
    };
    enum Column { Time, Booster, Folder, From, To, ColumnCount };

    explicit AlarmLogModel(qsizetype limit = 100000, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds changes in the order they happened.
    void append(const QList<Entry> &entries);
    const Entry &entryAt(int row) const { return m_entries[m_entries.size() - 1 - size_t(row)]; }
    QString cellText(int row, int column) const;
    qsizetype limit() const { return m_limit; }

private:
    qsizetype m_limit;
    std::deque<Entry> m_entries;   // oldest first
};
