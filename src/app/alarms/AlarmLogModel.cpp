#include "app/alarms/AlarmLogModel.h"

#include <QColor>
#include <QDateTime>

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

QString AlarmLogModel::cellText(int row, int column) const
{
    const Entry &e = entryAt(row);
    switch (column) {
    case Time: return QDateTime::fromMSecsSinceEpoch(e.msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Booster: return e.booster;
    case Folder: return e.folder;
    case From: return alarmstate::stateText(e.from);
    case To: return alarmstate::stateText(e.to);
    default: return {};
    }
}

QVariant AlarmLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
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
    static const char *names[] = {"Time", "Booster", "Folder", "From", "To"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void AlarmLogModel::append(const QList<Entry> &entries)
{
    if (entries.isEmpty())
        return;
    // Only the newest limit entries of a huge batch can stay.
    const qsizetype take = qMin<qsizetype>(entries.size(), m_limit);
    const qsizetype overflow = qsizetype(m_entries.size()) + take - m_limit;
    if (overflow > 0) {
        // The oldest are the last rows.
        const int rows = int(m_entries.size());
        beginRemoveRows({}, rows - int(overflow), rows - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + overflow);
        endRemoveRows();
    }
    beginInsertRows({}, 0, int(take) - 1);
    for (qsizetype i = entries.size() - take; i < entries.size(); ++i)
        m_entries.push_back(entries.at(i));
    endInsertRows();
}
