// Editing one cell of a real Access data page: the result must read back through
// mdb-export with only that cell changed, and every refusal must leave the page as it was.

#include "LocalDbTestSupport.h"

#include "localdb/JetDataPage.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace localdbtest;

namespace {

// Names one data page of a fixture. format() derives the page geometry from the jet3 flag:
// 2048-byte pages with the row count at offset 8 for Jet 3, and 4096-byte pages with it at offset
// 12 otherwise.
struct PageRef
{
    QString file;
    int page = 0;
    bool jet3 = false;

    JetDataPage::Format format() const
    {
        JetDataPage::Format f;
        f.pageSize = jet3 ? 2048 : 4096;
        f.rowCountOffset = jet3 ? 8 : 12;
        f.jet3 = jet3;
        return f;
    }
};

// Data pages of the fixtures' tables with rows (located with libmdb once).
const PageRef Jet3Table1{QStringLiteral("jet3-sample.mdb"), 31, true};
const PageRef AceTable1{QStringLiteral("ace-sample.accdb"), 64, false};
const PageRef Jet4Users{QStringLiteral("jet4-sample.mdb"), 23, false};

// Any name other than "jet3" or "ace", including "jet4", selects the Jet 4 users page.
PageRef pageRef(const QString &name)
{
    if (name == QLatin1String("jet3"))
        return Jet3Table1;
    if (name == QLatin1String("ace"))
        return AceTable1;
    return Jet4Users;
}

// Fills the four fields that cellValue and replaceCell use to locate a cell, so the rows below can
// pass them as plain numbers.
JetDataPage::Cell cell(int row, int varColumn, int nullBit, int tableColumns)
{
    JetDataPage::Cell c;
    c.row = row;
    c.varColumn = varColumn;
    c.nullBit = nullBit;
    c.tableColumns = tableColumns;
    return c;
}

// Writes each UTF-16 code unit as two bytes, low byte first; for example "h" becomes 0x68 0x00,
// and a character outside the basic plane becomes four bytes.
QByteArray ucs2(const QString &s)
{
    QByteArray out;
    for (const QChar c : s)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// The page starts at page number times page size; for example, page 31 of the Jet 3 file starts at
// 31 * 2048 = 63488. A failed open or seek returns an empty array, and a short file returns fewer
// bytes, which callers catch by comparing sizes.
QByteArray readPage(const QString &path, const PageRef &ref)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(ref.page) * ref.format().pageSize))
        return QByteArray();
    return f.read(ref.format().pageSize);
}

// The file is opened ReadWrite so that only this page's bytes are overwritten and the rest of the
// file stays as it was.
bool writePage(const QString &path, const PageRef &ref, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(qint64(ref.page) * ref.format().pageSize)
           && f.write(bytes) == bytes.size();
}

// Reads bytes 2 and 3 of the page as a little-endian 16-bit count; for example, 0x10 0x04 gives
// 0x0410 = 1040.
int freeSpace(const QByteArray &page)
{
    return quint8(page.at(2)) | (quint8(page.at(3)) << 8);
}

// A row that cannot be located yields a fixed marker, so comparisons of another row's bytes still
// produce a readable difference.
QByteArray rowBytes(const JetDataPage &page, int row)
{
    int start = 0, length = 0;
    if (!page.rowExtent(row, &start, &length))
        return QByteArray("<no row>");
    return page.bytes().mid(start, length);
}

} // namespace

class TestJetPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replaceReadsBack_data();
    void replaceReadsBack();
    void refusalsLeaveThePage_data();
    void refusalsLeaveThePage();
    void fillsThePageExactly();
    void deletedRowStaysDeleted();
    void damagedPagesNeverBreakIt();

private:
    // Every table of the file as mdb-export prints it.
    QList<DbTable> exportAll(const QString &path);
    QTemporaryDir m_dir;
};

void TestJetPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (mdbTool("mdb-export").isEmpty())
        QSKIP("mdb-export is not installed");
}

// A table mdb-export cannot export is kept, with the failure text as its only column, so the
// failure shows up in the before/after comparison instead of silently shrinking the list.
QList<DbTable> TestJetPage::exportAll(const QString &path)
{
    QList<DbTable> tables;
    for (const QString &name : mdbTables(path)) {
        DbTable t;
        QString why;
        if (!mdbExport(path, name, &t, &why))
            t.columns = {why};
        tables.append(t);
    }
    return tables;
}

// Each row names a cell by page row, variable-column index, null bit and column count, then gives
// the raw bytes to store and the text mdb-export must print for them.
void TestJetPage::replaceReadsBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("varColumn");
    QTest::addColumn<int>("nullBit");
    QTest::addColumn<int>("tableColumns");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Jet 3: one-byte offsets, text in the code page.
    QTest::newRow("jet3 grow upper row") << "jet3" << "Table1" << 0 << 0 << 0 << 9
                                         << QByteArray("a longer value") << "a longer value";
    QTest::newRow("jet3 empty") << "jet3" << "Table1" << 1 << 1 << 1 << 9 << QByteArray() << "";
    // The string literal is split after \xDF because "\xDFe" would be read as one hex escape. The
    // two code-page bytes must come out as ü and ß.
    QTest::newRow("jet3 code page") << "jet3" << "Table1" << 1 << 0 << 0 << 9
                                    << QByteArray("Gr\xFC\xDF" "e") << "Grüße";
    // ACE: two-byte offsets, UCS-2 text, plain or compressed.
    QTest::newRow("ace compressed") << "ace" << "Table1" << 1 << 0 << 0 << 9
                                    << QByteArray("\xFF\xFExyz", 5) << "xyz";
    QTest::newRow("ace ucs-2 upper row") << "ace" << "Table1" << 0 << 1 << 1 << 9
                                         << ucs2(QStringLiteral("Ω✓ and more"))
                                         << "Ω✓ and more";
    QTest::newRow("ace shrink") << "ace" << "Table1" << 1 << 1 << 1 << 9 << ucs2(QStringLiteral("h"))
                                << "h";
    // Jet 4: a later variable column of a ten-column row.
    QTest::newRow("jet4 last var column") << "jet4" << "users" << 0 << 3 << 4 << 10
                                          << ucs2(QStringLiteral("Renamed User"))
                                          << "Renamed User";
    QTest::newRow("jet4 first var column") << "jet4" << "users" << 1 << 0 << 1 << 10
                                           << ucs2(QStringLiteral("root")) << "root";
}

