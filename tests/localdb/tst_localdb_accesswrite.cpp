// Writing into Microsoft Access files: through a verified copy or not at all, and the
// settings that cannot be written kept beside the file.

#include "LocalDbTestSupport.h"

#include "localdb/AccessDatabase.h"
#include "localdb/NormalParamSidecar.h"
#include "localdb/JetDataPage.h"
#include "localdb/LocalDatabaseFactory.h"

#include <QDir>
#include <QtTest>

using namespace localdbtest;

using CellUpdate = AccessDatabase::CellUpdate;
// Registers the result enum with Qt's meta-type system so the data-driven tests can keep it in a
// QTest column and read it back with QFETCH.
Q_DECLARE_METATYPE(AccessDatabase::CellUpdate)

namespace {

// Every table of the file as mdb-export prints it, by name.
QList<QPair<QString, DbTable>> exportAll(const QString &path)
{
    // When an export fails, its reason becomes the table's only column, so a later comparison
    // fails and prints why instead of passing on an empty table.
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

// Reads size bytes at at as a little-endian number, starting from the highest byte: the bytes 0x34
// 0x12 with size 2 give 0x1234. at + size must lie inside b.
quint32 le(const QByteArray &b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Inverse of le, writing the low byte first: putLe(b, at, 2, 0x1234) stores 0x34 then 0x12. Bits
// of v beyond size bytes are dropped.
void putLe(QByteArray &b, qsizetype at, int size, quint32 v)
{
    for (int i = 0; i < size; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The Jet 4 sample with its table definition (page 21) changed the way Access leaves
// it: a column deleted (its entry and name gone; the others keep their column numbers,
// so a gap remains, and get new places), or a logical index turned into a foreign
// key's. The rows keep their bytes, as they do in Access.
QByteArray craftedUsers(int deleteColumn, int foreignKeyIndex)
{
    // The whole fixture is read, and only page 21, at 21 × 4096 bytes, is edited in a 4096-byte
    // copy that is put back over the same span.
    QByteArray file = fileBytes(fixture(QStringLiteral("jet4-sample.mdb")));
    const qsizetype at = 21 * 4096;
    QByteArray page = file.mid(at, 4096);
    // The column count sits at 45 and the real-index count at 51; the 25-byte column entries start
    // after 63 fixed bytes plus 12 bytes per real index.
    const int columns = int(le(page, 45, 2));
    const int realIndexes = int(le(page, 51, 4));
    const int columnStart = 63 + 12 * realIndexes;
    QList<qsizetype> names;
    // The column names follow the entries, each a 2-byte length and then its bytes. Their offsets
    // are kept so a deleted column's name can be found, and pos ends just past the last name.
    qsizetype pos = columnStart + 25 * columns;
    for (int c = 0; c < columns; ++c) {
        names.append(pos);
        pos += 2 + le(page, pos, 2);
    }
    // After the names come 52 bytes per real index and then the logical indexes, 28 bytes each;
    // byte 23 of the chosen one is set to 2.
    const qsizetype logicalStart = pos + 52 * realIndexes;
    if (foreignKeyIndex >= 0)
        page[logicalStart + 28 * foreignKeyIndex + 23] = 2;
    if (deleteColumn >= 0) {
        // The bytes to drop are the 25-byte entry plus the name with its length prefix, so a name
        // of 10 bytes removes 25 + 12 = 37 bytes.
        const int nameLength = 2 + int(le(page, names.at(deleteColumn), 2));
        const int removed = 25 + nameLength;
        // Bit 0x01 in byte 15 of the entry marks a fixed-length column. When it is clear the
        // column is variable-length, and only then is the count at 43 lowered.
        const bool variable = !(quint8(page.at(columnStart + 25 * deleteColumn + 15)) & 0x01);
        // The name goes first because it lies after the entries; removing the entry first would
        // shift the name's recorded offset by 25 bytes.
        page.remove(names.at(deleteColumn), nameLength);
        page.remove(columnStart + 25 * deleteColumn, 25);
        // Zero padding keeps the page at 4096 bytes, so replace() puts it back over exactly one
        // page.
        page.append(QByteArray(removed, '\0'));
        // The remaining entries get places 0 to columns − 2 in the 2 bytes at offset 9, while
        // their column numbers stay as they were, leaving the gap.
        for (int c = 0; c < columns - 1; ++c)
            putLe(page, columnStart + 25 * c + 9, 2, quint32(c));
        putLe(page, 45, 2, quint32(columns - 1));
        if (variable)
            putLe(page, 43, 2, le(page, 43, 2) - 1);
        // The 4-byte field at 8 shrinks, and the 2-byte field at 2 grows, by the same count of
        // removed bytes.
        putLe(page, 8, 4, le(page, 8, 4) - removed);
        putLe(page, 2, 2, le(page, 2, 2) + removed);
    }
    file.replace(at, 4096, page);
    return file;
}

// Matches the warning logged each time a setting cannot go into the database and is kept in a
// .settings file. Every write that falls back expects one, through QTest::ignoreMessage.
const QRegularExpression KeptAside(QStringLiteral("^Cannot write into the Microsoft Access database .*\\. "
                                                  "The setting \".*\" is kept in \".*\\.settings\" instead\\.$"));

} // namespace

// Each private slot is one QtTest function. A slot ending in _data supplies named rows, and its
// partner runs once per row; init() runs before every function.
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
    void settingsFallBackAside_data();
    void settingsFallBackAside();
    void fallbackKeepsAwkwardText();
    void fallbackFailureIsReported();
    void indexCheckFollowsColumnPlaces_data();
    void indexCheckFollowsColumnPlaces();
    void openLockFileKeepsFile_data();
    void openLockFileKeepsFile();
    void writesIntoNullCell();

private:
    // A fresh temporary directory per test function, so no copy or settings file of one test
    // reaches the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAccessWrite::initTestCase()
{
    // Both oracle tools must be found; if either is missing the whole case is skipped rather than
    // failed.
    if (mdbTool("mdb-export").isEmpty() || mdbTool("mdb-tables").isEmpty())
        QSKIP("mdb-export is not installed");
}

void TestAccessWrite::init()
{
    // Replacing the pointer destroys the previous directory, which removes it together with its
    // files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Settings kept aside go to a folder of this test, not the user's own.
    NormalParamSidecar::setUserFolder(m_dir->filePath(QStringLiteral("config")));
}

void TestAccessWrite::writesThroughVerifiedCopy_data()
{
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("rows");

    // users.c_user_pwd (Text 32, in no index) of the Jet 4 sample.
    QTest::newRow("shorter, lowest row") << "c_user_login" << "admin" << "pw" << QList<int>{1};
    // Exactly 32 characters, the most the column takes; 33 are refused in
    // refusalLeavesFileUntouched.
    QTest::newRow("longer, upper row") << "c_user_login" << "CORE USER"
                                       << "exactly thirty-two characters!!!" << QList<int>{0};
    // An empty value is written too, and must export as an empty cell.
    QTest::newRow("empty") << "i_user_id" << "1" << "" << QList<int>{0};
    QTest::newRow("beyond latin-1") << "i_user_id" << "2" << "Grüße ✓ Ω" << QList<int>{1};
    QTest::newRow("quote and comma") << "i_user_id" << "2" << "a \"b\", c" << QList<int>{1};
    // Both rows have i_user_flags 1, so a single call changes both.
    QTest::newRow("every matching row") << "i_user_flags" << "1" << "same for both"
                                        << QList<int>{0, 1};
    // The key is written the way mdb-export prints the date, and it matches only row 1.
    QTest::newRow("date as key") << "d_stamp_" << "10/22/09 03:57:13" << "by date" << QList<int>{1};
}

void TestAccessWrite::writesThroughVerifiedCopy()
{
    QFETCH(QString, keyColumn);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QList<int>, rows);
    // Each row works on its own copy, so the fixture is never changed.
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    const QByteArray before = fileBytes(path);
    const QFile::Permissions permissions = QFile::permissions(path);
    // The expected tables come from the oracle before the write; then only c_user_pwd in the
    // listed rows is replaced.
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
    // Page 23 of 4096 bytes is the data page of users. Every byte before and after it must match,
    // and the page itself must differ.
    const qsizetype page = 23 * 4096;
    QCOMPARE(now.left(page), before.left(page));
    QCOMPARE(now.mid(page + 4096), before.mid(page + 4096));
    QVERIFY(now != before);
    // Writing through a copy must still leave the original permissions on the file.
    QCOMPARE(QFile::permissions(path), permissions);

    // The same object and a fresh one read the new file.
    DbTable read;
    // The object that wrote must not serve rows read before the write.
    QVERIFY(db->readTable(QStringLiteral("users"), read));
    QCOMPARE(read.rows, users.rows);
    // A new object made by the factory must find the same rows from the file alone.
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
    // result holds the expected outcome, and reason a fragment the error text must contain.
    QTest::addColumn<CellUpdate>("result");
    QTest::addColumn<QString>("reason");

    const QString jet4 = QStringLiteral("jet4-sample.mdb");
    // 33 characters, one more than the Text 32 column takes.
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
    // A key that matches no row gives NoSuchRow, not Refused.
    QTest::newRow("no such row") << jet4 << "users" << "c_user_login" << "nobody" << "c_user_pwd"
                                 << "x" << CellUpdate::NoSuchRow << "never added";
    // Keys match case-sensitively: "admin" exists, but "ADMIN" finds nothing.
    QTest::newRow("key differs in case") << jet4 << "users" << "c_user_login" << "ADMIN"
                                         << "c_user_pwd" << "x" << CellUpdate::NoSuchRow << "no row";
    // The text columns of the Jet 3 and ACE samples all serve an index.
    QTest::newRow("jet3 primary key") << "jet3-sample.mdb" << "Table1" << "C" << "2" << "A"
                                      << "z" << CellUpdate::Refused << "index \"PrimaryKey\"";
    QTest::newRow("jet3 index") << "jet3-sample.mdb" << "Table1" << "A" << "a" << "B"
                                << "z" << CellUpdate::Refused << "index \"B\"";
    QTest::newRow("ace index") << "ace-sample.accdb" << "Table1" << "A" << "abcdefg" << "B"
                               << "z" << CellUpdate::Refused << "index \"B\"";
    // jet4-empty has no tables, so any table name is refused as unknown.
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
    // Each refusal names the file, leaves its bytes as they were, and leaves no working copy in
    // the directory.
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
    // The new value equals what the "admin" row already holds, so the call reports Unchanged and
    // neither the bytes nor the modification time move.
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
    // The file is read-only for everyone, so the cell write is refused with a message saying so.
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
    // The setting goes aside, the file stays the same, and the same object then reads NormalParam
    // with that row.
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    QVERIFY(fileBytes(path) == before);
    DbTable settings;
    QVERIFY(db->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, (QList<QStringList>{{"LogoPosition", "60 60 70 320"}}));
}

void TestAccessWrite::settingsFallBackAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("jet3") << "jet3-sample.mdb";
    QTest::newRow("jet4") << "jet4-sample.mdb";
    QTest::newRow("jet4 without tables") << "jet4-empty.mdb";
    QTest::newRow("ace") << "ace-sample.accdb";
}

// The samples have no NormalParam table, so every setting goes aside.
void TestAccessWrite::settingsFallBackAside()
{
    QFETCH(QString, file);
    const QString path = copyFixture(*m_dir, file);
    const QByteArray before = fileBytes(path);
    const auto exportedBefore = exportAll(path);
    QString error;
    auto db = openLocalDatabase(path, &error);
    QVERIFY2(db, qPrintable(error));
    DbTable settings;
    // None of the samples has NormalParam, so reading it fails before any setting exists.
    QVERIFY(!db->readTable(QStringLiteral("NormalParam"), settings));

    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 70 320")));
    QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("CanvasSelect"), QStringLiteral("1")));
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    // Writing LogoPosition again replaces its value but keeps its first place, so the order stays
    // LogoPosition, then CanvasSelect.
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("80 40 10 20")));

    const QList<QStringList> expected{{"LogoPosition", "80 40 10 20"}, {"CanvasSelect", "1"}};
    // The lowercase name still finds the overlaid table, so this lookup ignores case.
    QVERIFY(db->readTable(QStringLiteral("normalparam"), settings));
    QCOMPARE(settings.columns, (QStringList{"SetItem", "SetValue"}));
    QCOMPARE(settings.rows, expected);

    // The database file is untouched and still exports the same.
    QVERIFY(fileBytes(path) == before);
    const auto exportedAfter = exportAll(path);
    QCOMPARE(exportedAfter.size(), exportedBefore.size());
    // Compared table by table, by name and rows; only the settings may differ from before.
    for (qsizetype i = 0; i < exportedAfter.size(); ++i) {
        QCOMPARE(exportedAfter.at(i).first, exportedBefore.at(i).first);
        QCOMPARE(exportedAfter.at(i).second.rows, exportedBefore.at(i).second.rows);
    }

    // Plain INI text in the user's folder, read again by the next run.
    const QString sidecar = NormalParamSidecar(path).path();
    // The sidecar lies under the config folder set in init(), not beside the database.
    QVERIFY(sidecar.startsWith(m_dir->filePath(QStringLiteral("config")) + u'/'));
    const QString text = QString::fromUtf8(fileBytes(sidecar));
    // The exact INI text, section header first and keys in writing order.
    QVERIFY2(text.contains(QLatin1String("[NormalParam]\nLogoPosition=80 40 10 20\nCanvasSelect=1\n")),
             qPrintable(text));
    // A new object on the same path reads the settings back from the sidecar.
    auto next = openLocalDatabase(path, &error);
    QVERIFY(next->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, expected);
    // Other tables are not overlaid.
    const QString other = mdbTables(path).value(0);
    // jet4-empty has no tables, so this check runs only for samples that have one.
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
    // Names and values carry INI syntax (=, ;, brackets, #, backslash, CR/LF), edge spaces and
    // non-Latin-1 characters, plus an empty value and an empty name.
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
    // A reopened object must return every pair unchanged and in writing order.
    auto next = AccessDatabase::open(path, &error);
    DbTable settings;
    QVERIFY(next->readTable(QStringLiteral("NormalParam"), settings));
    QCOMPARE(settings.rows, items);
}

