/*
 * Keeps the alarm log in a deque ordered oldest first with ascending ids, while the model's rows
 * run newest first. entryAt turns row r into deque index size-1-r, and every row-based method goes
 * through that mapping. append and load track ids through m_nextId and build the lower-case search
 * text that the dialog's filter uses. The log holds at most m_limit entries and drops the oldest
 * as new ones arrive.
 */
#include "app/alarms/AlarmLogModel.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>

AlarmLogModel::AlarmLogModel(qsizetype limit, QObject *parent)
    : QAbstractTableModel(parent), m_limit(qMax<qsizetype>(1, limit))
{
}

int AlarmLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AlarmLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString AlarmLogModel::timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString AlarmLogModel::cellText(int row, int column) const
{
    const Entry &e = entryAt(row);
    switch (column) {
    case Time: return timeText(e.msecs);
    case Booster: return e.booster;
    case Folder: return e.folder;
    case From: return alarmstate::stateText(e.from);
    case To: return alarmstate::stateText(e.to);
    case Alarms: return e.alarms;
    case AckBy: return e.ackBy;
    // An ackAt of 0 means not acknowledged and shows as an empty cell.
    case AckAt: return e.ackAt > 0 ? timeText(e.ackAt) : QString();
    case Note: return e.ackNote;
    default: return {};
    }
}

QVariant AlarmLogModel::data(const QModelIndex &index, int role) const
{
    // Checks the row before entryAt is called, because entryAt does no range check.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Only the To column is coloured, by the state the change led to.
    if (role == Qt::ForegroundRole && index.column() == To) {
        switch (entryAt(index.row()).to) {
        case alarmstate::State::Alarm: return QColor(Qt::red);
        case alarmstate::State::Offline: return QColor(Qt::darkGray);
        case alarmstate::State::Normal: return QColor(Qt::darkGreen);
        default: break;
        }
    }
    return {};
}

QVariant AlarmLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *names[] = {"Time", "Booster", "Folder", "From", "To", "Alarms", "Acknowledged by",
                                  "Acknowledged at", "Note"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void AlarmLogModel::buildHaystack(Entry &e)
{
    // Built once per row: a key press then costs one search per row, no formatting.
    QString h = timeText(e.msecs);
    // Fields are joined with the unit separator character, so a needle that does not contain it
    // cannot match text running from one field into the next.
    for (const QString *part : {&e.booster, &e.folder, &e.alarms, &e.ackBy, &e.ackNote})
        h += u'\x1f' + *part;
    h += u'\x1f' + alarmstate::stateText(e.from) + u'\x1f' + alarmstate::stateText(e.to);
    if (e.ackAt > 0)
        h += u'\x1f' + timeText(e.ackAt);
    // Lower-cased once here because setNeedle lowers the needle too.
    e.haystack = h.toLower();
}

QList<AlarmLogModel::Entry> AlarmLogModel::append(QList<Entry> entries)
{
    if (entries.isEmpty())
        return entries;
    for (Entry &e : entries) {
        // Example: with m_nextId at 7, two entries without ids get 7 and 8, and m_nextId ends at
        // 9; a given id of 20 would move it to 21.
        if (e.id <= 0)
            e.id = m_nextId;
        m_nextId = qMax(m_nextId, e.id + 1);
        buildHaystack(e);
    }
    // Only the newest limit entries of a huge batch can stay.
    const qsizetype take = qMin<qsizetype>(entries.size(), m_limit);
    // Example: with a limit of 5, 4 entries stored and a batch of 3, take is 3 and overflow is 2.
    // Rows 2 and 3, the two oldest at the deque front, are removed before rows 0 to 2 are
    // inserted.
    const qsizetype overflow = qsizetype(m_entries.size()) + take - m_limit;
    if (overflow > 0) {
        // The oldest are the last rows.
        const int rows = int(m_entries.size());
        beginRemoveRows({}, rows - int(overflow), rows - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + overflow);
        endRemoveRows();
    }
    beginInsertRows({}, 0, int(take) - 1);
    // Entries are pushed at the back from oldest to newest, so the last entry of the batch becomes
    // row 0.
    for (qsizetype i = entries.size() - take; i < entries.size(); ++i)
        m_entries.push_back(entries.at(i));
    endInsertRows();
    // The whole batch is returned, including entries too old to be kept, each with its id and
    // search text.
    return entries;
}

void AlarmLogModel::load(QList<Entry> entries)
{
    beginResetModel();
    m_entries.clear();
    // Example: with a limit of 100000 and 100050 entries, reading starts at index 50 and keeps the
    // newest.
    const qsizetype from = qMax<qsizetype>(0, entries.size() - m_limit);
    for (qsizetype i = from; i < entries.size(); ++i) {
        Entry &e = entries[i];
        buildHaystack(e);
        // m_nextId only grows, so later appends never reuse an id that was read back.
        m_nextId = qMax(m_nextId, e.id + 1);
        m_entries.push_back(std::move(e));
    }
    endResetModel();
}

int AlarmLogModel::rowOfId(qint64 id) const
{
    // The binary search relies on the deque's ascending ids; the index it finds is then turned
    // into a row.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                     [](const Entry &e, qint64 v) { return e.id < v; });
    if (it == m_entries.cend() || it->id != id)
        return -1;
    // Example: with 10 entries, the id at index 7 gives row 2.
    return int(m_entries.size() - 1 - size_t(it - m_entries.cbegin()));
}

int AlarmLogModel::newestAlarmRow(const QString &code) const
{
    // Rows run newest first, so the first match is the newest alarm.
    for (int row = 0; row < rowCount(); ++row) {
        const Entry &e = entryAt(row);
        if (e.code == code && e.to == alarmstate::State::Alarm)
            return row;
    }
    return -1;
}

bool AlarmLogModel::acknowledge(qint64 id, const QString &by, qint64 at, const QString &note)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    Entry &e = m_entries[m_entries.size() - 1 - size_t(row)];
    if (e.to != alarmstate::State::Alarm || e.ackAt > 0)
        return false;
    e.ackBy = by;
    e.ackAt = at;
    e.ackNote = note;
    // The search text is rebuilt so the filter also finds the acknowledger and the note.
    buildHaystack(e);
    // Only the AckBy to Note columns changed, and the dialog updates its Acknowledge button from
    // this signal.
    emit dataChanged(this->index(row, AckBy), this->index(row, Note));
    return true;
}
