/*
 * Tests the conversion between wire text and the text shown to a user. Wire text is hex digit
 * pairs, with numbers sent low byte first. Each conversion is driven by a data type code, a
 * parameter code, a unit code and a catalogue loaded once in initTestCase. FromAscToNormal decodes
 * and also writes an alert level through an out parameter, FromNormalToASC encodes to a given byte
 * width, and both throw ConversionError on bad input. Round-trip rows encode shown text and decode
 * it back. The remaining slots cover float hex, leading-zero trimming, decimal places of a
 * divisor, type names, the two number readers and IPv4 text checks.
 */
#include "tst_catalogue_memorydb.h"

#include "protocol/conversionerror.h"
#include "protocol/ipaddress.h"
#include "protocol/valueconv.h"

#include <QtTest>

// Slots come in pairs: each _data slot fills a table, and its partner runs once per row.
class TestValueConv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decode_data();
    void decode();
    void decode_errors_data();
    void decode_errors();
    void encode_data();
    void encode();
    void encode_errors_data();
    void encode_errors();
    void roundTrip_data();
    void roundTrip();
    void hexToFloat_data();
    void hexToFloat();
    void floatToHex();
    void hexDelLeft0_data();
    void hexDelLeft0();
    void decimalPlaces_data();
    void decimalPlaces();
    void dataTypeName();
    void numberReaders_data();
    void numberReaders();
    void checkIPAddress_data();
    void checkIPAddress();

private:
    // Rows of type 0x31 pass parameter code 0430, and their labels depend on what this catalogue
    // holds.
    Catalogue m_catalogue;
};

void TestValueConv::initTestCase()
{
    // The catalogue is shared with other tests through tst_catalogue_memorydb.h, so changing its
    // labels changes the 0x31 rows here.
    m_catalogue = sampleCatalogue();
}

// Columns shared by the decode and round-trip tables.
static void typeColumns()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("unit");
}

