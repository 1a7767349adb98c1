// Reading Microsoft Access files: every value as mdb-export prints it.

#include "LocalDbTestSupport.h"

#include "localdb/AccessDatabase.h"
#include "localdb/JetDataPage.h"
#include "localdb/LocalDatabaseFactory.h"

#include <QtTest>

#include <clocale>

using namespace localdbtest;

// Each row copies its fixture into m_dir and compares what AccessDatabase reads with what
// mdb-export or mdb-tables print for the same copy.
class TestAccessRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readMatchesExport_data();
    void readMatchesExport();
    void tableNamesMatchTool_data();
    void tableNamesMatchTool();
    void knownValues_data();
    void knownValues();
    void nullsMatchExport_data();
    void nullsMatchExport();
    void missingTable_data();
    void missingTable();
    void valuesIgnoreLocale_data();
    void valuesIgnoreLocale();

private:
    QTemporaryDir m_dir;
};

void TestAccessRead::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without both tools there is nothing to compare against, so the whole class is skipped.
    if (mdbTool("mdb-export").isEmpty() || mdbTool("mdb-tables").isEmpty())
        QSKIP("mdb-export is not installed");
}

void TestAccessRead::readMatchesExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // Both the jet3 and the ace fixtures hold Table1 to Table4; the jet4 fixture holds only users.
    for (const char *file : {"jet3-sample.mdb", "ace-sample.accdb"})
        for (const char *table : {"Table1", "Table2", "Table3", "Table4"})
            QTest::addRow("%s %s", file, table) << file << table;
    QTest::addRow("jet4 users") << "jet4-sample.mdb" << "users";
    // Names are matched the way Access matches them.
    QTest::addRow("jet4 USERS") << "jet4-sample.mdb" << "USERS";
}

void TestAccessRead::readMatchesExport()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    // copyFixture removes any earlier copy first, so each row starts from the fixture's own bytes.
    const QString path = copyFixture(m_dir, file);
    QVERIFY(!path.isEmpty());

    DbTable expected;
    QString why;
    QVERIFY2(mdbExport(path, table, &expected, &why), qPrintable(why));

    QString error;
    // openLocalDatabase picks the reader from the file, and both .mdb and .accdb must come back as
    // AccessDatabase.
    std::unique_ptr<LocalDatabase> db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    QVERIFY(dynamic_cast<AccessDatabase *>(db.get()));
    DbTable actual;
    QVERIFY2(db->readTable(table, actual), qPrintable(db->error()));
    QVERIFY(db->error().isEmpty());
    QCOMPARE(actual.columns, expected.columns);
    QCOMPARE(actual.rows.size(), expected.rows.size());
    // Rows are compared one at a time, so a failure names the first row that differs.
    for (qsizetype r = 0; r < expected.rows.size(); ++r)
        QCOMPARE(actual.rows.at(r), expected.rows.at(r));

    // A second read of the same open file gives the same.
    DbTable again;
    QVERIFY(db->readTable(table, again));
    QCOMPARE(again.rows, actual.rows);
}

void TestAccessRead::tableNamesMatchTool_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::newRow("jet3") << "jet3-sample.mdb" << 4;
    QTest::newRow("jet4") << "jet4-sample.mdb" << 1;
    QTest::newRow("ace") << "ace-sample.accdb" << 4;
    QTest::newRow("jet4 empty") << "jet4-empty.mdb" << 0;
}

void TestAccessRead::tableNamesMatchTool()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    const QString path = copyFixture(m_dir, file);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    const QStringList names = db->tableNames();
    QCOMPARE(names.size(), count);
    // The names must match mdb-tables -1 in the same order; the empty file has no user tables at
    // all.
    QCOMPARE(names, mdbTables(path));
}

