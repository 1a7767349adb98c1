#pragma once

#include <QString>
#include <QStringList>
#include <QList>

// One table read whole, in the database's row order. Every value is text, as the
// client reads every column; a NULL reads as an empty text.
struct DbTable
{
    QStringList columns;
    QList<QStringList> rows;

    // Index of a column by name (case-insensitive, as the database engines match
    // names), or -1.
    int column(const QString &name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Value of a row's named column; empty when the column is missing or the row short.
    QString value(const QStringList &row, const QString &name) const
    {
        const int c = column(name);
        return c >= 0 && c < row.size() ? row.at(c) : QString();
    }
};

// The local database "LocalData.mdb": the settings table NormalParam and the
// parameter catalogue tables. Backends live in localdb/; protocol code only
// sees this interface.
class LocalDatabase
{
public:
    virtual ~LocalDatabase() = default;

    // Reads the whole table. False (with error()) when the table cannot be read.
    virtual bool readTable(const QString &name, DbTable &out) = 0;

    // Sets NormalParam's SetValue for SetItem, appending the row when it is missing.
    virtual bool writeNormalParam(const QString &setItem, const QString &setValue) = 0;

    // Text of the last failure, empty when the last call succeeded.
    virtual QString error() const = 0;
};