void TestValueConv::decode_data()
{
    typeColumns();
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("alert");

    // c is a plain parameter code and u a unit that applies no scale. Rows replace them only where
    // the code or the unit is under test.
    const QString c = "0400", u = "00";
    // Type 0x00 and types with no case return the wire text untouched, and a scaling unit such as
    // 61 does not apply to them.
    QTest::newRow("00 raw") << 0x00 << c << u << "0A0B" << "0A0B" << 0;
    QTest::newRow("unlisted raw") << 0x55 << c << u << "0A0B" << "0A0B" << 0;
    QTest::newRow("unlisted raw, never scaled") << 0x55 << c << "61" << "0A0B" << "0A0B" << 0;
    // Keyword types map a value to fixed text and set the alert level. For 0x01, zero reads as OFF
    // with level 1.
    QTest::newRow("01 off") << 0x01 << c << u << "00" << "OFF" << 1;
    QTest::newRow("01 on") << 0x01 << c << u << "01" << "ON" << 0;
    // The wire text is compared as a whole with "00", so "0000" does not count as off and decodes
    // to ON.
    QTest::newRow("01 whole value compared") << 0x01 << c << u << "0000" << "ON" << 0;
    QTest::newRow("02 disable") << 0x02 << c << u << "00" << "Disable" << 1;
    QTest::newRow("02 enable") << 0x02 << c << u << "05" << "Enable" << 0;
    // The 0x03 texts start with two blanks, and encoding accepts that shown form back.
    QTest::newRow("03 normal") << 0x03 << c << u << "00" << "  Normal" << 0;
    QTest::newRow("03 alert") << 0x03 << c << u << "01" << "  Alert" << 1;
    QTest::newRow("04 normal") << 0x04 << c << u << "00" << "Normal" << 0;
    QTest::newRow("04 bypass") << 0x04 << c << u << "01" << "Bypass" << 1;
    QTest::newRow("05 abnormal") << 0x05 << c << u << "02" << "Abnormal" << 1;
    QTest::newRow("06 saturation") << 0x06 << c << u << "01" << "Saturation" << 1;
    QTest::newRow("07 locking") << 0x07 << c << u << "00" << "Locking" << 0;
    QTest::newRow("07 losing lock") << 0x07 << c << u << "01" << "Losinglock" << 1;
    QTest::newRow("08 success") << 0x08 << c << u << "00" << "Success" << 0;
    QTest::newRow("08 failure") << 0x08 << c << u << "FF" << "Failure" << 1;
    QTest::newRow("09 active") << 0x09 << c << u << "00" << "Active" << 0;
    // 0x09 has three states: Sleep gives level 2 and OFF gives level 1.
    QTest::newRow("09 sleep") << 0x09 << c << u << "01" << "Sleep" << 2;
    QTest::newRow("09 off") << 0x09 << c << u << "02" << "OFF" << 1;
    // Type 0x10 reverses the byte order and drops leading zeros. 56 FF 12 00 becomes 0012FF56,
    // shown as 12FF56; all zeros give "0".
    QTest::newRow("10 reversed") << 0x10 << c << u << "56FF1200" << "12FF56" << 0;
    QTest::newRow("10 all zero") << 0x10 << c << u << "00000000" << "0" << 0;
    // Signed one-byte values use two's complement: FF is -1 and 80 is -128.
    QTest::newRow("11 -1") << 0x11 << c << u << "FF" << "-1" << 0;
    QTest::newRow("11 -128") << 0x11 << c << u << "80" << "-128" << 0;
    QTest::newRow("11 127") << 0x11 << c << u << "7F" << "127" << 0;
    QTest::newRow("12 255") << 0x12 << c << u << "FF" << "255" << 0;
    // FF01 read low byte first is 0x01FF, and the one-byte type keeps only its low byte FF, so it
    // shows 255.
    QTest::newRow("12 narrowed to low byte") << 0x12 << c << u << "FF01" << "255" << 0;
    QTest::newRow("14 -2") << 0x14 << c << u << "FEFF" << "-2" << 0;
    QTest::newRow("14 -32768") << 0x14 << c << u << "0080" << "-32768" << 0;
    // Two-byte values are little-endian: 4E14 is 0x144E, which is 5198.
    QTest::newRow("16 port") << 0x16 << c << u << "4E14" << "5198" << 0;
    QTest::newRow("17") << 0x17 << c << u << "FFFF" << "65535" << 0;
    QTest::newRow("18") << 0x18 << c << u << "0100" << "1" << 0;
    QTest::newRow("27") << 0x27 << c << u << "3412" << "4660" << 0;
    QTest::newRow("19 max") << 0x19 << c << u << "FFFFFFFF" << "4294967295" << 0;
    QTest::newRow("41 -1") << 0x41 << c << u << "FFFFFFFF" << "-1" << 0;
    QTest::newRow("41 min") << 0x41 << c << u << "00000080" << "-2147483648" << 0;
    // The eight-byte type shows -2 here, which is the signed 32-bit reading of the low four bytes
    // FEFFFFFF. Read as a 64-bit number it would be 4294967294.
    QTest::newRow("42 eight bytes, fits 32 bits") << 0x42 << c << u << "FEFFFFFF00000000" << "-2" << 0;
    // Text type 0x21 reads bytes as Latin-1, drops the zero padding, trims blanks at both ends but
    // keeps inner ones, and takes at most 51 bytes.
    QTest::newRow("21 zero padding") << 0x21 << c << u << "48656C6C6F0000000000" << "Hello" << 0;
    QTest::newRow("21 blanks trimmed") << 0x21 << c << u << "2020414220432000" << "AB C" << 0;
    QTest::newRow("21 latin-1") << 0x21 << c << u << "E9" << QString(QChar(0xE9)) << 0;
    QTest::newRow("21 at most 51 bytes") << 0x21 << c << u << QString("41").repeated(60) << QString(51, 'A') << 0;
    // The date type reads seven bytes of decimal digits as year, month, day, hour, minute and
    // second.
    QTest::newRow("22 date") << 0x22 << c << u << "20240115123005" << "2024-01-15 12:30:05" << 0;
    // The address type turns four bytes into dotted decimal. Short or non-hex input throws (see
    // the error rows).
    QTest::newRow("23 address") << 0x23 << c << u << "C0A80102" << "192.168.1.2" << 0;
    // The MAC type joins six bytes with dashes in upper case.
    QTest::newRow("24 mac") << 0x24 << c << u << "001122AABBCC" << "00-11-22-AA-BB-CC" << 0;
    QTest::newRow("30 model") << 0x30 << c << u << "02" << "Linden" << 0;
    // A model number with no entry gives empty text, not an error.
    QTest::newRow("30 unknown model") << 0x30 << c << u << "63" << "" << 0;
    // For 0x31 the decoded number itself becomes the alert level, even with no label: 09 gives
    // empty text and level 9.
    QTest::newRow("31 label, alert is the value") << 0x31 << "0430" << u << "01" << "SIM 2" << 1;
    QTest::newRow("31 trimmed at load") << 0x31 << "0430" << u << "02" << "Auto" << 2;
    QTest::newRow("31 unknown value") << 0x31 << "0430" << u << "09" << "" << 9;
    // Type 0x71 reverses four bytes into a single float: 00004841 becomes 0x41480000, which is
    // 12.5. It is shown with up to two decimals and no trailing zeros.
    QTest::newRow("71 12.5") << 0x71 << c << u << "00004841" << "12.5" << 0;
    QTest::newRow("71 100") << 0x71 << c << u << "0000C842" << "100" << 0;
    QTest::newRow("71 1.236 rounds up") << 0x71 << c << u << "3F359E3F" << "1.24" << 0;
    // Rounding is half away from zero, so -1.236 gives -1.24, the mirror of 1.236.
    QTest::newRow("71 -1.236 rounds away") << 0x71 << c << u << "3F359EBF" << "-1.24" << 0;
    // Unit 61 divides by 10, so 7B00 (123) shows as 12.3. The shown text keeps as many decimals as
    // the divisor has places, so 120 shows as 12.0.
    QTest::newRow("scaled /10") << 0x16 << c << "61" << "7B00" << "12.3" << 0;
    QTest::newRow("scaled keeps decimals") << 0x16 << c << "61" << "7800" << "12.0" << 0;
    QTest::newRow("scaled signed") << 0x14 << c << "61" << "FEFF" << "-0.2" << 0;
    // Unit 62 divides by 100, so B301 (435) shows as 4.35. Unit 65 divides by 1000, so 0x000D2200
    // (860672) shows as 860.672.
    QTest::newRow("scaled /100") << 0x16 << c << "62" << "B301" << "4.35" << 0;
    QTest::newRow("scaled /1000") << 0x19 << c << "65" << "00220D00" << "860.672" << 0;
    // Unit 63 divides by 0.1, which multiplies: 5 becomes 50.0, with one place because 0.1 has one
    // decimal.
    QTest::newRow("scaled /0.1") << 0x16 << c << "63" << "0500" << "50.0" << 0;
    // A scaled float rounds half away from zero to the divisor's places: 12.5 / 10 = 1.25, shown
    // as 1.3.
    QTest::newRow("scaled float, half away") << 0x71 << c << "61" << "00004841" << "1.3" << 0;
    QTest::newRow("scaled zero value") << 0x14 << c << "61" << "0000" << "0.0" << 0;
    // FFFF read as signed is -1, and -1 / 100 keeps its sign as -0.01.
    QTest::newRow("scaled small negative") << 0x14 << c << "62" << "FFFF" << "-0.01" << 0;
    // Only some unit codes scale: 60 and an empty unit leave the number as it is.
    QTest::newRow("60 is not a scale") << 0x16 << c << "60" << "7B00" << "123" << 0;
    QTest::newRow("empty unit is not a scale") << 0x16 << c << "" << "7B00" << "123" << 0;
    // Type 0x21 is scaled too when its text is numeric: "12" over 10 gives 1.2.
    QTest::newRow("21 numeric text scaled") << 0x21 << c << "61" << "3132" << "1.2" << 0;
}

