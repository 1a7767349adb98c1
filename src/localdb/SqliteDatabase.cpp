/*
 * Reads tables from, and stores NormalParam settings into, an SQLite file through the sqlite3 C
 * API, falling back to the settings sidecar when the file cannot take a write. open() makes the
 * connection and checks that the schema can be read before handing the object out. readTable()
 * reads a whole table as text and, for NormalParam, lays the sidecar's items over it.
 * writeNormalParam() runs storeInFile() in one transaction; on success it drops the key from the
 * sidecar, and on a failure that keepsAside() accepts it writes the key there instead. m_error
 * holds the last failure's message and is cleared at the start of readTable() and
 * writeNormalParam().
 */
#include "localdb/SqliteDatabase.h"

#include "localdb/LocalDbLog.h"
#include "localdb/NormalParamSidecar.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Finalizes a statement on every way out.
struct Statement
{
    // Stays nullptr after a failed prepare. sqlite3_finalize does nothing for a null pointer, so
    // the destructor needs no check.
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Every column type is read in its UTF-8 text form. The byte count is taken after
// sqlite3_column_text so it matches that conversion.
QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return QString();   // NULL
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// Each connection applies this value in open(), so connections already open keep the value they
// had.
int g_busyTimeout = 2000;

const QString NormalParam = QStringLiteral("NormalParam");

// Failures of the place rather than of the database: the setting can still be kept.
bool keepsAside(int code)
{
    // Only the primary code counts, which is the low 8 bits of an extended code. Example:
    // SQLITE_IOERR_WRITE, 778 = 3*256 + 10, falls under SQLITE_IOERR (10).
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

} // namespace

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

int SqliteDatabase::busyTimeout()
{
    return g_busyTimeout;
}

SqliteDatabase::SqliteDatabase(const QString &path) : m_path(path) {}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_db);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path, QString *error)
{
    // Made absolute so every message and the sidecar name the same file whatever the working
    // directory.
    const QString full = QFileInfo(path).absoluteFilePath();
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(full));
    // A file marked read-only stays so, even for a user the system would let write.
    const QFileInfo info(full);
    // Read-only when either the process cannot write the file or no write permission bit is set at
    // all.
    const bool readOnly = !info.isWritable()
        || !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Never create: the caller has checked that the file exists and is SQLite. SQLite
    // takes file names in UTF-8 on every system.
    const int rc = sqlite3_open_v2(full.toUtf8().constData(), &db->m_db,
                                   readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    // On failure sqlite3_open_v2 usually still gives a handle that carries the message; without
    // one only the code can be described. The destructor closes the handle when db goes.
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Cannot open the SQLite database \"%1\": %2")
                         .arg(full, QString::fromUtf8(db->m_db ? sqlite3_errmsg(db->m_db)
                                                               : sqlite3_errstr(rc)));
        return nullptr;
    }
    // A damaged file opens fine; reading its schema is what finds out. Another
    // program's lock is said at once, not waited out in silence.
    const char *check = "SELECT count(*) FROM sqlite_master";
    // A time-out of 0 first, so a lock answers SQLITE_BUSY at once and the warning is logged
    // before any waiting.
    sqlite3_busy_timeout(db->m_db, 0);
    if (sqlite3_exec(db->m_db, check, nullptr, nullptr, nullptr) == SQLITE_BUSY) {
        qCWarning(lcLocalDb).noquote()
            << QStringLiteral("The SQLite database \"%1\" is locked by another program; waiting "
                              "up to %2 ms for it")
                   .arg(full)
                   .arg(g_busyTimeout);
        sqlite3_busy_timeout(db->m_db, g_busyTimeout);
        if (sqlite3_exec(db->m_db, check, nullptr, nullptr, nullptr) == SQLITE_BUSY) {
            if (error)
                *error = QStringLiteral("The SQLite database \"%1\" is locked by another program: "
                                        "close that program and start again")
                             .arg(full);
            return nullptr;
        }
    }
    // This time-out stays in force for every later statement on the connection.
    sqlite3_busy_timeout(db->m_db, g_busyTimeout);
    // The two checks above only looked for SQLITE_BUSY. This run reports any other failure, such
    // as a damaged file, with exec()'s message.
    if (!db->exec(check)) {
        if (error)
            *error = db->m_error;
        return nullptr;
    }
    return db;
}

bool SqliteDatabase::isPlainIdentifier(const QString &name)
{
    // \A and \z anchor the whole string, so "", "1x", "a b" and names with non-ASCII letters fail.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return re.match(name).hasMatch();
}

