// The settings file kept for a database that cannot take them: where it lives, its text
// form and how it is laid over the NormalParam rows.

#include "localdb/NormalParamSidecar.h"

#include "protocol/localdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Items = NormalParamSidecar::Items;

// init gives each test function a fresh folder and points the sidecar user folder at its config
// subfolder, so files from one test never show up in another.
class TestSidecar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void readsHandWrittenText();
    void removeDropsFileWhenEmpty();
    void databasesOfOneNameKeptApart();
    void fileBesideTheDatabaseStillRead();
    void overlay_data();
    void overlay();

private:
    // Held by pointer so init can replace the folder before each test function; the old folder is
    // deleted along with its files when the pointer is reassigned.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
};

void TestSidecar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = m_dir->filePath(QStringLiteral("LocalData.mdb"));
    // Set before any NormalParamSidecar is built, because the sidecar paths checked below are
    // derived from this folder.
    NormalParamSidecar::setUserFolder(m_dir->filePath(QStringLiteral("config")));
}

void TestSidecar::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");   // as written into the file
    QTest::newRow("plain") << "LogoPosition" << "60 60 70 320" << "LogoPosition=60 60 70 320";
    QTest::newRow("comma kept as text") << "ServerPortStr" << "5212,6000" << "ServerPortStr=5212,6000";
    QTest::newRow("equals in value") << "a" << "b=c" << "a=b=c";
    // An equals sign is escaped only in the key, since the first bare = on a line splits key from
    // value.
    QTest::newRow("equals in key") << "a=b" << "c" << "a\\=b=c";
    // A leading ;, # or [ would read as a comment or a section, so each is escaped; the closing ]
    // is not.
    QTest::newRow("comment and section marks in key") << ";#[x]" << "v" << "\\;\\#\\[x]=v";
    QTest::newRow("line breaks") << "k" << "one\ntwo\r\nthree" << "k=one\\ntwo\\r\\nthree";
    // Every backslash is doubled: the key C:\dir is written as C:\\dir, and the value \\server\n,
    // whose \n is a literal backslash and n, is written as \\\\server\\n.
    QTest::newRow("backslashes") << "C:\\dir" << "\\\\server\\n" << "C:\\\\dir=\\\\\\\\server\\\\n";
    QTest::newRow("blanks kept") << " k " << " v " << " k = v ";
    QTest::newRow("empty value") << "k" << "" << "k=";
    QTest::newRow("unicode") << "Grüße" << "✓ Ω" << "Grüße=✓ Ω";
}

void TestSidecar::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, line);
    NormalParamSidecar sidecar(m_db);
    // The file sits in the user folder, named after the database with a dash and a part that
    // differs per database, and ends in .settings.
    QVERIFY(sidecar.path().startsWith(m_dir->filePath(QStringLiteral("config/LocalData.mdb-"))));
    QVERIFY(sidecar.path().endsWith(QStringLiteral(".settings")));
    QString error;
    // "First" is set first, so the second set edits an existing file, and load must return the
    // items in the order they were first set.
    QVERIFY(sidecar.set(QStringLiteral("First"), QStringLiteral("1"), &error));
    QVERIFY2(sidecar.set(key, value, &error), qPrintable(error));

    QFile f(sidecar.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("[NormalParam]")));
    QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));

    Items items;
    QVERIFY(NormalParamSidecar(m_db).load(&items, &error));
    QCOMPARE(items, (Items{{"First", "1"}, {key, value}}));
}

void TestSidecar::readsHandWrittenText()
{
    QFile f(NormalParamSidecar(m_db).path());
    QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Lines outside the section, lines in other sections, comments and lines without = are
    // skipped. The section name matches regardless of case, the \r endings are dropped, a repeated
    // key keeps its first place but takes its last value, and a lone trailing backslash stays a
    // backslash.
    f.write("LogoPosition=outside any section\r\n"
            "[Other]\r\n"
            "LogoPosition=other section\r\n"
            "[normalparam]\r\n"
            "; a comment\r\n"
            "# another\r\n"
            "no separator here\r\n"
            "LogoPosition=1 2 3 4\r\n"
            "CanvasSelect=0\r\n"
            "LogoPosition=5 6 7 8\r\n"
            "Trailing=\\\r\n");
    f.close();
    Items items;
    QString error;
    QVERIFY(NormalParamSidecar(m_db).load(&items, &error));
    QCOMPARE(items, (Items{{"LogoPosition", "5 6 7 8"}, {"CanvasSelect", "0"}, {"Trailing", "\\"}}));
}

void TestSidecar::removeDropsFileWhenEmpty()
{
    NormalParamSidecar sidecar(m_db);
    QString error;
    QVERIFY(sidecar.remove(QStringLiteral("absent"), &error));   // no file: nothing to do
    QVERIFY(!QFile::exists(sidecar.path()));
    QVERIFY(sidecar.set(QStringLiteral("a"), QStringLiteral("1"), &error));
    QVERIFY(sidecar.set(QStringLiteral("b"), QStringLiteral("2"), &error));
    // Setting "a" again changes its value but keeps its first place, so the order is a, then b.
    QVERIFY(sidecar.set(QStringLiteral("a"), QStringLiteral("3"), &error));
    Items items;
    QVERIFY(sidecar.load(&items, &error));
    QCOMPARE(items, (Items{{"a", "3"}, {"b", "2"}}));
    QVERIFY(sidecar.remove(QStringLiteral("a"), &error));
    QVERIFY(sidecar.load(&items, &error));
    QCOMPARE(items, (Items{{"b", "2"}}));
    QVERIFY(sidecar.remove(QStringLiteral("b"), &error));
    // Removing the last item deletes the file instead of leaving an empty section.
    QVERIFY(!QFile::exists(sidecar.path()));
}