void TestAccessRead::knownValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // Text, byte, integer, long, double, date, currency and boolean columns.
    const QList<std::pair<const char *, const char *>> table1 = {
        {"A", "abcdefg"}, {"B", "hijklmnop"}, {"C", "2"}, {"D", "222"}, {"E", "333333333"},
        {"F", "444.555"}, {"G", "09/21/74 00:00:00"}, {"H", "3.5000"}, {"I", "1"}};
    // Row 1 of Table1 holds the same values in both files. Dates print with a two-digit year and a
    // time, currency with four decimals, and booleans as 1 or 0.
    for (const char *file : {"jet3-sample.mdb", "ace-sample.accdb"})
        for (const auto &[column, value] : table1)
            QTest::addRow("%s %s", file, column) << file << "Table1" << 1 << column << value;
    QTest::newRow("false boolean") << "jet3-sample.mdb" << "Table1" << 0 << "I" << "0";
    QTest::newRow("zero currency") << "ace-sample.accdb" << "Table1" << 0 << "H" << "0.0000";
    QTest::newRow("jet4 ucs-2 text") << "jet4-sample.mdb" << "users" << 1 << "c_user_pwd"
                                     << "X03MO1qnZdYdgyfeuILPmQ==";
    // A blank stored text reads as one space, not as an empty string.
    QTest::newRow("jet4 blank text") << "jet4-sample.mdb" << "users" << 0 << "c_user_pwd" << " ";
    QTest::newRow("jet4 negative") << "jet4-sample.mdb" << "users" << 0 << "i_user_merch" << "-1";
    QTest::newRow("jet4 fixed text") << "jet4-sample.mdb" << "users" << 0 << "c_flag_" << "N";
    QTest::newRow("jet4 date") << "jet4-sample.mdb" << "users" << 0 << "d_stamp_"
                               << "11/05/09 23:41:28";
}

void TestAccessRead::knownValues()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    QString error;
    auto db = AccessDatabase::open(copyFixture(m_dir, file), &error);
    QVERIFY2(db, qPrintable(error));
    DbTable t;
    QVERIFY(db->readTable(table, t));
    // Row and column are checked first, so a bad data row fails here rather than inside value().
    QVERIFY(row < t.rows.size());
    QVERIFY(t.column(column) >= 0);
    QCOMPARE(t.value(t.rows.at(row), column), expected);
    if (table == QLatin1String("Table1"))
        QCOMPARE(t.columns.size(), 9);
}

void TestAccessRead::nullsMatchExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("jet3");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("nullBit");
    QTest::addColumn<QString>("column");
    // Data pages of the fixtures (found with libmdb, checked below by their content).
    QTest::newRow("jet3 text") << "jet3-sample.mdb" << 31 << true << "Table1" << 1 << 1 << "B";
    QTest::newRow("jet3 long") << "jet3-sample.mdb" << 31 << true << "Table1" << 1 << 4 << "E";
    QTest::newRow("jet3 date") << "jet3-sample.mdb" << 31 << true << "Table1" << 0 << 6 << "G";
    QTest::newRow("ace currency") << "ace-sample.accdb" << 64 << false << "Table1" << 1 << 7 << "H";
    QTest::newRow("ace text") << "ace-sample.accdb" << 64 << false << "Table1" << 0 << 0 << "A";
    QTest::newRow("jet4 text") << "jet4-sample.mdb" << 23 << false << "users" << 1 << 2
                               << "c_user_pwd";
    QTest::newRow("jet4 long") << "jet4-sample.mdb" << 23 << false << "users" << 0 << 7
                               << "i_user_merch";
}

// The fixtures hold no NULL, so one is made by clearing a bit of a row's null mask.
void TestAccessRead::nullsMatchExport()
{
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(bool, jet3);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, nullBit);
    QFETCH(QString, column);
    // The copy gets its own "null-" name, so the altered file never replaces the plain copy used
    // by the other rows.
    const QString path = copyFixture(m_dir, file, QStringLiteral("null-") + file);

    DbTable before;
    QString why;
    QVERIFY2(mdbExport(path, table, &before, &why), qPrintable(why));
    const int c = before.column(column);
    // The value must be present before the change, so clearing the bit is what turns it into a
    // NULL.
    QVERIFY(!before.rows.at(row).at(c).isEmpty());

    JetDataPage::Format format;
    // Jet3 pages are 2048 bytes with the row count at offset 8, while the other formats use 4096
    // and 12. Page n starts at n × pageSize.
    format.pageSize = jet3 ? 2048 : 4096;
    format.rowCountOffset = jet3 ? 8 : 12;
    format.jet3 = jet3;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(page) * format.pageSize));
    QByteArray bytes = f.read(format.pageSize);
    const JetDataPage p(bytes, format);
    int start = 0, length = 0;
    QVERIFY(p.rowExtent(row, &start, &length));
    // A row begins with its column count: one byte in jet3, two little-endian bytes otherwise. It
    // must equal the table's column count, which confirms that the page and row are the right
    // ones.
    const int columns = jet3 ? quint8(bytes.at(start)) : quint8(bytes.at(start)) | (quint8(bytes.at(start + 1)) << 8);
    QCOMPARE(columns, before.columns.size());
    // The null mask takes the row's last (columns + 7) / 8 bytes, one bit per column. For Table1's
    // 9 columns that is 2 bytes, and nullBit 7 (column H) is bit 7 of the byte at start + length -
    // 2.
    const int maskByte = start + length - (columns + 7) / 8 + nullBit / 8;
    // A set bit marks a present value, so it must be set before, and clearing it makes the NULL.
    QVERIFY(quint8(bytes.at(maskByte)) & (1 << (nullBit % 8)));
    bytes[maskByte] = char(quint8(bytes.at(maskByte)) & ~(1 << (nullBit % 8)));
    QVERIFY(f.seek(qint64(page) * format.pageSize));
    QCOMPARE(f.write(bytes), qint64(format.pageSize));
    f.close();

    DbTable expected;
    QVERIFY2(mdbExport(path, table, &expected, &why), qPrintable(why));
    QCOMPARE(expected.rows.at(row).at(c), QString());   // the oracle sees the NULL

    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    DbTable actual;
    QVERIFY(db->readTable(table, actual));
    QCOMPARE(actual.columns, expected.columns);
    QCOMPARE(actual.rows, expected.rows);
    // Clearing that one cell in the first export must give exactly what was read, so no other
    // value moved.
    before.rows[row][c].clear();
    QCOMPARE(actual.rows, before.rows);   // nothing else moved
}

