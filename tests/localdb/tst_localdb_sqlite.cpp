// The SQLite backend on real database files.

#include "localdb/LocalDatabaseFactory.h"
#include "localdb/NormalParamSidecar.h"
#include "localdb/SqliteDatabase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A folder that refuses new entries (a journal, a temporary file), as a folder the user
// may read but not write: no write permission for an ordinary user; for root, whom
// permissions do not stop, the immutable attribute. Files already in it stay writable.
class RefusingFolder
{
public:
    // Tries one way to make the folder refuse new entries, then checks by creating a probe file.
    // refuses() therefore reports what the filesystem actually did, not whether the chmod or ioctl
    // call returned success.
    explicit RefusingFolder(const QString &path) : m_path(path)
    {
        if (::geteuid() != 0) {
            // m_chmod is set only when the mode change succeeded, so the destructor restores
            // permissions only after a change this object made.
            m_chmod = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            // The descriptor stays open for the object's lifetime because the destructor sets the
            // flags back through it; a failed open leaves m_fd at -1 and nothing else is
            // attempted.
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                // These are the flags as they were before the immutable bit is added, and they are
                // what the destructor writes back.
                m_flags = flags;
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
        }
        // Creating a file is exactly what the folder must refuse; when the probe does open, it is
        // removed so the folder's file list is unchanged.
        QFile probe(path + QStringLiteral("/probe"));
        m_refuses = !probe.open(QIODevice::WriteOnly);
        if (!m_refuses)
            probe.remove();
    }
    ~RefusingFolder()
    {
        // Owner read, write and execute are set, which lets the folder's contents be changed and
        // removed again after the test.
        if (m_chmod)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Writing the saved flags back clears the immutable bit added by the constructor; this
        // must come before close, as it needs the descriptor.
        if (m_immutable)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is disabled so that only one object restores the permissions and flags and closes
    // the descriptor.
    RefusingFolder(const RefusingFolder &) = delete;
    RefusingFolder &operator=(const RefusingFolder &) = delete;
    bool refuses() const { return m_refuses; }

private:
    QString m_path;
    // -1 means no descriptor was opened; the destructor closes only a real one.
    int m_fd = -1;
    int m_flags = 0;
    bool m_chmod = false;
    bool m_immutable = false;
    // Holds the probe's outcome, not the result of the permission or ioctl calls.
    bool m_refuses = false;
};

// Runs statements on a file through Qt's own SQLite driver, independent of the backend.
bool runSql(const QString &path, const QStringList &statements, QString *error)
{
    // Each QSqlDatabase connection needs a name unique among the open ones; the address of the
    // statement list serves, and the name is removed before returning.
    const QString name = QStringLiteral("fixture-%1").arg(quintptr(&statements));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        // Stops at the first failure: later statements are not run, and *error holds the failing
        // statement with the driver's text. When opening fails, the loop breaks at once and *error
        // is left untouched.
        for (const QString &sql : statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = sql + QStringLiteral(": ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Built in one transaction. NormalParam holds LogoPosition twice (rows 2 and 4) plus a NULL value.
// Mixed has declared types, an untyped column, a blob and text with a newline; it loses its '0003'
// row and then gains a row with only Code set, so its row order is 0410, 00FF, 0001. Empty has
// columns but no rows.
const QStringList Schema{
    QStringLiteral("BEGIN"),
    QStringLiteral("CREATE TABLE NormalParam (SetItem TEXT, SetValue TEXT)"),
    QStringLiteral("INSERT INTO NormalParam VALUES ('SoftWareVerNumber', 'V2.1'), "
                   "('CanvasSelect', '1'), ('LogoPosition', 'old'), ('DefaultDomainName', NULL), "
                   "('LogoPosition', 'older')"),
    QStringLiteral("CREATE TABLE Mixed (Code TEXT, Number INTEGER, Ratio REAL, Note, Raw BLOB)"),
    QStringLiteral("INSERT INTO Mixed VALUES ('0410', 42, 2.5, 'Grüße ✓', x'414243'), "
                   "('0003', -7, 0.1, NULL, NULL), ('00FF', NULL, NULL, 'line\nbreak', '')"),
    QStringLiteral("DELETE FROM Mixed WHERE Code = '0003'"),
    QStringLiteral("INSERT INTO Mixed (Code) VALUES ('0001')"),
    QStringLiteral("CREATE TABLE Empty (A TEXT, B TEXT)"),
    QStringLiteral("COMMIT"),
};

// Another program's hold on the file: a second connection inside a transaction.
class LockHolder
{
public:
    // m_held is true only when the connection opens and the BEGIN statement succeeds, so a test
    // can check the lock is really taken before relying on it. The begin text chooses how strong
    // the hold is: "BEGIN IMMEDIATE" or "BEGIN EXCLUSIVE" in these tests.
    LockHolder(const QString &path, const char *begin) : m_name(QStringLiteral("lock-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QString::fromLatin1(begin));
    }
    // Rolls the open transaction back to release the lock. database(m_name, false) fetches the
    // connection without reopening it, and the inner block ends the handle's life before
    // removeDatabase.
    ~LockHolder()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool held() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};

// Matches the warning logged whenever a NormalParam write is diverted. The wildcards absorb the
// action, the database path and the kept file's folder, so one pattern serves the read-only,
// locked and refusing-folder cases.
const QRegularExpression KeptAside(QStringLiteral("^Cannot .* in the SQLite database .*\\. The setting "
                                                  "\"LogoPosition\" is kept in \".*\\.settings\" instead\\.$"));

// Returns an empty array when the file cannot be opened; tests compare whole contents to prove a
// file was or was not changed.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init before every test function, so each test works on a freshly built database in
// its own temporary folder.
class TestSqlite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsInRowOrder();
    void emptyTableKeepsColumns();
    void updatesEveryMatchingRow();
    void appendsMissingRow();
    void quotesAreBoundNotSpliced_data();
    void quotesAreBoundNotSpliced();
    void refusesOddTableNames_data();
    void refusesOddTableNames();
    void missingTable();
    void missingSettingsTable();
    void defaultDatabase();
    void readOnlyFileKeepsSettingAside();
    void lockKeepsSettingAside();
    void lockedAtOpenIsSaid();
    void folderWithNonAsciiName();
    void folderRefusingTheJournalKeepsSettingInUserFolder();

private:
    // Opens m_path through the backend; on failure it returns null after printing the error as a
    // warning, and callers check with QVERIFY(db).
    std::unique_ptr<SqliteDatabase> openFixture();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSqlite::init()
{
    // A 50 ms busy timeout keeps the lock tests short; lockedAtOpenIsSaid expects this figure in
    // the warning text.
    SqliteDatabase::setBusyTimeout(50);
    // Replacing the pointer destroys the previous test's QTemporaryDir, which removes that folder
    // with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("LocalData.mdb"));
    // Settings kept aside go to a folder of this test, not the user's own.
    NormalParamSidecar::setUserFolder(m_dir->filePath(QStringLiteral("config")));
    QString error;
    QVERIFY2(runSql(m_path, Schema, &error), qPrintable(error));
}

std::unique_ptr<SqliteDatabase> TestSqlite::openFixture()
{
    QString error;
    auto db = SqliteDatabase::open(m_path, &error);
    if (!db)
        qWarning("%s", qPrintable(error));
    return db;
}

void TestSqlite::readsInRowOrder()
{
    auto db = openFixture();
    QVERIFY(db);
    DbTable t;
    // The first read must succeed and leave error() empty. Values come back as text, and NULLs
    // become empty strings. The blob x'414243' reads as "ABC", and rows keep stored order rather
    // than being sorted by Code.
    QVERIFY2(db->readTable(QStringLiteral("Mixed"), t), qPrintable(db->error()));
    QVERIFY(db->error().isEmpty());
    QCOMPARE(t.columns, (QStringList{"Code", "Number", "Ratio", "Note", "Raw"}));
    const QList<QStringList> expected{
        {"0410", "42", "2.5", "Grüße ✓", "ABC"},
        {"00FF", "", "", "line\nbreak", ""},
        {"0001", "", "", "", ""},
    };
    QCOMPARE(t.rows, expected);

    // The same DbTable is reused; readTable replaces its columns and rows.
    QVERIFY(db->readTable(QStringLiteral("NormalParam"), t));
    QCOMPARE(t.rows.size(), 5);
    QCOMPARE(t.rows.at(3), (QStringList{"DefaultDomainName", ""}));
    // Looking up "setvalue" finds SetValue, so DbTable::value matches names case-insensitively;
    // row 4 is the later of the two LogoPosition rows.
    QCOMPARE(t.value(t.rows.at(4), QStringLiteral("setvalue")), QStringLiteral("older"));
}

void TestSqlite::emptyTableKeepsColumns()
{
    auto db = openFixture();
    DbTable t;
    QVERIFY(db->readTable(QStringLiteral("Empty"), t));
    QCOMPARE(t.columns, (QStringList{"A", "B"}));
    QVERIFY(t.rows.isEmpty());
}

// Readers take the last row of an item; a write must not leave an older row behind it.
void TestSqlite::updatesEveryMatchingRow()
{
    {
        auto db = openFixture();
        // The writer lives in an inner block so its connection is closed before a fresh connection
        // reads the result back.
        QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
        QVERIFY(db->error().isEmpty());
    }
    auto db = openFixture();
    DbTable t;
    QVERIFY(db->readTable(QStringLiteral("NormalParam"), t));
    // Still five rows: the write updated both LogoPosition rows (2 and 4) in place and added none,
    // and unrelated rows are untouched.
    QCOMPARE(t.rows.size(), 5);
    QCOMPARE(t.rows.at(2), (QStringList{"LogoPosition", "60 60 70 320"}));
    QCOMPARE(t.rows.at(4), (QStringList{"LogoPosition", "60 60 70 320"}));
    QCOMPARE(t.rows.at(0), (QStringList{"SoftWareVerNumber", "V2.1"}));
}

void TestSqlite::appendsMissingRow()
{
    auto db = openFixture();
    // The first write appends a row (5 rows become 6) and the second finds and updates it.
    // "canvasselect" differs from "CanvasSelect" only by case, so it appends a seventh row.
    QVERIFY(db->writeNormalParam(QStringLiteral("ServerPortStr"), QStringLiteral("5212;6000")));
    QVERIFY(db->writeNormalParam(QStringLiteral("ServerPortStr"), QStringLiteral("7000")));
    // Item names are matched exactly.
    QVERIFY(db->writeNormalParam(QStringLiteral("canvasselect"), QStringLiteral("0")));
    DbTable t;
    QVERIFY(openFixture()->readTable(QStringLiteral("NormalParam"), t));
    QCOMPARE(t.rows.size(), 7);
    QCOMPARE(t.rows.at(5), (QStringList{"ServerPortStr", "7000"}));
    QCOMPARE(t.rows.at(6), (QStringList{"canvasselect", "0"}));
    QCOMPARE(t.rows.at(1), (QStringList{"CanvasSelect", "1"}));
}

// Each row must be stored and read back exactly, including SQL statement text, SQLite
// parameter-style text and an empty string; an item not yet present is appended.
void TestSqlite::quotesAreBoundNotSpliced_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::newRow("quote in value") << "LogoPosition" << "it's \"quoted\"";
    QTest::newRow("statement in value") << "LogoPosition" << "x'); DROP TABLE NormalParam; --";
    QTest::newRow("quote in item") << "Bob's \"item\"" << "1";
    QTest::newRow("question mark and newline") << "?1" << "?2\n;";
    QTest::newRow("empty value") << "CanvasSelect" << "";
}

void TestSqlite::quotesAreBoundNotSpliced()
{
    QFETCH(QString, item);
    QFETCH(QString, value);
    QVERIFY(openFixture()->writeNormalParam(item, value));
    DbTable t;
    QVERIFY(openFixture()->readTable(QStringLiteral("NormalParam"), t));
    int found = 0;
    // Every row named by the item must carry the value and at least one must exist. At least the
    // five fixture rows must remain, which shows no statement in the value ran.
    for (const QStringList &row : std::as_const(t.rows)) {
        if (row.at(0) == item) {
            QCOMPARE(row.at(1), value);
            ++found;
        }
    }
    QVERIFY(found >= 1);
    QVERIFY(t.rows.size() >= 5);
}

// Names with a blank, a quote, a statement, a comment, a leading digit or a non-ASCII letter, and
// the empty name, must all be refused by the backend.
void TestSqlite::refusesOddTableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("statement") << "NormalParam; DROP TABLE Mixed";
    QTest::newRow("blank") << "Normal Param";
    QTest::newRow("quote") << "Mixed\"--";
    QTest::newRow("leading digit") << "1Mixed";
    QTest::newRow("comment") << "Mixed--";
    QTest::newRow("non-ascii") << "Mïxed";
}

void TestSqlite::refusesOddTableNames()
{
    QFETCH(QString, name);
    auto db = openFixture();
    DbTable t;
    // A refused name leaves t.columns empty and an error naming the database path. The following
    // valid read succeeds on the same connection and clears error(), so error() reflects only the
    // latest call.
    QVERIFY(!db->readTable(name, t));
    QVERIFY2(db->error().contains(QLatin1String("not a plain table name")), qPrintable(db->error()));
    QVERIFY(db->error().contains(m_path));
    QVERIFY(t.columns.isEmpty());
    QVERIFY(db->readTable(QStringLiteral("Mixed"), t));
    QVERIFY(db->error().isEmpty());
    QCOMPARE(t.rows.size(), 3);
}

void TestSqlite::missingTable()
{
    auto db = openFixture();
    DbTable t;
    // ParamProperty is absent from the fixture; the error text must name the table in quotes and
    // give the database path.
    QVERIFY(!db->readTable(QStringLiteral("ParamProperty"), t));
    QVERIFY2(db->error().contains(QLatin1String("no such table")), qPrintable(db->error()));
    QVERIFY(db->error().contains(QLatin1String("\"ParamProperty\"")));
    QVERIFY(db->error().contains(m_path));
}

void TestSqlite::missingSettingsTable()
{
    QString error;
    // NormalParam is dropped through a separate connection, so the backend meets a file without
    // its settings table.
    QVERIFY2(runSql(m_path, {QStringLiteral("DROP TABLE NormalParam")}, &error), qPrintable(error));
    auto db = openFixture();
    // The backend logs SQLite's own error text as a warning; ignoreMessage both expects it and
    // keeps it out of the test output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such table: NormalParam")));
    QVERIFY(!db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    QVERIFY(db->error().contains(QLatin1String("\"LogoPosition\"")));
    // The failed transaction is gone: the next write of another table's data works.
    DbTable t;
    // A read on the same connection working after the failed write shows the backend ended the
    // failed transaction itself. After the table is recreated empty, the write succeeds by
    // appending.
    QVERIFY(db->readTable(QStringLiteral("Mixed"), t));
    QVERIFY(runSql(m_path, {QStringLiteral("CREATE TABLE NormalParam (SetItem TEXT, SetValue TEXT)")}, &error));
    QVERIFY2(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")),
             qPrintable(db->error()));
}

void TestSqlite::defaultDatabase()
{
    // ORVANE_BIN_DIR is supplied by the build; the test is skipped when the default database was
    // not produced.
    const QString built = QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb");
    if (!QFile::exists(built))
        QSKIP("the default LocalData.mdb is not built");
    const QString path = m_dir->filePath(QStringLiteral("default.mdb"));
    QVERIFY(QFile::copy(built, path));
    // Owner read and write are set explicitly so the copy is writable whatever mode the built file
    // has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    auto db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    // The factory must pick the SQLite backend for this file.
    QVERIFY(dynamic_cast<SqliteDatabase *>(db.get()));
    DbTable t;
    QVERIFY(db->readTable(QStringLiteral("NormalParam"), t));
    QCOMPARE(t.columns, (QStringList{"SetItem", "SetValue"}));
    const int before = int(t.rows.size());
    QVERIFY(before >= 1);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    QVERIFY(openLocalDatabase(path, &error)->readTable(QStringLiteral("NormalParam"), t));
    // One row more with LogoPosition last: the default database had no LogoPosition row, so the
    // write appended it.
    QCOMPARE(t.rows.size(), before + 1);
    QCOMPARE(t.rows.last(), (QStringList{"LogoPosition", "60 60 70 320"}));
}

// The value is not lost: it goes beside the file and reads back over the file's rows,
// until the file can take it again.
void TestSqlite::readOnlyFileKeepsSettingAside()
{
    // The file is read-only for everyone; its bytes are kept to prove below that the write did not
    // touch it.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = bytesOf(m_path);
    auto db = openFixture();
    QVERIFY(db);
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    // The diverted write still returns true with an empty error, because the value was kept aside.
    QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));
    QVERIFY(bytesOf(m_path) == before);
    QVERIFY(QFile::exists(NormalParamSidecar(m_path).path()));
    // The kept file lies where NormalParamSidecar says, and nothing is created under the database
    // name plus ".settings".
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".settings")));
    DbTable t;
    QVERIFY(openFixture()->readTable(QStringLiteral("NormalParam"), t));
    // A fresh connection sees the kept value laid over both LogoPosition rows, with no extra row.
    QCOMPARE(t.rows.at(2), (QStringList{"LogoPosition", "60 60 70 320"}));
    QCOMPARE(t.rows.at(4), (QStringList{"LogoPosition", "60 60 70 320"}));
    QCOMPARE(t.rows.size(), 5);

    // Writable again: the next value goes into the file and the kept one is dropped.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
    db = openFixture();
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    // Once the file is writable, the write goes into it and the kept file is deleted, so the old
    // kept value cannot override the file's new one.
    QVERIFY(!QFile::exists(NormalParamSidecar(m_path).path()));
    QVERIFY(bytesOf(m_path) != before);
    QVERIFY(openFixture()->readTable(QStringLiteral("NormalParam"), t));
    QCOMPARE(t.rows.at(4), (QStringList{"LogoPosition", "1 2 3 4"}));
}