void TestValueConv::decode()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(QString, wire);
    QFETCH(QString, shown);
    QFETCH(int, alert);
    // level starts at 77, which no row expects, so the check proves the decoder wrote the level
    // even when the level is 0.
    quint8 level = 77;
    QCOMPARE(FromAscToNormal(code, wire, type, level, unit, m_catalogue), shown);
    QCOMPARE(int(level), alert);
}

void TestValueConv::decode_errors_data()
{
    typeColumns();
    QTest::addColumn<QString>("wire");
    const QString c = "0400", u = "00";
    QTest::newRow("non-hex number") << 0x12 << c << u << "GG";
    QTest::newRow("empty number") << 0x16 << c << u << "";
    // Five bytes are more than the 32 bits a number may hold.
    QTest::newRow("beyond 32 bits") << 0x19 << c << u << "0000000001";
    QTest::newRow("short address") << 0x23 << c << u << "C0A801";
    QTest::newRow("non-hex address") << 0x23 << c << u << "C0A8010Z";
    QTest::newRow("non-hex string") << 0x21 << c << u << "4G";
    QTest::newRow("non-hex model") << 0x30 << c << u << "XX";
    // A scaling unit needs a usable divisor: 6F has none, 64's is zero and 66's is not a number.
    // ZZ is not hex at all.
    QTest::newRow("scale without divisor") << 0x16 << c << "6F" << "7B00";
    QTest::newRow("zero divisor") << 0x16 << c << "64" << "7B00";
    QTest::newRow("divisor not a number") << 0x16 << c << "66" << "7B00";
    QTest::newRow("unit not hex") << 0x16 << c << "ZZ" << "7B00";
    // A scaling unit on a keyword type throws, whereas on the raw type 0x55 unit 61 is ignored.
    QTest::newRow("scaled keyword") << 0x01 << c << "61" << "01";
}

