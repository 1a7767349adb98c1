#pragma once

#include "protocol/alarmstate.h"

#include <QAbstractTableModel>

#include <deque>

// Every alarm and line-state change, newest first, bounded: the oldest changes make
// room for new ones. An alarm row can carry who acknowledged it, when, and a note.
class AlarmLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Entry
    {
        qint64 id = 0;        // 0: the model gives the next one
        qint64 msecs = 0;
        QString code;         // the booster's ID code
        QString booster;
        QString folder;
        alarmstate::State from = alarmstate::State::Unknown;
        alarmstate::State to = alarmstate::State::Unknown;
        QString alarms;       // the alarm codes raised, space separated
        QString ackBy;
        qint64 ackAt = 0;     // 0: not acknowledged
        QString ackNote;
        QString haystack;     // lower-case text the filter searches
    };
    enum Column { Time, Booster, Folder, From, To, Alarms, AckBy, AckAt, Note, ColumnCount };

    explicit AlarmLogModel(qsizetype limit = 100000, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds changes in the order they happened; entries without an id get the next
    // ones. Returns them as added (with ids and search text).
    QList<Entry> append(QList<Entry> entries);
    // Replaces the rows with entries (oldest first), as read back from the file.
    void load(QList<Entry> entries);
    const Entry &entryAt(int row) const { return m_entries[m_entries.size() - 1 - size_t(row)]; }
    QString cellText(int row, int column) const;
    qsizetype limit() const { return m_limit; }
    // The row of an entry id, -1 when it is not (or no longer) in the log.
    int rowOfId(qint64 id) const;
    // The newest alarm row of a booster, -1 when none.
    int newestAlarmRow(const QString &code) const;
    // Notes an acknowledgement on an alarm row; false when the row is none or was
    // acknowledged already.
    bool acknowledge(qint64 id, const QString &by, qint64 at, const QString &note);
    void setNextId(qint64 id) { m_nextId = qMax(m_nextId, id); }
    // Whether a row holds needle (lower case).
    bool matches(int row, QStringView needle) const { return entryAt(row).haystack.contains(needle); }

    static QString timeText(qint64 msecs);

private:
    static void buildHaystack(Entry &e);

    qsizetype m_limit;
    qint64 m_nextId = 1;
    std::deque<Entry> m_entries;   // oldest first, ids ascending
};