void TestAccessWrite::fallbackFailureIsReported()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    // A directory made at the sidecar's path stops the settings file from being written.
    QVERIFY(QDir().mkpath(NormalParamSidecar(path).path()));   // in the way
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("aside failed too")));
    // With neither the database nor the sidecar writable, the call returns false, and its error
    // names both the setting and the sidecar path.
    QVERIFY(!db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    QVERIFY2(db->error().contains(QLatin1String("LogoPosition")), qPrintable(db->error()));
    QVERIFY(db->error().contains(NormalParamSidecar(path).path()));
    // Compared with the pristine fixture rather than a snapshot, so the database must not have
    // changed at all.
    QVERIFY(fileBytes(path) == fileBytes(fixture(QStringLiteral("jet4-sample.mdb"))));
}

void TestAccessWrite::indexCheckFollowsColumnPlaces_data()
{
    QTest::addColumn<int>("deleteColumn");
    QTest::addColumn<int>("foreignKeyIndex");
    QTest::addColumn<QString>("column");
    QTest::addColumn<CellUpdate>("result");
    QTest::addColumn<QString>("reason");
    // c_user_pwd (column 2) deleted: c_user_name keeps column number 4 but is now the
    // fourth column, and its index names it by that place.
    QTest::newRow("after a deleted column") << 2 << -1 << "c_user_name" << CellUpdate::Refused
                                            << "index \"Users2_4_idx\"";
    QTest::newRow("next to a deleted column") << 2 << -1 << "c_user_session" << CellUpdate::Refused
                                              << "index \"Users2_3_idx\"";
    // i_user_type (column 6) deleted: the rows still carry it; c_user_pwd, in no index,
    // is written.
    QTest::newRow("table with a deleted column") << 6 << -1 << "c_user_pwd" << CellUpdate::Written << "";
    // The index on c_user_name reached only through a foreign key: libmdb drops it.
    QTest::newRow("foreign key index") << -1 << 2 << "c_user_name" << CellUpdate::Refused
                                       << "indexes of the table \"users\" cannot all be read";
}