void TestJetPage::replaceReadsBack()
{
    QFETCH(QString, format);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, varColumn);
    QFETCH(int, nullBit);
    QFETCH(int, tableColumns);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const PageRef ref = pageRef(format);
    // Each row edits its own copy of the fixture, so the rows cannot affect one another.
    const QString path = copyFixture(m_dir, ref.file, QTest::currentDataTag() + QStringLiteral(".db"));
    const QList<DbTable> before = exportAll(path);
    QVERIFY(!before.isEmpty());

    const QByteArray original = readPage(path, ref);
    JetDataPage page(original, ref.format());
    const int rows = page.rowCount();
    // Both fixture pages hold two rows, so 1 - row picks the other row, whose bytes must survive
    // the edit unchanged even if they have to move.
    QCOMPARE(rows, 2);
    const QByteArray otherRow = rowBytes(page, 1 - row);
    const JetDataPage::Cell c = cell(row, varColumn, nullBit, tableColumns);
    QByteArray old;
    bool isNull = true;
    QString reason;
    // The old value is read first because its size predicts the new free space.
    QVERIFY2(page.cellValue(c, &old, &isNull, &reason), qPrintable(reason));
    QVERIFY(!isNull);

    QVERIFY2(page.replaceCell(c, bytes, &reason), qPrintable(reason));
    QByteArray now;
    QVERIFY(page.cellValue(c, &now, &isNull, &reason));
    QCOMPARE(now, bytes);
    QCOMPARE(rowBytes(page, 1 - row), otherRow);
    // Free space drops by the growth; for example, an 8-byte value replaced by 14 bytes lowers it
    // by 6, and a shrink raises it.
    QCOMPARE(freeSpace(page.bytes()), freeSpace(original) - (bytes.size() - old.size()));
    // The header changes in its free space only.
    QByteArray header = original.left(ref.format().rowCountOffset);
    // The new free-space bytes are copied into the original header, so every other header byte up
    // to the row count must still match.
    header.replace(2, 2, page.bytes().mid(2, 2));
    QCOMPARE(page.bytes().left(ref.format().rowCountOffset), header);
    QVERIFY(writePage(path, ref, page.bytes()));

    // The oracle sees the new text in that one cell and everything else as before.
    QList<DbTable> after = exportAll(path);
    QCOMPARE(after.size(), before.size());
    const QStringList names = mdbTables(path);
    // Index t matches the order of both exports, because exportAll also walks mdbTables.
    for (qsizetype t = 0; t < names.size(); ++t) {
        DbTable expected = before.at(t);
        // In these tables a column's number (its null bit) is also its place.
        if (names.at(t) == table)
            expected.rows[row][nullBit] = text;
        QCOMPARE(after.at(t).columns, expected.columns);
        QCOMPARE(after.at(t).rows, expected.rows);
    }
}

void TestJetPage::refusalsLeaveThePage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("varColumn");
    QTest::addColumn<int>("tableColumns");
    QTest::addColumn<int>("valueSize");
    // Each damage key makes one edit to a pristine page; an empty key leaves the page as read, so
    // the refusal must come from the cell or the value itself.
    QTest::addColumn<QString>("damage");  // what is done to the page first
    QTest::addColumn<QString>("reason");

    QTest::newRow("not a data page") << "jet4" << 0 << 0 << 10 << 4 << "type" << "not a data page";
    QTest::newRow("no such row") << "jet4" << 2 << 0 << 10 << 4 << "" << "not on the page";
    QTest::newRow("deleted row") << "jet4" << 0 << 0 << 10 << 4 << "delete0" << "deleted";
    QTest::newRow("row on another page") << "ace" << 1 << 0 << 9 << 4 << "lookup1" << "moved";
    QTest::newRow("free space off") << "jet4" << 0 << 0 << 10 << 4 << "free" << "free space";
    QTest::newRow("rows out of order") << "ace" << 0 << 0 << 9 << 4 << "order" << "end to start";
    QTest::newRow("does not fit") << "jet4" << 0 << 3 << 10 << 5000 << "" << "does not fit";
    QTest::newRow("jet3 jump table") << "jet3" << 1 << 0 << 9 << 230 << "" << "jump table";
    QTest::newRow("column added later") << "jet3" << 0 << 0 << 10 << 4 << "" << "predates";
    QTest::newRow("variable column missing") << "ace" << 0 << 2 << 9 << 4 << "" << "predates";
    QTest::newRow("offsets out of order") << "jet4" << 1 << 0 << 10 << 4 << "offsets1" << "out of order";
}

