/*
 * Checks ResolveCommPack, which walks a hex reply of data objects against the sample catalogue for
 * a model code and returns one item per object that model shows. Each object is a length byte
 * counting all its bytes, two code bytes (low byte first, error nibble in the top of the high
 * byte), then the value bytes; "0531014E14" is length 5, code 0131, value 4E14. The tests cover
 * what a good item holds, which objects are left out, where the walk stops and when it empties
 * everything, device error hints, alert levels, and random input that must only give well-formed
 * items.
 */
#include "tst_catalogue_memorydb.h"

#include "protocol/resolve.h"

#include <QRandomGenerator>
#include <QtTest>

class TestResolve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoObjects();
    void itemsPerModel();
    void outcomes_data();
    void outcomes();
    void deviceErrorCode_data();
    void deviceErrorCode();
    void alertLevels();
    void randomInputStaysInBounds();

private:
    Catalogue m_catalogue;
};

void TestResolve::initTestCase()
{
    // Loaded once and only read by the test slots, so every slot sees the same catalogue.
    m_catalogue = sampleCatalogue();
}

void TestResolve::twoObjects()
{
    const TCommPackList items = ResolveCommPack("0531014E14" "073001C0A80102", "01", m_catalogue);
    QCOMPARE(items.size(), 2);

    const TCommPackInfo &port = items[0];
    QCOMPARE(port.Value, QString("0531014E14"));
    // Len is the object's length byte as decimal text: 05 gives "5", 07 gives "7".
    QCOMPARE(port.Len, QString("5"));
    QCOMPARE(port.ParamCode, QString("0131"));
    QCOMPARE(port.Name, QString("Server Port"));
    QCOMPARE(port.SourceContent, QString("4E14"));
    QCOMPARE(port.DestContent, QString("5198"));
    QCOMPARE(int(port.AlertLevel), 0);
    QCOMPARE(port.ErrorHint, QString());

    const TCommPackInfo &ip = items[1];
    QCOMPARE(ip.Value, QString("073001C0A80102"));
    QCOMPARE(ip.Len, QString("7"));
    QCOMPARE(ip.ParamCode, QString("0130"));
    QCOMPARE(ip.Name, QString("Server IP"));
    QCOMPARE(ip.SourceContent, QString("C0A80102"));
    QCOMPARE(ip.DestContent, QString("192.168.1.2"));
}

void TestResolve::itemsPerModel()
{
    // "04000605" is length 4, code 0600, value 05.
    const QString objects = "0531014E14" "073001C0A80102" "04000605";
    // Model 02 names the port differently, has no address entry, and has 0600.
    const TCommPackList two = ResolveCommPack(objects, "02", m_catalogue);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two[0].Name, QString("Port Two"));
    QCOMPARE(two[1].ParamCode, QString("0600"));
    QCOMPARE(two[1].Name, QString("Other Model Only"));
    QCOMPARE(two[1].DestContent, QString("5"));
    // A model no parameter knows gets nothing, and so does an empty model.
    QVERIFY(ResolveCommPack(objects, "07", m_catalogue).isEmpty());
    QVERIFY(ResolveCommPack(objects, "", m_catalogue).isEmpty());
}

void TestResolve::outcomes_data()
{
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QStringList>("codes");

    const QString port = "0531014E14", ip = "073001C0A80102", att = "04100405";
    QTest::newRow("empty") << "" << QStringList();
    // A length below 3 cannot hold a code, and it discards the items already found as well as
    // ending the walk.
    QTest::newRow("length 02 empties all") << port + ip + "02" + att << QStringList();
    QTest::newRow("length 00 at the start") << "00" + port << QStringList();
    QTest::newRow("lone small digit") << port + "2" << QStringList();
    // "05FFFF0000" has high byte FF: error nibble F, code 0FFF, which the catalogue lacks, so it
    // is skipped and the walk goes on to 0410.
    QTest::newRow("unknown code left out") << port + "05FFFF0000" + att << QStringList{"0131", "0410"};
    QTest::newRow("code unnamed for the model left out") << "04000605" + att << QStringList{"0410"};
    // Code 0130 with only the two value bytes C0A8 fails to convert; that ends the walk, so 0410
    // after it is dropped too.
    QTest::newRow("conversion failure keeps earlier") << port + "053001C0A8" + att << QStringList{"0131"};
    // "04010605" is code 0601, whose catalogue type cannot be used, and like a conversion failure
    // it ends the walk.
    QTest::newRow("bad catalogue type keeps earlier") << port + "04010605" + att << QStringList{"0131"};
    QTest::newRow("truncated last object") << port + "073001C0" << QStringList{"0131"};
    QTest::newRow("lone large digit") << port + "A" << QStringList{"0131"};
    QTest::newRow("non-hex digit ends the walk") << port + "05310G4E14" + att << QStringList{"0131"};
    QTest::newRow("non-hex length") << port + "G5" << QStringList{"0131"};
    QTest::newRow("blank inside") << port + " " + att << QStringList{"0131"};
    QTest::newRow("lower-case digits") << "0531014e14" << QStringList{"0131"};
    QTest::newRow("same code twice") << port + port << QStringList{"0131", "0131"};
}