void TestValueConv::decode_errors()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(QString, wire);
    quint8 level;
    QVERIFY_THROWS_EXCEPTION(ConversionError, FromAscToNormal(code, wire, type, level, unit, m_catalogue));
}

void TestValueConv::encode_data()
{
    typeColumns();
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("wire");

    const QString c = "0400", u = "00";
    // Keyword encoding is loose: 0x01 gives 00 only for OFF, and 01 for any other text.
    QTest::newRow("01 OFF") << 0x01 << c << u << "OFF" << 1 << "00";
    QTest::newRow("01 other") << 0x01 << c << u << "whatever" << 1 << "01";
    // A keyword value is padded on the left to the width, so ON in two bytes is 0001, while
    // numbers are written low byte first.
    QTest::newRow("01 two bytes") << 0x01 << c << u << "ON" << 2 << "0001";
    QTest::newRow("02 Disable") << 0x02 << c << u << "Disable" << 1 << "00";
    QTest::newRow("03 shown form") << 0x03 << c << u << "  Normal" << 1 << "00";
    QTest::newRow("03 Alert") << 0x03 << c << u << "Alert" << 1 << "01";
    QTest::newRow("04 Normal") << 0x04 << c << u << "Normal" << 1 << "00";
    QTest::newRow("06 Saturation") << 0x06 << c << u << "Saturation" << 1 << "01";
    QTest::newRow("07 Locking") << 0x07 << c << u << "Locking" << 1 << "00";
    QTest::newRow("08 Success") << 0x08 << c << u << "Success" << 1 << "00";
    QTest::newRow("09 Active") << 0x09 << c << u << "Active" << 1 << "00";
    QTest::newRow("09 Sleep") << 0x09 << c << u << "Sleep" << 1 << "01";
    // For 0x09, any text other than Active and Sleep encodes as 02.
    QTest::newRow("09 other") << 0x09 << c << u << "OFF" << 1 << "02";
    // Type 0x10 left-pads the hex to the width and then reverses the bytes: 12FF56 in four bytes
    // is 0012FF56, sent as 56FF1200.
    QTest::newRow("10 padded and reversed") << 0x10 << c << u << "12FF56" << 4 << "56FF1200";
    // Width 10 pads 1 to twenty digits, and the reversal puts the 01 byte first, followed by 18
    // zeros.
    QTest::newRow("10 padded past 15 zeros") << 0x10 << c << u << "1" << 10 << "01" + QString(18, '0');
    // Lower case is raised and odd-length text is padded: abc becomes 0ABC, sent as BC0A.
    QTest::newRow("10 lower case, odd") << 0x10 << c << u << "abc" << 2 << "BC0A";
    QTest::newRow("11 -1") << 0x11 << c << u << "-1" << 1 << "FF";
    QTest::newRow("11 -128") << 0x11 << c << u << "-128" << 1 << "80";
    QTest::newRow("12 255") << 0x12 << c << u << "255" << 1 << "FF";
    QTest::newRow("14 -2") << 0x14 << c << u << "-2" << 2 << "FEFF";
    // A number wider than the width still gets whole bytes: 291 is 0x0123 and needs two bytes, so
    // width 1 gives 2301.
    QTest::newRow("14 whole bytes when W is short") << 0x14 << c << u << "291" << 1 << "2301";
    QTest::newRow("16 port") << 0x16 << c << u << "5198" << 2 << "4E14";
    // Blanks around a number are ignored.
    QTest::newRow("16 blanks around") << 0x16 << c << u << " 5221 " << 2 << "6514";
    QTest::newRow("27 max") << 0x27 << c << u << "65535" << 2 << "FFFF";
    QTest::newRow("19 unsigned max") << 0x19 << c << u << "4294967295" << 4 << "FFFFFFFF";
    QTest::newRow("41 min") << 0x41 << c << u << "-2147483648" << 4 << "00000080";
    QTest::newRow("42 eight bytes") << 0x42 << c << u << "-2" << 8 << "FEFFFFFF00000000";
    // The text NULL encodes as zero bytes across the full width.
    QTest::newRow("21 NULL") << 0x21 << c << u << "NULL" << 10 << QString(20, '0');
    // Text is written as Latin-1, then zero-filled or cut to the width. A character outside
    // Latin-1 becomes 3F, a question mark.
    QTest::newRow("21 zero filled") << 0x21 << c << u << "AB" << 4 << "41420000";
    QTest::newRow("21 cut") << 0x21 << c << u << "ABCDEF" << 4 << "41424344";
    QTest::newRow("21 latin-1") << 0x21 << c << u << QString(QChar(0xE9)) << 1 << "E9";
    QTest::newRow("21 beyond latin-1") << 0x21 << c << u << QString(QChar(0x20AC)) << 1 << "3F";
    QTest::newRow("22 date") << 0x22 << c << u << "2024-01-15 12:30:05" << 7 << "20240115123005";
    QTest::newRow("23 address") << 0x23 << c << u << "192.168.1.2" << 4 << "C0A80102";
    // Address parts are trimmed of blanks before they are read.
    QTest::newRow("23 parts trimmed") << 0x23 << c << u << " 10 . 0 .0. 1" << 4 << "0A000001";
    // MAC parts are read as hex in either case, and a single digit is left-padded, so C becomes
    // 0C.
    QTest::newRow("24 mac") << 0x24 << c << u << "00-11-22-aa-BB-C" << 6 << "001122AABB0C";
    QTest::newRow("30 model") << 0x30 << c << u << "Linden" << 1 << "02";
    // A model name that is not listed encodes as 00, while a 0x31 label that is not listed throws.
    QTest::newRow("30 unknown model") << 0x30 << c << u << "Unknown" << 1 << "00";
    QTest::newRow("31 label") << 0x31 << "0430" << u << "SIM 2" << 1 << "01";
    QTest::newRow("71 12.5") << 0x71 << c << u << "12.5" << 4 << "00004841";
    QTest::newRow("71 -1.236") << 0x71 << c << u << "-1.236" << 4 << "3F359EBF";
    // Raw and unlisted types encode to empty text whatever the input.
    QTest::newRow("00 nothing") << 0x00 << c << u << "0A0B" << 2 << "";
    QTest::newRow("unlisted nothing") << 0x55 << c << u << "0A0B" << 2 << "";
    // Scaling multiplies by the divisor before encoding: 12.3 * 10 = 123, sent as 7B00.
    QTest::newRow("scaled *10") << 0x16 << c << "61" << "12.3" << 2 << "7B00";
    QTest::newRow("scaled *100 exact") << 0x16 << c << "62" << "4.35" << 2 << "B301";
    // The product is cut toward zero: -0.29 * 10 = -2.9 becomes -2, sent as FEFF.
    QTest::newRow("scaled truncates toward zero") << 0x14 << c << "61" << "-0.29" << 2 << "FEFF";
    // 4.349999 * 100 = 434.9999, cut to 434 (0x01B2, sent as B201), while 4.35 gives exactly 435.
    QTest::newRow("scaled just below") << 0x16 << c << "62" << "4.349999" << 2 << "B201";
    QTest::newRow("scaled *1000") << 0x19 << c << "65" << "860.672" << 4 << "00220D00";
    // Unit 63 divides when encoding: 1.5 * 0.1 = 0.15, which is cut to 0.
    QTest::newRow("scaled *0.1") << 0x16 << c << "63" << "1.5" << 2 << "0000";
    QTest::newRow("60 is not a scale") << 0x16 << c << "60" << "12" << 2 << "0C00";
}

