#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct DbTable;

// Settings rows that could not be written into the database file itself (an Access
// file that cannot be edited safely, a file or folder that refuses writes). They live in
// a plain INI text file in the user's own configuration folder (the folder beside the
// database may be the very one that refuses them), one file per database:
// "<config>/orvane-client/<database file name>-<hash of its full path>.settings".
//
//   [NormalParam]
//   LogoPosition=60 60 70 320
//
// Keys and values are UTF-8 text taken verbatim (no trimming). A backslash escapes the
// next character; "\n", "\r" and "\t" stand for line feed, carriage return and tab. In
// keys "=", ";", "#", "[" and "\" are escaped, in values "\" and line breaks. Reading
// NormalParam lays these values over the rows from the file (see overlay()). A file
// "<database>.settings" beside the database, where earlier versions kept them, is
// still read, under the user's file.
class NormalParamSidecar
{
public:
    using Items = QList<QPair<QString, QString>>;

    explicit NormalParamSidecar(const QString &databasePath);

    // Where settings are kept from now on, and where earlier versions kept them.
    QString path() const { return m_path; }
    QString besidePath() const { return m_besidePath; }

    // The folder that holds the users' files; empty: the user's configuration folder.
    // Tests point it at a folder of their own.
    static void setUserFolder(const QString &folder);
    static QString userFolder();

    // The stored items in file order (a repeated key: the last one wins, kept at the
    // place of its first occurrence), the user's file laid over the one beside the
    // database. Missing files give no items and true.
    bool load(Items *items, QString *error) const;
    // Stores or replaces one item in the user's file; the file is replaced atomically.
    bool set(const QString &key, const QString &value, QString *error);
    // Drops one item from both files (nothing to do when absent); a file is removed
    // once empty.
    bool remove(const QString &key, QString *error);

    // Sets SetValue of every row whose SetItem equals a stored key and appends a row for
    // every key no row holds. Adds the two columns when the table lacks them.
    static void overlay(DbTable &table, const Items &items);

    static QString escapeKey(const QString &key);
    static QString escapeValue(const QString &value);
    static QString unescape(const QString &text);

private:
    static bool loadFile(const QString &path, Items *items, QString *error);
    bool save(const QString &path, const Items &items, QString *error);
    bool removeFrom(const QString &path, const QString &key, QString *error);

    QString m_databasePath;
    QString m_path;
    QString m_besidePath;
};
