#pragma once

#include "protocol/localdatabase.h"

#include <memory>

struct sqlite3;

// A local database in SQLite format (the project's own default LocalData.mdb).
//
// A setting that cannot be stored in the file (the file is marked read-only, its
// folder refuses the journal, another program holds a lock past the busy time-out, the
// disk is full) is kept in a sidecar file in the user's configuration folder
// (NormalParamSidecar), which readTable("NormalParam") lays over the rows of the file; a
// warning says so.
class SqliteDatabase : public LocalDatabase
{
public:
    ~SqliteDatabase() override;

    // Opens an existing SQLite file; nullptr with a message naming the file otherwise.
    static std::unique_ptr<SqliteDatabase> open(const QString &path, QString *error);

    bool readTable(const QString &name, DbTable &out) override;
    bool writeNormalParam(const QString &setItem, const QString &setValue) override;
    QString error() const override { return m_error; }

    // True for names that may go into a statement: letters, digits and "_", not
    // starting with a digit.
    static bool isPlainIdentifier(const QString &name);

    // How long a statement waits for another program's lock (2000 ms unless set).
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

private:
    explicit SqliteDatabase(const QString &path);
    bool exec(const char *sql);
    void fail(const QString &what);
    bool storeInFile(const QString &setItem, const QString &setValue, int *code);

    QString m_path;
    sqlite3 *m_db = nullptr;
    QString m_error;
};