void TestValueConv::encode()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, wire);
    QCOMPARE(FromNormalToASC(code, text, type, width, unit, m_catalogue), wire);
}

void TestValueConv::encode_errors_data()
{
    typeColumns();
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString c = "0400", u = "00";
    QTest::newRow("not a number") << 0x16 << c << u << "abc" << 2;
    QTest::newRow("empty number") << 0x16 << c << u << "" << 2;
    // An integer type refuses a fraction instead of rounding it.
    QTest::newRow("fraction for an integer") << 0x16 << c << u << "1.5" << 2;
    // Range is checked: 2^32 is too large for the unsigned four-byte type, and -2^31 - 1 is too
    // small for the signed one.
    QTest::newRow("above 32 bits") << 0x19 << c << u << "4294967296" << 4;
    QTest::newRow("below 32 bits") << 0x41 << c << u << "-2147483649" << 4;
    QTest::newRow("label not listed") << 0x31 << "0430" << u << "Nope" << 1;
    // A date shorter than the full pattern, or with a non-digit in a number, throws.
    QTest::newRow("date too short") << 0x22 << c << u << "2024/01/15" << 7;
    QTest::newRow("date not digits") << 0x22 << c << u << "2024-0a-15 12:30:05" << 7;
    QTest::newRow("address with three parts") << 0x23 << c << u << "1.2.3" << 4;
    QTest::newRow("address part above 255") << 0x23 << c << u << "1.2.3.256" << 4;
    QTest::newRow("address part not a number") << 0x23 << c << u << "1.2.3.x" << 4;
    QTest::newRow("mac too short") << 0x24 << c << u << "00-11-22" << 6;
    QTest::newRow("mac part too long") << 0x24 << c << u << "00-11-22-AA-BB-CCC" << 6;
    QTest::newRow("mac part not hex") << 0x24 << c << u << "0G-11-22-AA-BB-CC" << 6;
    QTest::newRow("reversed text not hex") << 0x10 << c << u << "12G4" << 2;
    QTest::newRow("float not a number") << 0x71 << c << u << "abc" << 4;
    // 1e39 is above the largest single-precision float, so it cannot be stored in four bytes.
    QTest::newRow("float too large") << 0x71 << c << u << "1e39" << 4;
    QTest::newRow("scale without divisor") << 0x16 << c << "6F" << "5" << 2;
    QTest::newRow("scaled text not a number") << 0x16 << c << "61" << "abc" << 2;
    // As in decoding, a scaling unit on a keyword type throws.
    QTest::newRow("scaled keyword") << 0x01 << c << "61" << "ON" << 1;
}

