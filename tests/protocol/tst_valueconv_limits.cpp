// Integer encodings at the limits of each type, both sides: the last value that fits is
// written, the first one beyond is refused with a message that names the range, never
// cut to its low bytes (300 as one byte went out as 44, -200 as +56).

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/valueconv.h"

#include <QtTest>

// Checks FromNormalToASC at both edges of each integer type, unscaled and scaled through catalogue
// units. The two data functions share their first four columns. fits then expects the exact hex
// the value is sent as. refused expects a ConversionError whose message quotes the typed text and
// names the allowed range. initTestCase fills the one Catalogue that both tests pass to the
// conversion.
class TestValueConvLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fits_data();
    void fits();
    void refused_data();
    void refused();

private:
    Catalogue m_catalogue;
};

void TestValueConvLimits::initTestCase()
{
    // Unit "61" scales by 10 and "65" by 1000; the scaled rows in both tables rely on these two
    // entries.
    m_catalogue.lstProportionalNameParam.insert(QStringLiteral("61"), QStringLiteral("10"));
    m_catalogue.lstProportionalNameParam.insert(QStringLiteral("65"), QStringLiteral("1000"));
}

namespace {

// Each data function adds its own fifth column after these, so every row streams its values in
// this order.
void columns()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
}

} // namespace

void TestValueConvLimits::fits_data()
{
    columns();
    QTest::addColumn<QString>("wire");
    // "00" has no entry in m_catalogue; the rows using it are the unscaled ones.
    const QString u = QStringLiteral("00");
    QTest::newRow("11 lowest") << 0x11 << u << 1 << "-128" << "80";
    QTest::newRow("11 highest") << 0x11 << u << 1 << "127" << "7F";
    QTest::newRow("12 lowest") << 0x12 << u << 1 << "0" << "00";
    QTest::newRow("12 highest") << 0x12 << u << 1 << "255" << "FF";
    // Bytes go out low first: -32768 is 0x8000, so it is written as 0080.
    QTest::newRow("14 lowest") << 0x14 << u << 2 << "-32768" << "0080";
    QTest::newRow("14 highest") << 0x14 << u << 2 << "32767" << "FF7F";
    for (int type : {0x16, 0x17, 0x18, 0x27}) {
        QTest::addRow("%02X lowest", type) << type << u << 2 << "0" << "0000";
        QTest::addRow("%02X highest", type) << type << u << 2 << "65535" << "FFFF";
    }
    QTest::newRow("19 lowest") << 0x19 << u << 4 << "0" << "00000000";
    QTest::newRow("19 highest") << 0x19 << u << 4 << "4294967295" << "FFFFFFFF";
    QTest::newRow("41 lowest") << 0x41 << u << 4 << "-2147483648" << "00000080";
    QTest::newRow("41 highest") << 0x41 << u << 4 << "2147483647" << "FFFFFF7F";
    // Type 0x42 is eight bytes wide but keeps the 32-bit signed ceiling (see the refused row); the
    // upper four bytes are zero.
    QTest::newRow("42 highest") << 0x42 << u << 8 << "2147483647" << "FFFFFF7F00000000";
    // Scaled: the limits apply to the number on the wire.
    QTest::newRow("16 x10 highest") << 0x16 << "61" << 2 << "6553.5" << "FFFF";
    // -0.05 times 10 is -0.5, which reaches the wire as 0 instead of being refused, whereas -0.5
    // (times 10 is -5) is refused in the other table.
    QTest::newRow("16 x10 small negative truncates to 0") << 0x16 << "61" << 2 << "-0.05" << "0000";
    QTest::newRow("14 x10 lowest") << 0x14 << "61" << 2 << "-3276.8" << "0080";
    // 860.672 times 1000 is 860672, which is 0x000D2200; written low byte first, that gives
    // 00220D00.
    QTest::newRow("19 x1000 centre frequency") << 0x19 << "65" << 4 << "860.672" << "00220D00";
}

void TestValueConvLimits::fits()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, wire);
    // Every row passes the same "0400" and is compared with the full hex string.
    QCOMPARE(FromNormalToASC(QStringLiteral("0400"), text, type, width, unit, m_catalogue), wire);
}

void TestValueConvLimits::refused_data()
{
    columns();
    QTest::addColumn<QString>("range"); // what the message must name
    const QString u = QStringLiteral("00");
    QTest::newRow("11 one below") << 0x11 << u << 1 << "-129" << "-128 to 127";
    QTest::newRow("11 power offset -200") << 0x11 << u << 1 << "-200" << "-128 to 127";
    QTest::newRow("11 one above") << 0x11 << u << 1 << "128" << "-128 to 127";
    QTest::newRow("12 negative") << 0x12 << u << 1 << "-1" << "0 to 255";
    QTest::newRow("12 one above") << 0x12 << u << 1 << "256" << "0 to 255";
    QTest::newRow("12 300") << 0x12 << u << 1 << "300" << "0 to 255";
    QTest::newRow("14 one below") << 0x14 << u << 2 << "-32769" << "-32768 to 32767";
    QTest::newRow("14 one above") << 0x14 << u << 2 << "32768" << "-32768 to 32767";
    for (int type : {0x16, 0x17, 0x18, 0x27}) {
        QTest::addRow("%02X negative", type) << type << u << 2 << "-1" << "0 to 65535";
        QTest::addRow("%02X one above", type) << type << u << 2 << "65536" << "0 to 65535";
    }
    QTest::newRow("16 70000") << 0x16 << u << 2 << "70000" << "0 to 65535";
    QTest::newRow("19 negative") << 0x19 << u << 4 << "-1" << "0 to 4294967295";
    QTest::newRow("19 one above") << 0x19 << u << 4 << "4294967296" << "0 to 4294967295";
    QTest::newRow("41 one below") << 0x41 << u << 4 << "-2147483649" << "-2147483648 to 2147483647";
    QTest::newRow("41 one above") << 0x41 << u << 4 << "2147483648" << "-2147483648 to 2147483647";
    // The value is refused one step above 2147483647 even though the width is 8.
    QTest::newRow("42 one above") << 0x42 << u << 8 << "2147483648" << "-2147483648 to 2147483647";
    // Scaled values: the range is named in the units the user typed.
    QTest::newRow("16 x10 -0.5") << 0x16 << "61" << 2 << "-0.5" << "0 to 6553.5";
    QTest::newRow("16 x10 one step above") << 0x16 << "61" << 2 << "6553.6" << "0 to 6553.5";
    // -12.9 times 10 is -129, one below -128; the message gives the range divided back by 10.
    QTest::newRow("11 x10 one step below") << 0x11 << "61" << 1 << "-12.9" << "-12.8 to 12.7";
    // The upper bound shown is 4294967295 divided by 1000.
    QTest::newRow("19 x1000 negative") << 0x19 << "65" << 4 << "-0.001" << "0 to 4294967.295";
}

void TestValueConvLimits::refused()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, range);
    QString message;
    try {
        // Any return is a failure; the message then shows what would have been sent.
        const QString wire = FromNormalToASC(QStringLiteral("0400"), text, type, width, unit, m_catalogue);
        QFAIL(qPrintable(QStringLiteral("sent as %1").arg(wire)));
    } catch (const ConversionError &e) {
        message = e.message();
    }
    // The message must quote the refused text in single quotes and also contain the row's range
    // text.
    QVERIFY2(message.contains(QLatin1Char('\'') + text + QLatin1Char('\'')), qPrintable(message));
    QVERIFY2(message.contains(range), qPrintable(message));
}

QTEST_APPLESS_MAIN(TestValueConvLimits)
#include "tst_valueconv_limits.moc"
