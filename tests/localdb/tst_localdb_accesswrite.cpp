// Writing into Microsoft Access files: through a verified copy or not at all, and the
// settings that cannot be written kept beside the file.

#include "LocalDbTestSupport.h"

#include "localdb/AccessDatabase.h"
#include "localdb/LocalDatabaseFactory.h"

#include <QDir>
#include <QtTest>

using namespace localdbtest;

using CellUpdate = AccessDatabase::CellUpdate;
Q_DECLARE_METATYPE(AccessDatabase::CellUpdate)

namespace {

// Every table of the file as mdb-export prints it, by name.
QList<QPair<QString, DbTable>> exportAll(const QString &path)
{
    QList<QPair<QString, DbTable>> tables;
    for (const QString &name : mdbTables(path)) {
        DbTable t;
        QString why;
        if (!mdbExport(path, name, &t, &why))
            t.columns = {why};
        tables.append({name, t});
    }
    return tables;
}

const QRegularExpression KeptAside(QStringLiteral("^Cannot write into the Microsoft Access database .*\\. "
                                                  "The setting \".*\" is kept in \".*\\.settings\" instead\\.$"));

} // namespace

class TestAccessWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void writesThroughVerifiedCopy_data();
    void writesThroughVerifiedCopy();
    void refusalLeavesFileUntouched_data();
    void refusalLeavesFileUntouched();
    void sameValueDoesNotTouchFile();
    void readOnlyFileIsRefused();
    void settingsFallBackBesideFile_data();
    void settingsFallBackBesideFile();
    void fallbackKeepsAwkwardText();
    void fallbackFailureIsReported();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAccessWrite::initTestCase()
{
    if (mdbTool("mdb-export").isEmpty() || mdbTool("mdb-tables").isEmpty())
        QSKIP("mdb-export is not installed");
}

void TestAccessWrite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAccessWrite::writesThroughVerifiedCopy_data()
{
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("rows");

    // users.c_user_pwd (Text 32, in no index) of the Jet 4 sample.
    QTest::newRow("shorter, lowest row") << "c_user_login" << "admin" << "pw" << QList<int>{1};
    QTest::newRow("longer, upper row") << "c_user_login" << "CORE USER"
                                       << "exactly thirty-two characters!!!" << QList<int>{0};
    QTest::newRow("empty") << "i_user_id" << "1" << "" << QList<int>{0};
    QTest::newRow("beyond latin-1") << "i_user_id" << "2" << "Grüße ✓ Ω" << QList<int>{1};
    QTest::newRow("quote and comma") << "i_user_id" << "2" << "a \"b\", c" << QList<int>{1};
    QTest::newRow("every matching row") << "i_user_flags" << "1" << "same for both"
                                        << QList<int>{0, 1};
    QTest::newRow("date as key") << "d_stamp_" << "10/22/09 03:57:13" << "by date" << QList<int>{1};
}

void TestAccessWrite::writesThroughVerifiedCopy()
{
    QFETCH(QString, keyColumn);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QList<int>, rows);
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    const QByteArray before = fileBytes(path);
    const QFile::Permissions permissions = QFile::permissions(path);
    auto expected = exportAll(path);
    QCOMPARE(expected.size(), 1);
    DbTable &users = expected[0].second;
    const int col = users.column(QStringLiteral("c_user_pwd"));
    for (int r : rows)
        users.rows[r][col] = value;

    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), keyColumn, key, QStringLiteral("c_user_pwd"), value),
             CellUpdate::Written);
    QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));

    // The oracle reads every table as expected: the cells changed, nothing else.
    const auto after = exportAll(path);
    QCOMPARE(after.size(), expected.size());
    QCOMPARE(after.at(0).first, expected.at(0).first);
    QCOMPARE(after.at(0).second.columns, users.columns);
    QCOMPARE(after.at(0).second.rows, users.rows);

    // Only the table's data page changed; the file kept its size.
    const QByteArray now = fileBytes(path);
    QCOMPARE(now.size(), before.size());
    const qsizetype page = 23 * 4096;
    QCOMPARE(now.left(page), before.left(page));
    QCOMPARE(now.mid(page + 4096), before.mid(page + 4096));
    QVERIFY(now != before);
    QCOMPARE(QFile::permissions(path), permissions);

    // The same object and a fresh one read the new file.
    DbTable read;
    QVERIFY(db->readTable(QStringLiteral("users"), read));
    QCOMPARE(read.rows, users.rows);
    auto fresh = openLocalDatabase(path, &error);
    QVERIFY2(fresh, qPrintable(error));
    QVERIFY(fresh->readTable(QStringLiteral("users"), read));
    QCOMPARE(read.rows, users.rows);

    // No copy is left behind, and no settings file appeared.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("jet4-sample.mdb")});
}