void TestValueConv::encode_errors()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(int, width);
    QVERIFY_THROWS_EXCEPTION(ConversionError, FromNormalToASC(code, text, type, width, unit, m_catalogue));
}

void TestValueConv::roundTrip_data()
{
    typeColumns();
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");

    const QString c = "0400", u = "00";
    // Every text of every keyword type must survive the trip. The 0x03 texts keep their two
    // leading blanks, and row names use the trimmed text.
    const QList<std::pair<int, QStringList>> keywords = {
        {0x01, {"OFF", "ON"}},         {0x02, {"Disable", "Enable"}},   {0x03, {"  Normal", "  Alert"}},
        {0x04, {"Normal", "Bypass"}},  {0x05, {"Normal", "Abnormal"}},  {0x06, {"Normal", "Saturation"}},
        {0x07, {"Locking", "Losinglock"}}, {0x08, {"Success", "Failure"}}, {0x09, {"Active", "Sleep", "OFF"}}};
    for (const auto &[type, texts] : keywords)
        for (const QString &t : texts)
            QTest::addRow("%02X %s", type, qPrintable(t.trimmed())) << type << c << u << 1 << t;

    QTest::newRow("10") << 0x10 << c << u << 4 << "12FF56";
    // Boundary values for each integer width.
    for (const char *v : {"-128", "127", "0"})
        QTest::addRow("11 %s", v) << 0x11 << c << u << 1 << v;
    for (const char *v : {"0", "255"})
        QTest::addRow("12 %s", v) << 0x12 << c << u << 1 << v;
    for (const char *v : {"-32768", "32767"})
        QTest::addRow("14 %s", v) << 0x14 << c << u << 2 << v;
    // The two-byte unsigned types share the same upper limit.
    for (int t : {0x16, 0x17, 0x18, 0x27})
        QTest::addRow("%02X 65535", t) << t << c << u << 2 << "65535";
    QTest::newRow("19 max") << 0x19 << c << u << 4 << "4294967295";
    QTest::newRow("41 min") << 0x41 << c << u << 4 << "-2147483648";
    QTest::newRow("42 -5") << 0x42 << c << u << 8 << "-5";
    // Text shorter than 20 bytes is zero-filled on the wire, and decoding drops that padding
    // again.
    QTest::newRow("21") << 0x21 << c << u << 20 << "Hello World";
    QTest::newRow("22") << 0x22 << c << u << 7 << "2024-01-15 12:30:05";
    QTest::newRow("23") << 0x23 << c << u << 4 << "10.0.255.1";
    QTest::newRow("24") << 0x24 << c << u << 6 << "00-11-22-AA-BB-CC";
    QTest::newRow("30") << 0x30 << c << u << 1 << "Cypress";
    QTest::newRow("31") << 0x31 << "0430" << u << 1 << "Auto";
    QTest::newRow("71 12.5") << 0x71 << c << u << 4 << "12.5";
    // -1.24 comes back only because decoding rounds to two places; the stored float is not exactly
    // -1.24.
    QTest::newRow("71 -1.24") << 0x71 << c << u << 4 << "-1.24";
    // Scaled values survive when their product is whole. A value such as 4.349999 would be cut and
    // come back changed.
    QTest::newRow("scaled 12.3") << 0x16 << c << "61" << 2 << "12.3";
    QTest::newRow("scaled -0.2") << 0x14 << c << "61" << 2 << "-0.2";
    QTest::newRow("scaled 860.672") << 0x19 << c << "65" << 4 << "860.672";
    QTest::newRow("scaled 4.35") << 0x16 << c << "62" << 2 << "4.35";
}