void SqliteDatabase::fail(const QString &what)
{
    // Takes the connection's latest error, so it must be called right after the failing sqlite3
    // call.
    m_error = QStringLiteral("%1 in the SQLite database \"%2\": %3")
                  .arg(what, m_path, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

bool SqliteDatabase::exec(const char *sql)
{
    // sqlite3_exec allocates message on failure and it is freed below. When no message is given,
    // the connection's own message is used.
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QStringLiteral("Cannot run \"%1\" in the SQLite database \"%2\": %3")
                      .arg(QString::fromUtf8(sql), m_path,
                           QString::fromUtf8(message ? message : sqlite3_errmsg(m_db)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDatabase::readTable(const QString &name, DbTable &out)
{
    m_error.clear();
    // Reset first, so no failure leaves an earlier table or a partly filled one behind.
    out = DbTable();
    // The name is pasted into the SQL text. Allowing only plain identifiers means the double
    // quotes around it need no escaping.
    if (!isPlainIdentifier(name)) {
        m_error = QStringLiteral("Cannot read the table \"%1\" of the SQLite database \"%2\": "
                                 "not a plain table name")
                      .arg(name, m_path);
        return false;
    }
    const QByteArray sql = "select * from \"" + name.toUtf8() + '"';
    Statement q;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &q.stmt, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Cannot read the table \"%1\"").arg(name));
        return false;
    }
    // Column names come from the prepared statement, so a table with no rows still gives its
    // columns.
    const int columns = sqlite3_column_count(q.stmt);
    for (int c = 0; c < columns; ++c)
        out.columns.append(QString::fromUtf8(sqlite3_column_name(q.stmt, c)));
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnText(q.stmt, c));
        out.rows.append(row);
    }
    // A step that fails midway, from a lock or damage, discards the rows already read.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("Cannot read the table \"%1\"").arg(name));
        out = DbTable();
        return false;
    }
    // An unreadable sidecar still has what could be read applied; only a warning is logged, and
    // the call succeeds.
    if (name.compare(NormalParam, Qt::CaseInsensitive) == 0) {
        NormalParamSidecar::Items items;
        QString why;
        if (!NormalParamSidecar(m_path).load(&items, &why))
            qCWarning(lcLocalDb).noquote() << why << "- settings kept there are not applied";
        NormalParamSidecar::overlay(out, items);
    }
    return true;
}

bool SqliteDatabase::storeInFile(const QString &setItem, const QString &setValue, int *code)
{
    *code = SQLITE_OK;
    // BEGIN IMMEDIATE takes the write lock before any row is touched, waiting up to the busy
    // time-out. A lock or a read-only file fails here with its code.
    if (!exec("BEGIN IMMEDIATE")) {
        *code = sqlite3_extended_errcode(m_db);
        return false;
    }
    const QByteArray item = setItem.toUtf8();
    const QByteArray value = setValue.toUtf8();
    auto run = [&](const char *sql) -> bool {
        Statement q;
        if (sqlite3_prepare_v2(m_db, sql, -1, &q.stmt, nullptr) != SQLITE_OK)
            return false;
        // In both statements ?1 is the value and ?2 the item, so one lambda serves both.
        // SQLITE_TRANSIENT makes SQLite copy the bytes.
        sqlite3_bind_text(q.stmt, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q.stmt, 2, item.constData(), int(item.size()), SQLITE_TRANSIENT);
        return sqlite3_step(q.stmt) == SQLITE_DONE;
    };
    // Every row of the item: readers take the last one, so none may keep an old value.
    bool ok = run("UPDATE NormalParam SET SetValue = ?1 WHERE SetItem = ?2");
    // Insert only when no row changed. Example: with two rows for the item, both are updated,
    // changes() is 2, and nothing is inserted.
    if (ok && sqlite3_changes(m_db) == 0)
        ok = run("INSERT INTO NormalParam (SetItem, SetValue) VALUES (?2, ?1)");
    // The code is taken before ROLLBACK, which would replace the connection's error. m_error is
    // saved around ROLLBACK for the same reason.
    if (ok && !exec("COMMIT")) {
        *code = sqlite3_extended_errcode(m_db);
        const QString why = m_error;
        exec("ROLLBACK");
        m_error = why;
        return false;
    }
    if (!ok) {
        *code = sqlite3_extended_errcode(m_db);
        fail(QStringLiteral("Cannot store the setting \"%1\"").arg(setItem));
        const QString why = m_error;
        exec("ROLLBACK");
        m_error = why;
        return false;
    }
    return true;
}

bool SqliteDatabase::writeNormalParam(const QString &setItem, const QString &setValue)
{
    m_error.clear();
    NormalParamSidecar sidecar(m_path);
    QString why;
    int code = SQLITE_OK;
    if (storeInFile(setItem, setValue, &code)) {
        // A value kept aside earlier would hide the one just written.
        if (!sidecar.remove(setItem, &why)) {
            m_error = why;
            qCWarning(lcLocalDb).noquote() << m_error;
            return false;
        }
        m_error.clear();
        return true;
    }
    const QString reason = m_error;
    // Other codes, such as SQLITE_CORRUPT or the SQLITE_ERROR of a missing table, count as
    // failures of the database itself, and nothing is kept aside.
    if (!keepsAside(code)) {
        qCWarning(lcLocalDb).noquote() << reason;
        return false;
    }
    // Goes to the user's file only. The call then returns true, with a warning naming that file
    // and the reason the database refused.
    if (!sidecar.set(setItem, setValue, &why)) {
        m_error = QStringLiteral("%1; keeping the setting \"%2\" aside failed too: %3")
                      .arg(reason, setItem, why);
        qCWarning(lcLocalDb).noquote() << m_error;
        return false;
    }
    qCWarning(lcLocalDb).noquote()
        << QStringLiteral("%1. The setting \"%2\" is kept in \"%3\" instead.")
               .arg(reason, setItem, sidecar.path());
    m_error.clear();
    return true;
}
