#include "paramsets/BoosterCompareModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

using parameterset::BoosterRow;

BoosterCompareModel::BoosterCompareModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void BoosterCompareModel::refilter()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_differencesOnly || m_rows.at(i).differs)
            m_visible.append(i);
}

void BoosterCompareModel::setRows(const QList<BoosterRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    refilter();
    endResetModel();
}

void BoosterCompareModel::setHeadings(const QString &first, const QString &second)
{
    m_first = first;
    m_second = second;
    emit headerDataChanged(Qt::Horizontal, First, Second);
}

void BoosterCompareModel::setDifferencesOnly(bool on)
{
    if (on == m_differencesOnly)
        return;
    beginResetModel();
    m_differencesOnly = on;
    refilter();
    endResetModel();
}

QList<BoosterRow> BoosterCompareModel::shownRows() const
{
    QList<BoosterRow> out;
    out.reserve(m_visible.size());
    for (int i : m_visible)
        out.append(m_rows.at(i));
    return out;
}

int BoosterCompareModel::differences() const
{
    int n = 0;
    for (const BoosterRow &r : m_rows)
        n += r.differs;
    return n;
}

int BoosterCompareModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

int BoosterCompareModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BoosterCompareModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const BoosterRow &r = m_rows.at(m_visible.at(index.row()));
    const bool value = index.column() == First || index.column() == Second;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Code: return r.code;
        case Name: return r.name;
        case First: return r.first;
        case Second: return r.second;
        case Unit: return r.unit;
        default: return {};
        }
    case Qt::BackgroundRole:
        if (r.differs && value)
            return QBrush(QColor(255, 214, 204));
        return {};
    case Qt::FontRole:
        if (r.differs && value) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant BoosterCompareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Code: return QStringLiteral("Code");
    case Name: return QStringLiteral("Name");
    case First: return m_first;
    case Second: return m_second;
    case Unit: return QStringLiteral("Unit");
    default: return {};
    }
}