void TestValueConv::roundTrip()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(int, width);
    QFETCH(QString, shown);
    const QString wire = FromNormalToASC(code, shown, type, width, unit, m_catalogue);
    // The wire text must fill exactly the requested width, at two hex digits per byte.
    QCOMPARE(wire.size(), 2 * width);
    quint8 level;
    QCOMPARE(FromAscToNormal(code, wire, type, level, unit, m_catalogue), shown);
}

void TestValueConv::hexToFloat_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    // HexToFloat reads the hex high byte first, unlike the 0x71 wire order: 41480000 is 12.5.
    QTest::newRow("12.5") << "41480000" << 2 << "12.5";
    // Trailing zeros and a bare point are dropped, so 12.00 shows as 12.
    QTest::newRow("whole number") << "41400000" << 2 << "12";
    QTest::newRow("1.236") << "3F9E353F" << 2 << "1.24";
    QTest::newRow("-1.236") << "BF9E353F" << 2 << "-1.24";
    QTest::newRow("three places") << "3F9E353F" << 3 << "1.236";
    QTest::newRow("no places") << "3F9E353F" << 0 << "1";
    // Rounding can carry: a value just under 2 shows as 2, and one just under 10 shows as 10.
    QTest::newRow("carry into units") << "3FFF5C29" << 2 << "2";
    QTest::newRow("carry into tens") << "411FFBE7" << 2 << "10";
    QTest::newRow("tiny rounds up") << "3BA3D70A" << 2 << "0.01";
    // A tiny negative value rounds to 0 with no minus sign.
    QTest::newRow("negative to zero") << "BA83126F" << 2 << "0";
    QTest::newRow("pi") << "40490FD0" << 2 << "3.14";
    QTest::newRow("zero") << "00000000" << 2 << "0";
    // An odd number of digits gives empty text, while empty input reads as zero.
    QTest::newRow("odd digits") << "414800" "0" << 2 << "";
    QTest::newRow("empty") << "" << 2 << "0";
    // Only the last eight digits are used, and earlier bytes are ignored.
    QTest::newRow("extra leading bytes ignored") << "FFFF41480000" << 2 << "12.5";
}

void TestValueConv::hexToFloat()
{
    QFETCH(QString, hex);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(HexToFloat(hex, places), text);
}

void TestValueConv::floatToHex()
{
    // FloatToHex writes high byte first, the same order HexToFloat reads.
    QCOMPARE(FloatToHex(12.5f, 4), QString("41480000"));
    QCOMPARE(FloatToHex(-1.236f, 4), QString("BF9E353F"));
    // A width below four bytes gives that many zero bytes, a larger width is capped at eight
    // digits, and width zero gives empty text.
    QCOMPARE(FloatToHex(12.5f, 2), QString("0000"));
    QCOMPARE(FloatToHex(12.5f, 9), QString("41480000"));
    QCOMPARE(FloatToHex(12.5f, 0), QString());
    // 0.75 is exact in binary, so the round trip gives 0.75 without any rounding.
    QCOMPARE(HexToFloat(FloatToHex(0.75f, 4), 2), QString("0.75"));
}

void TestValueConv::hexDelLeft0_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Only leading zeros are removed. All-zero or empty input still yields "0", so the result is
    // not empty.
    QTest::newRow("leading") << "000A" << "A";
    QTest::newRow("all zero") << "0000" << "0";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("inner zeros kept") << "A00" << "A00";
}

void TestValueConv::hexDelLeft0()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(HexDelLeft0(in), out);
}

