#pragma once

#include "protocol/localdatabase.h"

#include <memory>

// A local database in Microsoft Access format (Jet 3, Jet 4, ACE), read through
// mdbtools' libmdb. Values read as text exactly as "mdb-export FILE TABLE" prints them.
//
// The file is never edited in place. A text cell is changed in a copy beside the file;
// the copy is read back and replaces the file (atomic rename) only when every table
// reads as before apart from the changed cells. Settings that cannot be stored that way
// (the row is missing, the row does not fit its page, the column is indexed, the file
// is read-only, ...) go to a sidecar file in the user's configuration folder
// (NormalParamSidecar), which readTable("NormalParam") lays over the rows of the file; a
// warning says so.
class AccessDatabase : public LocalDatabase
{
public:
    enum class CellUpdate {
        Written,    // the file now holds the value
        Unchanged,  // every matching row already held it; the file was not touched
        NoSuchRow,  // no row has the key (an insert would be needed)
        Refused,    // could not be done safely; the file is untouched (see error())
    };

    ~AccessDatabase() override;

    // Opens an Access file read-only; nullptr with a message naming the file otherwise.
    static std::unique_ptr<AccessDatabase> open(const QString &path, QString *error);

    bool readTable(const QString &name, DbTable &out) override;
    bool writeNormalParam(const QString &setItem, const QString &setValue) override;
    QString error() const override { return m_error; }

    // Sets text column `column` of every row of `table` whose `keyColumn` reads as `key`
    // to `value`, through a verified copy as described above.
    CellUpdate updateTextCell(const QString &table, const QString &keyColumn, const QString &key,
                              const QString &column, const QString &value);

    // The user tables of the file, in catalogue order.
    QStringList tableNames();
    QString path() const { return m_path; }
    QString sidecarPath() const;

private:
    struct Private;
    explicit AccessDatabase(const QString &path);
    bool ensureOpen();
    CellUpdate refuse(const QString &why);

    QString m_path;
    std::unique_ptr<Private> m_d;
    QString m_error;
};
