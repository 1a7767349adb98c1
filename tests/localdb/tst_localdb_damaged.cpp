// Damaged and truncated Access files: every one opens or is refused with a message,
// and what opens reads without hanging or crashing.

#include "LocalDbTestSupport.h"

#include "localdb/AccessDatabase.h"
#include "localdb/JetPropertyCheck.h"
#include "localdb/LocalDatabaseFactory.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace localdbtest;

namespace {

// Jet 3 fixtures use 2048-byte pages and the others 4096, chosen by the file name alone.
int pageSizeOf(const QString &file)
{
    return file.startsWith(QLatin1String("jet3")) ? 2048 : 4096;
}

} // namespace

class TestDamaged : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDamageOpensOrIsRefused_data();
    void everyDamageOpensOrIsRefused();
    void loopingCatalogueIsRefused_data();
    void loopingCatalogueIsRefused();
    void propertyValues_data();
    void propertyValues();

private:
    // Opens the bytes as a database file; a refusal must name the file.
    void openAndReadAll(const QByteArray &bytes, const QString &what, int *opened);
    // One directory for the whole case; every damaged variant overwrites the same file.
    QTemporaryDir m_dir;
};

void TestDamaged::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestDamaged::openAndReadAll(const QByteArray &bytes, const QString &what, int *opened)
{
    // Truncate, so a shorter variant does not keep the tail of a longer one written before it.
    const QString path = m_dir.filePath(QStringLiteral("damaged.mdb"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QString error;
    auto db = openLocalDatabase(path, &error);
    // A refusal passes only when its message names the path.
    if (!db) {
        QVERIFY2(error.contains(path), qPrintable(what + QStringLiteral(": ") + error));
        return;
    }
    ++*opened;
    // Every fixture is an Access file, so whatever opens must be an AccessDatabase.
    auto *access = dynamic_cast<AccessDatabase *>(db.get());
    QVERIFY2(access, qPrintable(what));
    for (const QString &name : access->tableNames()) {
        DbTable table;
        // A table may fail to read, but then the error must name the path.
        if (!access->readTable(name, table))
            QVERIFY2(access->error().contains(path), qPrintable(what + QStringLiteral(": ") + access->error()));
    }
}

void TestDamaged::everyDamageOpensOrIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    // Four fixtures by four kinds of damage give sixteen rows.
    for (const char *file : {"jet3-sample.mdb", "jet4-sample.mdb", "jet4-empty.mdb", "ace-sample.accdb"})
        for (const char *damage : {"cut at pages", "cut inside pages", "zeroed page", "random bytes"})
            QTest::addRow("%s %s", file, damage) << file << damage;
}

// Every page boundary and a random point inside every page; every other page zeroed
// in turn; a few random bytes overwritten on a seeded random page, a third as often.
// (A file that still opens is read whole, which is what costs time under the
// sanitizers.)
void TestDamaged::everyDamageOpensOrIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    const QByteArray clean = fileBytes(fixture(file));
    const int pageSize = pageSizeOf(file);
    // Only whole pages are counted; a trailing partial page is ignored.
    const int pages = int(clean.size() / pageSize);
    QVERIFY(pages > 10);
    // Seeded per fixture, so every run damages the same places.
    QRandomGenerator random(20 + pages);
    int opened = 0;
    const int stride = damage == QLatin1String("zeroed page") ? 2 : damage == QLatin1String("random bytes") ? 3 : 1;
    // Starting at 1 means page 0 is never zeroed and a cut keeps at least one page. The stride
    // tries every page for cuts, every second for zeroing and every third for random bytes.
    for (int page = 1; page < pages; page += stride) {
        QByteArray bytes;
        if (damage == QLatin1String("cut at pages")) {
            bytes = clean.left(qsizetype(page) * pageSize);
        } else if (damage == QLatin1String("cut inside pages")) {
            // 1 + bounded(pageSize − 1) adds between 1 and pageSize − 1 bytes, so the cut never
            // falls on a boundary: with 4096-byte pages, page 3 gives lengths from 12289 to 16383.
            bytes = clean.left(qsizetype(page) * pageSize + 1 + random.bounded(pageSize - 1));
        } else if (damage == QLatin1String("zeroed page")) {
            bytes = clean;
            bytes.replace(qsizetype(page) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        } else {
            bytes = clean;
            // A random page from 1 to pages − 1, never page 0; the eight positions inside it may
            // repeat.
            const qsizetype at = qsizetype(1 + random.bounded(pages - 1)) * pageSize;
            for (int i = 0; i < 8; ++i)
                bytes[at + random.bounded(pageSize)] = char(random.bounded(256));
        }
        openAndReadAll(bytes, QStringLiteral("%1 %2 %3").arg(file, damage).arg(page), &opened);
        // Stop at the first failure so one fault is not reported again for every later page.
        if (QTest::currentTestFailed())
            return;
    }
    // Pages past the catalogue hold table data: some damage still leaves the file open.
    QVERIFY(opened > 0);
}

void TestDamaged::loopingCatalogueIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("keep");
    // Cuts that left libmdb's catalogue read looping for ever.
    QTest::newRow("jet3 at page 20") << "jet3-sample.mdb" << 41984;
    QTest::newRow("jet3 inside page 47") << "jet3-sample.mdb" << 97280;
    QTest::newRow("jet4 inside page 32") << "jet4-sample.mdb" << 133120;
    QTest::newRow("ace at page 87") << "ace-sample.accdb" << 358400;
    QTest::newRow("ace inside page 89") << "ace-sample.accdb" << 366592;
}

