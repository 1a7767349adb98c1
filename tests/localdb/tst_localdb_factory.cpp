// Choosing the backend by a file's first bytes, and refusing what is not a database.

#include "LocalDbTestSupport.h"

#include "localdb/AccessDatabase.h"
#include "localdb/LocalDatabaseFactory.h"
#include "localdb/SqliteDatabase.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace localdbtest;

// Each slot builds a file inside m_dir, passes its path to openLocalDatabase, and then checks
// either which backend type came back or the wording of the error.
class TestFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosesBackend_data();
    void choosesBackend();
    void refusesWhatIsNoDatabase_data();
    void refusesWhatIsNoDatabase();
    void namesTheFullPath();
    void damagedAccessFileDoesNotCrash_data();
    void damagedAccessFileDoesNotCrash();

private:
    // All files the slots copy, write or cut are made in this folder, so the fixtures themselves
    // are only ever read.
    QTemporaryDir m_dir;
};

void TestFactory::initTestCase()
{
    // Every later slot builds its paths inside m_dir, so a folder that could not be created stops
    // the whole run here.
    QVERIFY(m_dir.isValid());
}

void TestFactory::choosesBackend_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("access");
    QTest::newRow("jet3") << fixture(QStringLiteral("jet3-sample.mdb")) << true;
    QTest::newRow("jet4") << fixture(QStringLiteral("jet4-sample.mdb")) << true;
    QTest::newRow("jet4 empty") << fixture(QStringLiteral("jet4-empty.mdb")) << true;
    QTest::newRow("ace") << fixture(QStringLiteral("ace-sample.accdb")) << true;
    // The built default database ends in .mdb like the Access fixtures, but the false flag
    // requires a SqliteDatabase, so the factory must not trust the extension.
    QTest::newRow("sqlite") << QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb") << false;
}

void TestFactory::choosesBackend()
{
    QFETCH(QString, source);
    QFETCH(bool, access);
    if (!QFile::exists(source))
        QSKIP("the default LocalData.mdb is not built");
    // The name says nothing: the content decides.
    const QString path = m_dir.filePath(QStringLiteral("%1.dat").arg(QTest::currentDataTag()));
    // QFile::copy does not overwrite an existing target, so a file left behind by an earlier run
    // is removed first.
    QFile::remove(path);
    QVERIFY(QFile::copy(source, path));
    // Seeded with a marker, so a failed open that never set the error still prints something in
    // the QVERIFY2 message.
    QString error = QStringLiteral("stale");
    auto db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    // Exactly one of the two casts may succeed, and which one must match the access flag.
    QCOMPARE(dynamic_cast<AccessDatabase *>(db.get()) != nullptr, access);
    QCOMPARE(dynamic_cast<SqliteDatabase *>(db.get()) != nullptr, !access);
}

void TestFactory::refusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // A fixed seed gives the same 8192 bytes of noise on every run, so a failing row can be
    // reproduced.
    QRandomGenerator random(20240611);
    QByteArray noise(8192, '\0');
    for (char &c : noise)
        c = char(random.bounded(256));
    const QByteArray jet4 = fileBytes(fixture(QStringLiteral("jet4-sample.mdb")));
    QByteArray sqlite = fileBytes(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"));
    // Without the built database, a 16-byte SQLite header followed by 4096 bytes of 0x01 is used,
    // so the last two rows below still begin with a SQLite header.
    if (sqlite.isEmpty())
        sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x01');

    // The reason is only a substring the error must contain. The rows up to the ACE one must be
    // refused as neither format, and the later ones as damaged, even though their first bytes look
    // right.
    QTest::newRow("empty") << QByteArray() << "is empty";
    QTest::newRow("random bytes") << noise << "neither a SQLite nor a Microsoft Access";
    QTest::newRow("text") << QByteArray("SetItem,SetValue\n") << "neither";
    QTest::newRow("signature cut short") << jet4.left(12) << "neither";
    QTest::newRow("ace name in wrong place") << QByteArray("Standard ACE DB\0", 16) + noise << "neither";
    for (const char *name : {"jet3-sample.mdb", "jet4-sample.mdb", "ace-sample.accdb"})
        QTest::addRow("first 4 KiB of %s", name)
            << fileBytes(fixture(QString::fromLatin1(name))).left(4096) << "damaged, truncated";
    QTest::newRow("jet header, noise after") << jet4.left(4096) + noise << "damaged, truncated";
    QTest::newRow("jet signature, noise after") << jet4.left(20) + noise << "damaged, truncated";
    QTest::newRow("sqlite cut short") << sqlite.left(1024) << "malformed";
    QTest::newRow("sqlite header, noise after") << sqlite.left(100) + noise << "SQLite";
}