void TestValueConv::decimalPlaces_data()
{
    QTest::addColumn<QString>("divisor");
    QTest::addColumn<int>("places");
    QTest::newRow("10") << "10" << 1;
    QTest::newRow("100") << "100" << 2;
    QTest::newRow("1000") << "1000" << 3;
    // Divisors that are not powers of ten still get places: 2 needs one and 25 needs two, enough
    // to show halves and quarters exactly.
    QTest::newRow("2") << "2" << 1;
    QTest::newRow("25") << "25" << 2;
    QTest::newRow("0.1") << "0.1" << 1;
    QTest::newRow("1") << "1" << 0;
    QTest::newRow("15") << "15" << 2;
    QTest::newRow("1.5") << "1.5" << 0;
    QTest::newRow("200") << "200" << 3;
}

void TestValueConv::decimalPlaces()
{
    QFETCH(QString, divisor);
    QFETCH(int, places);
    QCOMPARE(int(GetDecimalPlaces(divisor)), places);
}

void TestValueConv::dataTypeName()
{
    QCOMPARE(DataTypeName(0x00), QString("Source Data"));
    QCOMPARE(DataTypeName(0x09), QString("uint1"));
    QCOMPARE(DataTypeName(0x27), QString("uint2 0～65535  17:Work Channel 18:shift Frequency Channel"));
    QCOMPARE(DataTypeName(0x71), QString("Float number"));
    // Types with no entry give empty text, 0x31 included, even though the converters handle it.
    QCOMPARE(DataTypeName(0x31), QString());
    QCOMPARE(DataTypeName(0x13), QString());
    // GetDecimalPlaces throws on text that is not a number, empty text included.
    QVERIFY_THROWS_EXCEPTION(ConversionError, GetDecimalPlaces("ten"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, GetDecimalPlaces(""));
}

void TestValueConv::numberReaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<bool>("isInt");
    QTest::addColumn<double>("value");
    // Both readers accept blanks around the number and a plus sign.
    QTest::newRow("plain") << "42" << true << true << 42.0;
    QTest::newRow("blanks around") << "  -7 " << true << true << -7.0;
    QTest::newRow("plus sign") << "+5" << true << true << 5.0;
    // textToInt refuses a point or an exponent even when the value is whole, as in 1e3.
    QTest::newRow("fraction") << "0.25" << true << false << 0.25;
    QTest::newRow("leading point") << ".5" << true << false << 0.5;
    QTest::newRow("exponent") << "1e3" << true << false << 1000.0;
    // Both refuse a second sign, an inner blank, a comma, hex, nan, inf, overflow, non-ASCII
    // digits and empty text.
    QTest::newRow("two signs") << "+-5" << false << false << 0.0;
    QTest::newRow("inner blank") << "5 5" << false << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << false << 0.0;
    QTest::newRow("nan") << "nan" << false << false << 0.0;
    QTest::newRow("inf") << "inf" << false << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << false << 0.0;
    // 2^63 is too large for textToInt but is still a valid float.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << true << false << 9223372036854775808.0;
    QTest::newRow("arabic digit") << QString(QChar(0x0661)) << false << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
}

void TestValueConv::numberReaders()
{
    QFETCH(QString, text);
    QFETCH(bool, isFloat);
    QFETCH(bool, isInt);
    QFETCH(double, value);
    // A row with a false flag must throw ConversionError instead of returning a value.
    if (isFloat)
        QCOMPARE(textToFloat(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, textToFloat(text));
    if (isInt)
        QCOMPARE(double(textToInt(text)), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, textToInt(text));
}

void TestValueConv::checkIPAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Only strict dotted decimal passes: exactly four parts, no leading zeros, no part above 255,
    // nothing around it and ASCII digits only.
    QTest::newRow("plain") << "10.0.0.1" << true;
    QTest::newRow("max") << "255.255.255.255" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("leading zero") << "010.0.0.1" << false;
    QTest::newRow("256") << "256.1.1.1" << false;
    QTest::newRow("host name") << "monitor.example.com" << false;
    QTest::newRow("three parts") << "10.0.1" << false;
    QTest::newRow("five parts") << "10.0.0.1.2" << false;
    QTest::newRow("blank") << " 10.0.0.1" << false;
    QTest::newRow("trailing newline") << "10.0.0.1\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("non-ascii digit") << QString("10.0.0.") + QChar(0x0661) << false;
}

void TestValueConv::checkIPAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(CheckIPAddress(text), ok);
}

// Runs the slots without creating an application object, since none of them needs an event loop.
QTEST_APPLESS_MAIN(TestValueConv)
#include "tst_valueconv.moc"