void TestAccessWrite::indexCheckFollowsColumnPlaces()
{
    QFETCH(int, deleteColumn);
    QFETCH(int, foreignKeyIndex);
    QFETCH(QString, column);
    QFETCH(CellUpdate, result);
    QFETCH(QString, reason);
    // The crafted bytes are written to a new file, so no fixture copy is needed.
    const QString path = m_dir->filePath(QStringLiteral("crafted.mdb"));
    const QByteArray before = craftedUsers(deleteColumn, foreignKeyIndex);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(before), before.size());
    f.close();
    // The crafted file is sound to an independent reader.
    DbTable users;
    QString why;
    // mdb-export must read the crafted file, so a refusal below cannot come from a broken
    // definition.
    QVERIFY2(mdbExport(path, QStringLiteral("users"), &users, &why), qPrintable(why));
    // The sample has 10 columns, and 9 after a deletion.
    QCOMPARE(users.columns.size(), deleteColumn >= 0 ? 9 : 10);
    // Row 1 still shows its c_user_name, so the rows decode at the renumbered places.
    QCOMPARE(users.value(users.rows.at(1), QStringLiteral("c_user_name")), QStringLiteral("Admin User"));

    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("i_user_id"), QStringLiteral("2"),
                                column, QStringLiteral("x")),
             result);
    QVERIFY2(db->error().contains(reason), qPrintable(db->error()));
    // After a refusal the file must match the crafted bytes exactly, and nothing more is checked.
    if (result == CellUpdate::Refused) {
        QVERIFY(fileBytes(path) == before);
        return;
    }
    DbTable after;
    QVERIFY2(mdbExport(path, QStringLiteral("users"), &after, &why), qPrintable(why));
    // Otherwise the oracle's earlier rows, with only row 1's cell replaced, must equal the new
    // export.
    users.rows[1][users.column(column)] = QStringLiteral("x");
    QCOMPARE(after.rows, users.rows);
}