void TestSqlite::lockKeepsSettingAside()
{
    auto db = openFixture();
    QVERIFY(db);
    // BEGIN IMMEDIATE takes the write lock; the backend's write then waits out the 50 ms busy
    // timeout and diverts the value.
    LockHolder other(m_path, "BEGIN IMMEDIATE");
    QVERIFY(other.held());
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("9 9 9 9")));
    // Readers still get through the other program's write lock, and see the value.
    DbTable t;
    QVERIFY2(db->readTable(QStringLiteral("NormalParam"), t), qPrintable(db->error()));
    // Row 4 shows the diverted value, so the overlay also applies on the connection that wrote it
    // aside.
    QCOMPARE(t.rows.at(4), (QStringList{"LogoPosition", "9 9 9 9"}));
}

void TestSqlite::lockedAtOpenIsSaid()
{
    // With BEGIN EXCLUSIVE held before opening, the factory warns that it is waiting, then returns
    // null with exactly this message.
    LockHolder other(m_path, "BEGIN EXCLUSIVE");
    QVERIFY(other.held());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is locked by another program; waiting up to 50 ms")));
    QString error;
    QVERIFY(!openLocalDatabase(m_path, &error));
    QCOMPARE(error, QStringLiteral("The SQLite database \"%1\" is locked by another program: close "
                                   "that program and start again").arg(m_path));
}