void TestResolve::outcomes()
{
    QFETCH(QString, objects);
    QFETCH(QStringList, codes);
    QStringList got;
    for (const TCommPackInfo &item : ResolveCommPack(objects, "01", m_catalogue))
        got << item.ParamCode;
    QCOMPARE(got, codes);
}

void TestResolve::deviceErrorCode_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known error 1") << "0531114E14" << "Object identifier unknown" << "5198!";
    QTest::newRow("known error 2") << "0531214E14" << "Set value out of range" << "5198!";
    // For an error nibble the catalogue does not list, the hint is the catalogue's fallback text,
    // and '!' is still appended.
    QTest::newRow("unlisted error") << "0531F14E14" << "The other error is not list" << "5198!";
    QTest::newRow("no error") << "0531014E14" << "" << "5198";
}

void TestResolve::deviceErrorCode()
{
    QFETCH(QString, object);
    QFETCH(QString, hint);
    QFETCH(QString, shown);
    const TCommPackList items = ResolveCommPack(object, "01", m_catalogue);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].ParamCode, QString("0131"));
    QCOMPARE(items[0].ErrorHint, hint);
    QCOMPARE(items[0].DestContent, shown);
    // Only ParamCode has the error nibble cleared; Value is the object exactly as received.
    QCOMPARE(items[0].Value, object); // the raw object keeps its error nibble
}

void TestResolve::alertLevels()
{
    const TCommPackList items =
        ResolveCommPack("04200401" "04300402" "0540046400" "0A0A0031323300000000", "01", m_catalogue);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].DestContent, QString("Sleep"));
    QCOMPARE(int(items[0].AlertLevel), 2);
    QCOMPARE(items[1].DestContent, QString("Auto"));
    QCOMPARE(int(items[1].AlertLevel), 2);
    // 0440 is a scaled power (/10): 100 -> 10.0.
    QCOMPARE(items[2].DestContent, QString("10.0"));
    QCOMPARE(int(items[2].AlertLevel), 0);
    // The object's own length byte rules, not the catalogue's Len (0D).
    QCOMPARE(items[3].DestContent, QString("123"));
    QCOMPARE(items[3].SourceContent, QString("31323300000000"));
}

void TestResolve::randomInputStaysInBounds()
{
    // Fuzz-style: whatever the text, items are well formed and nothing crashes.
    const QString alphabet = "0123456789ABCDEF0123456789abcdefG ";
    const QStringList seeds = {"0531014E14", "073001C0A80102", "04200401", "04300402", "0D0A00414243", "0540046400"};
    // A fixed seed makes every round reproducible; the failing input is printed with each check.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 3000; ++round) {
        QString s;
        const int pieces = rng.bounded(6);
        // Each of up to five pieces is either up to eleven random characters or a known object,
        // which one time in four gets one character replaced.
        for (int i = 0; i < pieces; ++i) {
            if (rng.bounded(3) == 0) {
                const int n = rng.bounded(12);
                for (int k = 0; k < n; ++k)
                    s += alphabet.at(rng.bounded(alphabet.size()));
            } else {
                QString seed = seeds.at(rng.bounded(seeds.size()));
                if (rng.bounded(4) == 0)
                    seed[rng.bounded(seed.size())] = alphabet.at(rng.bounded(alphabet.size()));
                s += seed;
            }
        }
        const TCommPackList items = ResolveCommPack(s, "01", m_catalogue);
        for (const TCommPackInfo &item : items) {
            QVERIFY2(item.Value.size() == 2 * item.Len.toInt(), qPrintable(s));
            // Every ParamCode has four characters starting with '0', because the error nibble is
            // cleared from the code.
            QVERIFY2(item.ParamCode.size() == 4 && item.ParamCode.startsWith('0'), qPrintable(s));
            // Value must be a run of the input itself, not a rebuilt text.
            QVERIFY2(s.contains(item.Value), qPrintable(s));
            QVERIFY(!item.Name.isEmpty());
        }
    }
}

// Runs the tests with no application object.
QTEST_APPLESS_MAIN(TestResolve)
#include "tst_resolve.moc"