void TestAccessWrite::openLockFileKeepsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lock");
    // Both lock-file names count beside an .mdb file.
    QTest::newRow("ldb") << "jet4-sample.mdb" << "jet4-sample.ldb";
    QTest::newRow("laccdb") << "jet4-sample.mdb" << "jet4-sample.laccdb";
}

// Access keeps a lock file beside a database it has open: the file is not replaced
// under it, and a setting goes beside the file instead.
void TestAccessWrite::openLockFileKeepsFile()
{
    QFETCH(QString, file);
    QFETCH(QString, lock);
    const QString path = copyFixture(*m_dir, file);
    QFile lockFile(m_dir->filePath(lock));
    // An empty lock file is enough to make the write refused.
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.close();
    const QByteArray before = fileBytes(path);
    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("i_user_id"), QStringLiteral("2"),
                                QStringLiteral("c_user_pwd"), QStringLiteral("new")),
             CellUpdate::Refused);
    // The error names the lock file it found.
    QVERIFY2(db->error().contains(QStringLiteral("open in another program (\"%1\" exists)")
                                      .arg(lockFile.fileName())),
             qPrintable(db->error()));
    QVERIFY(fileBytes(path) == before);
    QTest::ignoreMessage(QtWarningMsg, KeptAside);
    QVERIFY(db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("1 2 3 4")));
    QVERIFY(fileBytes(path) == before);

    // Once the other program is gone, the same write goes into the file.
    QVERIFY(lockFile.remove());
    // The same object now writes, so the lock is looked for on each write, not only at opening.
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("i_user_id"), QStringLiteral("2"),
                                QStringLiteral("c_user_pwd"), QStringLiteral("new")),
             CellUpdate::Written);
}