// SQLite takes UTF-8 file names everywhere (not the system's 8-bit encoding).
void TestSqlite::folderWithNonAsciiName()
{
    // The name mixes accented Latin, a symbol and Cyrillic, so a file name passed in a non-UTF-8
    // encoding would not be found.
    const QString folder = m_dir->filePath(QStringLiteral("Données ✓ данные"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/LocalData.mdb");
    QVERIFY(QFile::copy(m_path, path));
    QString error;
    auto db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    QVERIFY(db->writeNormalParam(QStringLiteral("CanvasSelect"), QStringLiteral("2")));
    // The write went into the file: there is no kept file, and the final listing shows no journal
    // or other file left in the folder.
    QVERIFY(!QFile::exists(NormalParamSidecar(path).path()));
    DbTable t;
    QVERIFY(openLocalDatabase(path, &error)->readTable(QStringLiteral("NormalParam"), t));
    QCOMPARE(t.rows.at(1), (QStringList{"CanvasSelect", "2"}));
    QVERIFY(QDir(folder).entryList(QDir::Files) == QStringList{QStringLiteral("LocalData.mdb")});
}

// The folder of the database takes no journal (a program folder the user may not
// write to), so the file cannot take the setting and nothing can be put beside it: the
// setting goes to the user's configuration folder and reads back from there.
void TestSqlite::folderRefusingTheJournalKeepsSettingInUserFolder()
{
    const QString folder = m_dir->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/LocalData.mdb");
    QVERIFY(QFile::copy(m_path, path));
    const QByteArray before = bytesOf(path);
    {
        // The refusal lasts only for this block; the folder is writable again before the final
        // listing is checked.
        RefusingFolder refusing(folder);
        if (!refusing.refuses())
            QSKIP("this system lets every folder be written");
        QString error;
        auto db = openLocalDatabase(path, &error);
        QVERIFY2(db, qPrintable(error));
        QTest::ignoreMessage(QtWarningMsg, KeptAside);
        QVERIFY2(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")),
                 qPrintable(db->error()));
        QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));
        QVERIFY(bytesOf(path) == before);
        const QString kept = NormalParamSidecar(path).path();
        // The kept file lies under the test's config folder set in init, since nothing can be
        // created beside the database.
        QVERIFY2(kept.startsWith(m_dir->filePath(QStringLiteral("config")) + u'/'), qPrintable(kept));
        // The kept file is text with one Item=value line per setting; the line checked here is
        // surrounded by newlines.
        QVERIFY(QString::fromUtf8(bytesOf(kept)).contains(QLatin1String("\nLogoPosition=60 60 70 320\n")));
        // The next start reads it back over the file's rows.
        DbTable t;
        QVERIFY(openLocalDatabase(path, &error)->readTable(QStringLiteral("NormalParam"), t));
        QCOMPARE(t.rows.at(2), (QStringList{"LogoPosition", "60 60 70 320"}));
        QCOMPARE(t.rows.at(4), (QStringList{"LogoPosition", "60 60 70 320"}));
    }
    // Only the database remains in the program folder: neither a journal nor a kept file was
    // created there.
    QVERIFY(QDir(folder).entryList(QDir::Files) == QStringList{QStringLiteral("LocalData.mdb")});
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_localdb_sqlite.moc"