// Two folders each with a LocalData.mdb: their settings do not mix.
void TestSidecar::databasesOfOneNameKeptApart()
{
    // The other database file is never created; only its path matters for the sidecar location.
    const QString other = m_dir->filePath(QStringLiteral("other/LocalData.mdb"));
    QString error;
    QVERIFY(NormalParamSidecar(m_db).set(QStringLiteral("a"), QStringLiteral("1"), &error));
    QVERIFY(NormalParamSidecar(other).set(QStringLiteral("a"), QStringLiteral("2"), &error));
    QVERIFY(NormalParamSidecar(m_db).path() != NormalParamSidecar(other).path());
    Items items;
    QVERIFY(NormalParamSidecar(m_db).load(&items, &error));
    QCOMPARE(items, (Items{{"a", "1"}}));
    QVERIFY(NormalParamSidecar(other).load(&items, &error));
    QCOMPARE(items, (Items{{"a", "2"}}));
}

// Earlier versions kept the file beside the database: still read, under the user's
// file, and a value written into the database drops the item from both.
void TestSidecar::fileBesideTheDatabaseStillRead()
{
    QFile f(m_db + QStringLiteral(".settings"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[NormalParam]\nLogoPosition=1 2 3 4\nCanvasSelect=0\n");
    f.close();
    NormalParamSidecar sidecar(m_db);
    QString error;
    // The new value goes into the user's file, and on load it takes precedence over the same key
    // in the file beside the database.
    QVERIFY(sidecar.set(QStringLiteral("LogoPosition"), QStringLiteral("5 6 7 8"), &error));
    Items items;
    QVERIFY(sidecar.load(&items, &error));
    QCOMPARE(items, (Items{{"LogoPosition", "5 6 7 8"}, {"CanvasSelect", "0"}}));
    QVERIFY(sidecar.remove(QStringLiteral("LogoPosition"), &error));
    QVERIFY(sidecar.load(&items, &error));
    QCOMPARE(items, (Items{{"CanvasSelect", "0"}}));
    // With LogoPosition gone, the user's file holds nothing and is deleted, while CanvasSelect is
    // still read from the older file.
    QVERIFY(!QFile::exists(sidecar.path()));
    QVERIFY(sidecar.remove(QStringLiteral("CanvasSelect"), &error));
    // Removing the last item the older file still held deletes that file too.
    QVERIFY(!QFile::exists(m_db + QStringLiteral(".settings")));
}

void TestSidecar::overlay_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<Items>("items");
    QTest::addColumn<QStringList>("expectedColumns");
    QTest::addColumn<QList<QStringList>>("expectedRows");

    const QStringList cols{"SetItem", "SetValue"};
    QTest::newRow("nothing kept") << cols << QList<QStringList>{{"a", "1"}} << Items{} << cols
                                  << QList<QStringList>{{"a", "1"}};
    // Every row whose item matches is updated, and items with no matching row are appended in item
    // order.
    QTest::newRow("update every matching row, append the rest")
        << cols << QList<QStringList>{{"a", "1"}, {"b", "2"}, {"a", "3"}}
        << Items{{"a", "9"}, {"c", "7"}} << cols
        << QList<QStringList>{{"a", "9"}, {"b", "2"}, {"a", "9"}, {"c", "7"}};
    QTest::newRow("item names match exactly")
        << cols << QList<QStringList>{{"A", "1"}} << Items{{"a", "2"}} << cols
        << QList<QStringList>{{"A", "1"}, {"a", "2"}};
    // Column names match regardless of case and position, and an appended row leaves the other
    // columns empty.
    QTest::newRow("columns found by name in any order")
        << QStringList{"ID", "setvalue", "SETITEM"} << QList<QStringList>{{"1", "old", "a"}}
        << Items{{"a", "new"}, {"b", "x"}} << QStringList{"ID", "setvalue", "SETITEM"}
        << QList<QStringList>{{"1", "new", "a"}, {"", "x", "b"}};
    // Missing columns are appended, and existing rows are padded with empty strings to the new
    // width.
    QTest::newRow("missing columns added") << QStringList{"Other"} << QList<QStringList>{{"o"}}
                                           << Items{{"a", "1"}}
                                           << QStringList{"Other", "SetItem", "SetValue"}
                                           << QList<QStringList>{{"o", "", ""}, {"", "a", "1"}};
    QTest::newRow("short rows padded") << cols << QList<QStringList>{{"a"}} << Items{{"a", "1"}}
                                       << cols << QList<QStringList>{{"a", "1"}};
}

void TestSidecar::overlay()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(Items, items);
    QFETCH(QStringList, expectedColumns);
    QFETCH(QList<QStringList>, expectedRows);
    DbTable table;
    table.columns = columns;
    table.rows = rows;
    // overlay changes the table in place; nothing is returned.
    NormalParamSidecar::overlay(table, items);
    QCOMPARE(table.columns, expectedColumns);
    QCOMPARE(table.rows, expectedRows);
}

QTEST_GUILESS_MAIN(TestSidecar)
#include "tst_localdb_sidecar.moc"