// A NULL cell written gets a value; a NULL elsewhere stays NULL, which the check of the
// edited copy tells apart from an empty text.
void TestAccessWrite::writesIntoNullCell()
{
    const QString path = copyFixture(*m_dir, QStringLiteral("jet4-sample.mdb"));
    JetDataPage::Format format;
    QFile f(path);
    // Page 23 holds the users rows; it is edited on disk before the database is opened.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(23 * 4096));
    QByteArray bytes = f.read(4096);
    // Clear the null-mask bit of c_user_pwd (column 2) in both rows.
    for (int row = 0; row < 2; ++row) {
        JetDataPage page(bytes, format);
        int start = 0, length = 0;
        QVERIFY(page.rowExtent(row, &start, &length));
        const int maskByte = start + length - 2;   // 10 columns: two mask bytes, bit 2 in the first
        // A set bit means the cell has a value, and both rows start with one; clearing it makes
        // the cell NULL.
        QVERIFY(quint8(bytes.at(maskByte)) & 0x04);
        bytes[maskByte] = char(quint8(bytes.at(maskByte)) & ~0x04);
    }
    QVERIFY(f.seek(23 * 4096));
    QCOMPARE(f.write(bytes), qint64(4096));
    f.close();

    QString error;
    auto db = AccessDatabase::open(path, &error);
    QVERIFY(db);
    // Only row 1, i_user_id 2, is written.
    QCOMPARE(db->updateTextCell(QStringLiteral("users"), QStringLiteral("i_user_id"), QStringLiteral("2"),
                                QStringLiteral("c_user_pwd"), QStringLiteral("filled")),
             CellUpdate::Written);
    QVERIFY2(db->error().isEmpty(), qPrintable(db->error()));
    DbTable users;
    QVERIFY(db->readTable(QStringLiteral("users"), users));
    QCOMPARE(users.value(users.rows.at(1), QStringLiteral("c_user_pwd")), QStringLiteral("filled"));
    // Row 0 stays NULL and reads as a null QString.
    QCOMPARE(users.value(users.rows.at(0), QStringLiteral("c_user_pwd")), QString());

    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.seek(23 * 4096));
    // The page is read raw after the write, so NULL and empty text can be told apart by the isNull
    // flag.
    const JetDataPage page(f.read(4096), format);
    JetDataPage::Cell cell;
    // c_user_pwd is addressed by what the page reader needs: its variable-column slot, its
    // null-mask bit and the table's column count.
    cell.varColumn = 1;
    cell.nullBit = 2;
    cell.tableColumns = 10;
    QByteArray value;
    bool isNull = false;
    QString why;
    for (int row = 0; row < 2; ++row) {
        cell.row = row;
        QVERIFY2(page.cellValue(cell, &value, &isNull, &why), qPrintable(why));
        // Only row 0 is NULL; row 1 now holds a value.
        QCOMPARE(isNull, row == 0);
    }
}

QTEST_GUILESS_MAIN(TestAccessWrite)
#include "tst_localdb_accesswrite.moc"