void TestFactory::refusesWhatIsNoDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The data tag in the file name keeps each row's file apart inside the shared folder.
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.mdb").arg(QTest::currentDataTag()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
    f.close();

    QString error;
    auto db = openLocalDatabase(path, &error);
    QVERIFY(!db);
    // The error must quote the path exactly as it was passed, inside double quotes.
    QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(fileBytes(path) == content);   // nothing was written into it
}

void TestFactory::namesTheFullPath()
{
    const QString previous = QDir::currentPath();
    // A relative name is resolved against the current folder, so the error must carry the absolute
    // path.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QString error;
    auto db = openLocalDatabase(QStringLiteral("LocalData.mdb"), &error);
    // The current folder is restored before any check, so a failing QVERIFY cannot leave it
    // changed for later slots.
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!db);
    QCOMPARE(error, QStringLiteral("The local database \"%1\" does not exist")
                        .arg(QDir(m_dir.path()).absoluteFilePath(QStringLiteral("LocalData.mdb"))));

    // An existing path that is a folder must be refused with its own message rather than treated
    // as a file.
    QVERIFY(!openLocalDatabase(m_dir.path(), &error));
    QVERIFY2(error.contains(QLatin1String("is a folder")), qPrintable(error));
    QVERIFY(!openLocalDatabase(QString(), nullptr));   // no error wanted: still no crash
}

void TestFactory::damagedAccessFileDoesNotCrash_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("keep");
    // For example, 118784 / 2 keeps 59392 bytes of the Jet 3 file, while the ACE row keeps a fixed
    // 200000 bytes.
    QTest::newRow("jet3 half") << "jet3-sample.mdb" << 118784 / 2;
    QTest::newRow("jet4 half") << "jet4-sample.mdb" << 241664 / 2;
    QTest::newRow("ace half") << "ace-sample.accdb" << 200000;
}

// A file cut after its catalogue opens; what is gone reads as an error, not a crash.
void TestFactory::damagedAccessFileDoesNotCrash()
{
    QFETCH(QString, file);
    QFETCH(int, keep);
    const QString path = m_dir.filePath(QStringLiteral("cut-") + file);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileBytes(fixture(file)).left(keep));
    f.close();
    QString error;
    auto db = openLocalDatabase(path, &error);
    // The cut file may already fail to open; then only the path in the message is checked.
    if (!db) {
        QVERIFY(error.contains(path));
        return;
    }
    auto *access = dynamic_cast<AccessDatabase *>(db.get());
    QVERIFY(access);
    // Table names come from the uncut fixture, so tables whose pages were cut away are still
    // requested and must fail with the path in the error.
    const QStringList names = mdbTables(fixture(file));
    for (const QString &name : names) {
        DbTable t;
        if (!access->readTable(name, t))
            QVERIFY2(access->error().contains(path), qPrintable(access->error()));
    }
    const QByteArray before = fileBytes(path);
    // Writing NormalParam into this file must still succeed, but only by logging a warning that
    // contains "is kept in" and leaving the database bytes untouched, as the comparison after it
    // checks.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is kept in")));
    QVERIFY(access->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    QVERIFY(fileBytes(path) == before);
}

QTEST_GUILESS_MAIN(TestFactory)
#include "tst_localdb_factory.moc"