void TestAccessWrite::refusalLeavesFileUntouched_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<CellUpdate>("result");
    QTest::addColumn<QString>("reason");

    const QString jet4 = QStringLiteral("jet4-sample.mdb");
    QTest::newRow("too long") << jet4 << "users" << "i_user_id" << "2" << "c_user_pwd"
                              << QString(33, u'x') << CellUpdate::Refused << "longer than the 32";
    QTest::newRow("indexed column") << jet4 << "users" << "i_user_id" << "2" << "c_user_name"
                                    << "x" << CellUpdate::Refused << "index";
    QTest::newRow("fixed-length text") << jet4 << "users" << "i_user_id" << "2" << "c_flag_"
                                       << "Y" << CellUpdate::Refused << "variable-length text";
    QTest::newRow("number column") << jet4 << "users" << "i_user_id" << "2" << "i_user_type"
                                   << "7" << CellUpdate::Refused << "variable-length text";
    QTest::newRow("no such column") << jet4 << "users" << "i_user_id" << "2" << "nothing"
                                    << "7" << CellUpdate::Refused << "no column \"nothing\"";
    QTest::newRow("no such table") << jet4 << "NormalParam" << "SetItem" << "LogoPosition"
                                   << "SetValue" << "1 2 3 4" << CellUpdate::Refused
                                   << "no table \"NormalParam\"";
    QTest::newRow("no such row") << jet4 << "users" << "c_user_login" << "nobody" << "c_user_pwd"
                                 << "x" << CellUpdate::NoSuchRow << "never added";
    QTest::newRow("key differs in case") << jet4 << "users" << "c_user_login" << "ADMIN"
                                         << "c_user_pwd" << "x" << CellUpdate::NoSuchRow << "no row";
    // The text columns of the Jet 3 and ACE samples all serve an index.
    QTest::newRow("jet3 primary key") << "jet3-sample.mdb" << "Table1" << "C" << "2" << "A"
                                      << "z" << CellUpdate::Refused << "index \"PrimaryKey\"";
    QTest::newRow("jet3 index") << "jet3-sample.mdb" << "Table1" << "A" << "a" << "B"
                                << "z" << CellUpdate::Refused << "index \"B\"";
    QTest::newRow("ace index") << "ace-sample.accdb" << "Table1" << "A" << "abcdefg" << "B"
                               << "z" << CellUpdate::Refused << "index \"B\"";
    QTest::newRow("empty file") << "jet4-empty.mdb" << "users" << "a" << "b" << "c"
                                << "z" << CellUpdate::Refused << "no table";
}

void TestAccessWrite::refusalLeavesFileUntouched()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(CellUpdate, result);
    QFETCH(QString, reason);
    const QString path = copyFixture(*m_dir, file);
    const QByteArray before = fileBytes(path);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->updateTextCell(table, keyColumn, key, column, value), result);
    QVERIFY2(db->error().contains(reason), qPrintable(db->error()));
    QVERIFY(db->error().contains(path));
    QVERIFY(fileBytes(path) == before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
    // Still readable through the same object.
    for (const QString &name : db->tableNames()) {
        DbTable t;
        QVERIFY2(db->readTable(name, t), qPrintable(db->error()));
    }
}

void TestAccessWrite::sameValueDoesNotTouchFile()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    const QDateTime stamp = QFileInfo(path).lastModified();
    const QByteArray before = fileBytes(path);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("c_user_login"),
                                QStringLiteral("admin"), QStringLiteral("c_user_pwd"),
                                QStringLiteral("X03MO1qnZdYdgyfeuILPmQ==")),
             CellUpdate::Unchanged);
    QVERIFY(db->error().isEmpty());
    QVERIFY(fileBytes(path) == before);
    QCOMPARE(QFileInfo(path).lastModified(), stamp);
}