void TestDamaged::loopingCatalogueIsRefused()
{
    QFETCH(QString, file);
    QFETCH(int, keep);
    const QString path = m_dir.filePath(QStringLiteral("cut-") + file);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(fileBytes(fixture(file)).left(keep));
    f.close();
    QString error;
    // Opening must fail with a message that names the file, calls it damaged or truncated, and
    // mentions the catalogue.
    QVERIFY(!openLocalDatabase(path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("The Microsoft Access database \"%1\" cannot be read: "
                                             "the file is damaged, truncated").arg(path)),
             qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("catalogue")), qPrintable(error));
}

void TestDamaged::propertyValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("reason");

    // Little-endian helpers: u16(0x1234) gives 0x34 0x12, and u32 puts the low half first.
    auto u16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    auto u32 = [&](int v) { return u16(v) + u16(v >> 16); };
    // The chunk length counts its own 4 bytes and the 2-byte type, so a body "zz" gives length 8.
    auto chunk = [&](int type, const QByteArray &body) { return u32(int(body.size()) + 6) + u16(type) + body; };
    // Two names, then a block named "T" with one long (4 bytes) and one text value.
    const QByteArray names = chunk(0x80, u16(2) + "ab" + u16(1) + "c");
    auto record = [&](int type, int name, const QByteArray &data, int length = -1) {
        // The length defaults to the 8 header bytes plus the data; passing length overrides it to
        // make the record inconsistent.
        return u16(length < 0 ? int(data.size()) + 8 : length) + char(0) + char(type) + u16(name)
               + u16(int(data.size())) + data;
    };
    // The block starts with a 4-byte zero and a length-prefixed name "T". Name index 0 refers to
    // "ab" and index 1 to "c".
    const QByteArray block = chunk(0, u32(0) + u16(1) + "T" + record(4, 0, "\x01\0\0\0")
                                          + record(10, 1, "xyz"));
    const QByteArray jet4 = QByteArray("MR2\0", 4);

    // An empty reason matches any message, so rows that are sound only check the result.
    QTest::newRow("sound") << jet4 + names + block << true << "";
    QTest::newRow("jet3 signature") << QByteArray("KKD\0", 4) + names + block << true << "";
    QTest::newRow("signature only") << jet4 << true << "";
    QTest::newRow("unknown chunk skipped") << jet4 + chunk(7, "zz") + names + block << true << "";
    QTest::newRow("empty") << QByteArray() << false << "signature";
    QTest::newRow("other signature") << QByteArray("XYZ\0", 4) + names << false << "signature";
    QTest::newRow("chunk of length 0") << jet4 + names + u32(0) + u16(0) << false << "length 0";
    // The chunk claims 400 bytes where only its 6-byte header follows.
    QTest::newRow("chunk longer than value") << jet4 + u32(400) + u16(0x80) << false << "length 400";
    // Only 2 of the 6 header bytes are present.
    QTest::newRow("chunk cut short") << jet4 + names + "\x10\0" << false << "cut short";
    // The name claims 9 bytes, but only 2 follow.
    QTest::newRow("name past chunk") << jet4 + chunk(0x80, u16(9) + "ab") << false << "name";
    QTest::newRow("record of length 0")
        << jet4 + names + chunk(0, u32(0) + u16(0) + record(10, 0, "x", 0)) << false << "length 0";
    QTest::newRow("record past block")
        << jet4 + names + chunk(0, u32(0) + u16(0) + record(10, 0, "x", 40)) << false << "length 40";
    // Name index 5, with only two names defined.
    QTest::newRow("record names no property")
        << jet4 + names + chunk(0, u32(0) + u16(0) + record(10, 5, "x")) << false << "no known";
    // One data byte under type 7 gives a record length of 9, too short for that type.
    QTest::newRow("double shorter than its type")
        << jet4 + names + chunk(0, u32(0) + u16(0) + record(7, 0, "x")) << false << "length 9";
    // The block name claims 30 bytes, more than the chunk holds.
    QTest::newRow("block name past chunk")
        << jet4 + names + chunk(0, u32(0) + u16(30) + "T") << false << "block name";
}

void TestDamaged::propertyValues()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, sound);
    QFETCH(QString, reason);
    QString why;
    // Checks both the verdict and the reason written into why.
    QCOMPARE(jetcheck::propertyValueIsSound(value, &why), sound);
    QVERIFY2(why.contains(reason), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestDamaged)
#include "tst_localdb_damaged.moc"
