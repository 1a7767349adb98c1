// A local database that cannot be used stops the start with a message naming it,
// quickly, before any window or settings file exists.

#include "../LocalDbTestSupport.h"

#include "app/ClientApp.h"
#include "core/NetD.h"

#include <QDir>
#include <QtTest>

using namespace localdbtest;

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // netD() is reset before every row, so state left by an earlier start cannot reach the next
    // one.
    void init() { netD().reset(); }
    void unusableDatabaseStopsTheStart_data();
    void unusableDatabaseStopsTheStart();
};

void TestStartup::unusableDatabaseStopsTheStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray jet4 = fileBytes(fixture(QStringLiteral("jet4-sample.mdb")));
    QByteArray zeroedCatalogue = jet4;
    // Overwrites the third 4096-byte block with zeros and leaves the file's length unchanged.
    zeroedCatalogue.replace(2 * 4096, 4096, QByteArray(4096, '\0'));
    // A cut that left libmdb's catalogue read looping for ever.
    QTest::newRow("catalogue cut") << jet4.left(133120) << "damaged, truncated";
    QTest::newRow("catalogue zeroed") << zeroedCatalogue << "damaged, truncated";
    QTest::newRow("first page only") << jet4.left(4096) << "damaged, truncated";
}

void TestStartup::unusableDatabaseStopsTheStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("LocalData.mdb"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
    f.close();

    ClientApp app;
    QString error;
    // start must fail. Its error must name the file and the folder, with native separators, and
    // must contain the row's reason.
    QVERIFY(!app.start(path, dir.path(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot open the local database \"LocalData.mdb\" in the folder \"%1\"")
                                  .arg(QDir::toNativeSeparators(dir.path()))),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // There is no main window, and the folder holds only the database, so the start stopped before
    // any settings file was written.
    QVERIFY(!app.mainWindow());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LocalData.mdb")});
}

QTEST_MAIN(TestStartup)
#include "tst_localdb_startup.moc"