void TestAccessWrite::readOnlyFileIsRefused()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup
                                            | QFile::ReadOther));
    const QByteArray before = fileBytes(path);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("i_user_id"),
                                QStringLiteral("2"), QStringLiteral("c_user_pwd"), QStringLiteral("new")),
             CellUpdate::Refused);
    QVERIFY2(db->error().contains(QLatin1String("read-only")), qPrintable(db->error()));
    QVERIFY(fileBytes(path) == before);

    // A setting still has a place to go.
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    QVERIFY(fileBytes(path) == before);
    DbTable settings;
    QVERIFY(db->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, (QList<QStringList>{{"LogoPosition", "60 60 70 320"}}));
}

void TestAccessWrite::settingsFallBackBesideFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("jet3") << "jet3-sample.mdb";
    QTest::newRow("jet4") << "jet4-sample.mdb";
    QTest::newRow("jet4 without tables") << "jet4-empty.mdb";
    QTest::newRow("ace") << "ace-sample.accdb";
}

// The samples have no NormalParam table, so every setting goes beside the file.
void TestAccessWrite::settingsFallBackBesideFile()
{
    QFETCH(QString, file);
    const QString path = copyFixture(*m_dir, file);
    const QByteArray before = fileBytes(path);
    const auto exportedBefore = exportAll(path);
    QString error;
    auto db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    DbTable settings;
    QVERIFY(!db->readTable(QStringLiteral("NormalParam"), settings));

    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("CanvasSelect"), QStringLiteral("1")));
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("80 40 10 20")));

    const QList<QStringList> expected{{"LogoPosition", "80 40 10 20"}, {"CanvasSelect", "1"}};
    QVERIFY(db->readTable(QStringLiteral("normalparam"), settings));
    QCOMPARE(settings.columns, (QStringList{"SetItem", "SetValue"}));
    QCOMPARE(settings.rows, expected);

    // The database file is untouched and still exports the same.
    QVERIFY(fileBytes(path) == before);
    const auto exportedAfter = exportAll(path);
    QCOMPARE(exportedAfter.size(), exportedBefore.size());
    for (qsizetype i = 0; i < exportedAfter.size(); ++i) {
        QCOMPARE(exportedAfter.at(i).first, exportedBefore.at(i).first);
        QCOMPARE(exportedAfter.at(i).second.rows, exportedBefore.at(i).second.rows);
    }

    // Plain INI text beside the file, read again by the next run.
    const QString sidecar = path + QStringLiteral(".settings");
    const QString text = QString::fromUtf8(fileBytes(sidecar));
    QVERIFY2(text.contains(QLatin1String("[NormalParam]\nLogoPosition=80 40 10 20\nCanvasSelect=1\n")),
             qPrintable(text));
    auto next = openLocalDatabase(path, &error);
    QVERIFY(next->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, expected);
    // Other tables are not overlaid.
    const QString other = mdbTables(path).value(0);
    if (!other.isEmpty()) {
        QVERIFY(next->readTable(other, settings));
        QVERIFY(settings.column(QStringLiteral("SetItem")) < 0);
    }
}

void TestAccessWrite::fallbackKeepsAwkwardText()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-empty.mdb"));
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    const QList<QStringList> items{
        {"Logo=Position; [x]", "a=b;c\n[NormalParam]\r\nd\\e"},
        {"#comment?", " spaces kept "},
        {"Ünïcødé ✓", ""},
        {"", "empty name"},
    };
    for (const QStringList &item : items) {
        QTest::ignoreMessage(QtWarningMsg, KeptAside);
        QVERIFY(db->writeNormalParam(item.at(0), item.at(1)));
    }
    auto next = AccessDatabase::open(path, &error);
    DbTable settings;
    QVERIFY(next->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, items);
}

void TestAccessWrite::fallbackFailureIsReported()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    QVERIFY(QDir().mkdir(path + QStringLiteral(".settings")));   // in the way
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("aside failed too")));
    QVERIFY(!db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    QVERIFY2(db->error().contains(QLatin1String("LogoPosition")), qPrintable(db->error()));
    QVERIFY(db->error().contains(path + QStringLiteral(".settings")));
    QVERIFY(fileBytes(path) == fileBytes(fixture(QStringLiteral("jet4-sample.mdb"))));
}

QTEST_GUILESS_MAIN(TestAccessWrite)
#include "tst_localdb_accesswrite.moc"