void TestAccessRead::missingTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::newRow("settings table") << "jet4-empty.mdb" << "NormalParam";
    QTest::newRow("catalogue table") << "jet4-empty.mdb" << "ParamProperty";
    QTest::newRow("table of another file") << "jet4-empty.mdb" << "users";
    QTest::newRow("empty name") << "jet4-empty.mdb" << "";
    QTest::newRow("statement as name") << "jet4-sample.mdb" << "users; drop table users";
    QTest::newRow("overlong name") << "jet4-sample.mdb" << QString(400, u'u');
    QTest::newRow("jet3") << "jet3-sample.mdb" << "Table5";
}

void TestAccessRead::missingTable()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    const QString path = copyFixture(m_dir, file);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    DbTable out;
    // out starts with a stale column to show that a failed read empties it.
    out.columns = {QStringLiteral("stale")};
    QVERIFY(!db->readTable(table, out));
    QVERIFY(out.columns.isEmpty() && out.rows.isEmpty());
    // The message quotes the name, names the file and says it does not exist; the failed read also
    // creates no sidecar file.
    QVERIFY2(db->error().contains(QStringLiteral("\"%1\"").arg(table)), qPrintable(db->error()));
    QVERIFY2(db->error().contains(path), qPrintable(db->error()));
    QVERIFY(db->error().contains(QLatin1String("does not exist")));
    QVERIFY(!QFile::exists(db->sidecarPath()));

    // A failure does not spoil the next call.
    const QString existing = db->tableNames().value(0);
    // After a failure, reading an existing table succeeds and leaves no error behind.
    if (!existing.isEmpty()) {
        QVERIFY(db->readTable(existing, out));
        QVERIFY(db->error().isEmpty());
    }
}

void TestAccessRead::valuesIgnoreLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    // Three locales by three files give nine rows.
    for (const char *locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"})
        for (const char *file : {"jet3-sample.mdb", "jet4-sample.mdb", "ace-sample.accdb"})
            QTest::addRow("%s %s", locale, file) << locale << file;
}

// The application takes the C library's locale from the environment; numbers, dates
// and currency must still read as the file holds them (mdb-export never sets a locale).
void TestAccessRead::valuesIgnoreLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    const QString path = copyFixture(m_dir, file);
    // A later setlocale call may overwrite the string returned here, so the name is copied first.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, locale.toLatin1().constData()))
        QSKIP("the locale is not installed (Debian: locales-all)");
    // The guard puts the previous locale back when the function returns, including when a failed
    // check returns early.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, previous.constData()); });
    // The locale is in force for the C library: this is what libmdb printed with.
    if (locale.startsWith(QLatin1String("de")))
        QCOMPARE(QByteArray::number(0) + std::localeconv()->decimal_point, QByteArray("0,"));

    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    const QStringList names = db->tableNames();
    QVERIFY(!names.isEmpty());
    // Every table is compared with mdb-export while the same locale is in force.
    for (const QString &name : names) {
        DbTable expected;
        QString why;
        QVERIFY2(mdbExport(path, name, &expected, &why), qPrintable(why));
        DbTable actual;
        QVERIFY2(db->readTable(name, actual), qPrintable(db->error()));
        QCOMPARE(actual.columns, expected.columns);
        QCOMPARE(actual.rows, expected.rows);
    }
}

// QTEST_GUILESS_MAIN is enough here, since reading the files needs no widgets.
QTEST_GUILESS_MAIN(TestAccessRead)
#include "tst_localdb_accessread.moc"