void TestJetPage::refusalsLeaveThePage()
{
    QFETCH(QString, format);
    QFETCH(int, row);
    QFETCH(int, varColumn);
    QFETCH(int, tableColumns);
    QFETCH(int, valueSize);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const PageRef ref = pageRef(format);
    QByteArray bytes = readPage(fixture(ref.file), ref);
    QCOMPARE(bytes.size(), ref.format().pageSize);
    // The offset table starts right after the two-byte row count: byte 14 for Jet 4 and byte 10
    // for Jet 3. Each entry is two little-endian bytes, so the flag bits of row r sit in byte
    // table + 2r + 1.
    const int table = ref.format().rowCountOffset + 2;
    if (damage == QLatin1String("type"))
        bytes[0] = 0x02;
    else if (damage.startsWith(QLatin1String("delete")) || damage.startsWith(QLatin1String("lookup"))) {
        const int r = damage.right(1).toInt();
        // Sets 0x40 for the deleted case and 0x80 for the moved case in the high byte of that
        // row's entry.
        bytes[table + 2 * r + 1] = char(quint8(bytes.at(table + 2 * r + 1))
                                        | (damage.startsWith(QLatin1String("delete")) ? 0x40 : 0x80));
    } else if (damage == QLatin1String("free")) {
        // Lowers the low byte of the stored free space by one, so it no longer agrees with the
        // page's rows.
        bytes[2] = char(quint8(bytes.at(2)) - 1);
    } else if (damage == QLatin1String("order")) {
        // Row 1 claims to lie above row 0.
        bytes[table + 2] = char(0xFF);
        // The entry becomes 0x0FFF, an offset of 4095, with the high flag bits left clear.
        bytes[table + 3] = char(0x0F);
    } else if (damage == QLatin1String("offsets1")) {
        JetDataPage p(bytes, ref.format());
        int start = 0, length = 0;
        QVERIFY(p.rowExtent(1, &start, &length));
        // First variable offset (just below the count, before the 2-byte null mask).
        const int pos = start + length - 1 - 2 - 3;
        bytes[pos] = char(0xF0);
    }
    JetDataPage page(bytes, ref.format());
    QString why;
    // The null bit is always 0 here, since every refusal must be reached without it.
    QVERIFY(!page.replaceCell(cell(row, varColumn, 0, tableColumns), QByteArray(valueSize, 'x'), &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // A refusal must leave every byte of the page as it was given.
    QCOMPARE(page.bytes(), bytes);
}

// Growing a cell by exactly the page's free space fits; one byte more does not.
void TestJetPage::fillsThePageExactly()
{
    const PageRef ref = Jet4Users;
    const QString path = copyFixture(m_dir, ref.file, QStringLiteral("full.mdb"));
    JetDataPage page(readPage(path, ref), ref.format());
    const JetDataPage::Cell c = cell(0, 3, 4, 10);
    QByteArray old;
    bool isNull = true;
    QString why;
    QVERIFY(page.cellValue(c, &old, &isNull, &why));
    const int room = freeSpace(page.bytes());
    QVERIFY(room > 1000);
    const QByteArray before = page.bytes();
    // A value one byte longer than the old value plus the free space must be refused without
    // touching the page.
    QVERIFY(!page.replaceCell(c, QByteArray(old.size() + room + 1, 'a'), &why));
    QCOMPARE(page.bytes(), before);

    // The new UCS-2 value grows by room rounded down to an even number; for example, with an even
    // old size, room 1041 grows it by 1040 and leaves 1 byte, which is room % 2.
    QVERIFY2(page.replaceCell(c, ucs2(QString(old.size() / 2 + room / 2, u'Z')), &why), qPrintable(why));
    QCOMPARE(freeSpace(page.bytes()), room % 2);
    QVERIFY(writePage(path, ref, page.bytes()));
    DbTable users;
    QVERIFY2(mdbExport(path, QStringLiteral("users"), &users, &why), qPrintable(why));
    QCOMPARE(users.rows.size(), 2);
    QCOMPARE(users.value(users.rows.at(0), QStringLiteral("c_user_name")),
             QString(old.size() / 2 + room / 2, u'Z'));
    // The other row has to move to make room, yet its password must read back unchanged.
    QCOMPARE(users.value(users.rows.at(1), QStringLiteral("c_user_pwd")),
             QStringLiteral("X03MO1qnZdYdgyfeuILPmQ=="));
}

// Moving a deleted row keeps its flag, so it does not come back. The row is flagged
// with 0x4000, which the format calls an overflow row but libmdb (and so mdb-export)
// reads as deleted: the page keeps either flag as it is, which is what is shown here.
void TestJetPage::deletedRowStaysDeleted()
{
    const PageRef ref = Jet4Users;
    const QString path = copyFixture(m_dir, ref.file, QStringLiteral("deleted.mdb"));
    QByteArray bytes = readPage(path, ref);
    const int table = ref.format().rowCountOffset + 2;
    // Setting 0x40 in the high byte of row 1's offset entry marks it.
    bytes[table + 3] = char(quint8(bytes.at(table + 3)) | 0x40);   // row 1 gone for libmdb
    QVERIFY(writePage(path, ref, bytes));
    DbTable before;
    QString why;
    QVERIFY(mdbExport(path, QStringLiteral("users"), &before, &why));
    QCOMPARE(before.rows.size(), 1);

    JetDataPage page(bytes, ref.format());
    QVERIFY2(page.replaceCell(cell(0, 1, 2, 10), ucs2(QStringLiteral("a new password")), &why),
             qPrintable(why));
    quint16 flags = 0;
    int start = 0, length = 0;
    QVERIFY(page.rowExtent(1, &start, &length, &flags));
    // After the edit moves row 1, its entry must still carry the same flag value.
    QCOMPARE(flags, JetDataPage::OverflowRow);
    QVERIFY(writePage(path, ref, page.bytes()));
    DbTable after;
    QVERIFY(mdbExport(path, QStringLiteral("users"), &after, &why));
    // Only row 0 is exported; its column 2 is the one at null bit 2 that was replaced.
    before.rows[0][2] = QStringLiteral("a new password");
    QCOMPARE(after.rows, before.rows);
}

// Damaged structure (header, offset table, row trailers) is refused or handled; it
// never makes the page code read or write outside the page.
void TestJetPage::damagedPagesNeverBreakIt()
{
    // A fixed seed makes the 700 damaged pages per fixture the same on every run.
    QRandomGenerator random(4242);
    int accepted = 0;
    for (const PageRef &ref : {Jet3Table1, AceTable1, Jet4Users}) {
        const QByteArray clean = readPage(fixture(ref.file), ref);
        QCOMPARE(clean.size(), ref.format().pageSize);
        for (int round = 0; round < 700; ++round) {
            QByteArray bytes = clean;
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i) {
                // Mostly the bytes that carry structure: the start and the row trailers.
                const int pos = random.bounded(2) ? int(random.bounded(24))
                                                  : ref.format().pageSize - 1 - int(random.bounded(200));
                bytes[pos] = char(random.bounded(256));
            }
            JetDataPage page(bytes, ref.format());
            // The ranges go past the two rows and past the real column counts, so refusals for
            // unknown cells are exercised too.
            const JetDataPage::Cell c = cell(int(random.bounded(3)), int(random.bounded(5)),
                                             int(random.bounded(12)), int(random.bounded(11)));
            QByteArray value(int(random.bounded(300)), 'v');
            QByteArray old;
            bool isNull = false;
            QString why;
            // The cell is located before the edit so that any accepted edit can be required to
            // have been locatable.
            const bool located = page.cellValue(c, &old, &isNull, &why);
            if (page.replaceCell(c, value, &why)) {
                ++accepted;
                QVERIFY(located);
                QCOMPARE(page.bytes().size(), bytes.size());
                QByteArray now;
                QVERIFY(page.cellValue(c, &now, &isNull, &why));
                QCOMPARE(now, value);
                QVERIFY(!isNull);
            } else {
                // Every refusal must leave the page unchanged and give a reason.
                QCOMPARE(page.bytes(), bytes);
                QVERIFY(!why.isEmpty());
            }
        }
    }
    QVERIFY(accepted > 0);   // the damage left some pages usable
}

QTEST_GUILESS_MAIN(TestJetPage)
#include "tst_localdb_jetpage.moc"
