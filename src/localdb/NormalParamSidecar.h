#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct DbTable;

// Settings rows that could not be written into the database file itself (an Access
// file that cannot be edited safely, or a row that would need an insert). They live in
// a plain INI text file beside the database, "<database>.settings":
//
//   [NormalParam]
//   LogoPosition=60 60 70 320
//
// Keys and values are UTF-8 text taken verbatim (no trimming). A backslash escapes the
// next character; "\n", "\r" and "\t" stand for line feed, carriage return and tab. In
// keys "=", ";", "#", "[" and "\" are escaped, in values "\" and line breaks. Reading
// NormalParam lays these values over the rows from the file (see overlay()).
class NormalParamSidecar
{
public:
    using Items = QList<QPair<QString, QString>>;

    explicit NormalParamSidecar(const QString &databasePath);

    QString path() const { return m_path; }

    // The stored items in file order (a repeated key: the last one wins, kept at the
    // place of its first occurrence). A missing file gives no items and true.
    bool load(Items *items, QString *error) const;
    // Stores or replaces one item; the file is replaced atomically.
    bool set(const QString &key, const QString &value, QString *error);
    // Drops one item (nothing to do when absent); the file is removed once empty.
    bool remove(const QString &key, QString *error);

    // Sets SetValue of every row whose SetItem equals a stored key and appends a row for
    // every key no row holds. Adds the two columns when the table lacks them.
    static void overlay(DbTable &table, const Items &items);

    static QString escapeKey(const QString &key);
    static QString escapeValue(const QString &value);
    static QString unescape(const QString &text);

private:
    bool save(const Items &items, QString *error);

    QString m_path;
};
