/*
 * Tests the hex helpers. HexPairToByte and HexByteAt read one byte from two ASCII hex digits of
 * either case. BytesToHex writes upper-case pairs, and HexToBytes reads whole texts back, with no
 * value for odd lengths, blanks or non-hex characters.
 */
#include "protocol/hex.h"

#include <QTest>

class TestCodecHex : public QObject
{
    Q_OBJECT

private slots:
    void pairToByte_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("00") << "00" << 0x00;
        QTest::newRow("7E") << "7E" << 0x7E;
        QTest::newRow("lower case") << "af" << 0xAF;
        QTest::newRow("FF") << "FF" << 0xFF;
        QTest::newRow("G") << "0G" << -1;
        QTest::newRow("blank") << " 1" << -1;
        QTest::newRow("sign") << "-1" << -1;
        // Unicode digits and letters outside ASCII are refused, fullwidth ones included.
        QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF11\uFF11") << -1;
        QTest::newRow("latin-1 letter") << QString::fromUtf8("\u00C1A") << -1;
    }
    void pairToByte()
    {
        QFETCH(QString, pair);
        QFETCH(int, value);
        const auto b = HexPairToByte(pair[0], pair[1]);
        QCOMPARE(b.has_value(), value >= 0);
        if (b)
            QCOMPARE(int(*b), value);
    }

    void byteAt()
    {
        const QString hex = QStringLiteral("7E01Z2F");
        // The index counts bytes, not characters: byte 1 is digits 2 and 3.
        QCOMPARE(HexByteAt(hex, 0), std::optional<quint8>(0x7E));
        QCOMPARE(HexByteAt(hex, 1), std::optional<quint8>(0x01));
        QVERIFY(!HexByteAt(hex, 2)); // "Z2"
        // Byte 3 needs digits 6 and 7, and only digit 6 exists.
        QVERIFY(!HexByteAt(hex, 3)); // lone "F"
        QVERIFY(!HexByteAt(hex, 4));
        QVERIFY(!HexByteAt(hex, -1));
        QVERIFY(!HexByteAt(u"", 0));
        QVERIFY(!HexByteAt(u"7", 0));
    }

    void textToBytesAndBack()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString hex = BytesToHex(all);
        QCOMPARE(hex.size(), 512);
        QVERIFY(hex.startsWith(QLatin1String("000102")));
        QVERIFY(hex.endsWith(QLatin1String("FDFEFF")));
        QCOMPARE(hex, hex.toUpper());
        QCOMPARE(HexToBytes(hex), std::optional<QByteArray>(all));
        QCOMPARE(HexToBytes(hex.toLower()), std::optional<QByteArray>(all));
        // An empty text is a valid, empty byte array, not a failure.
        QCOMPARE(HexToBytes(u""), std::optional<QByteArray>(QByteArray()));
        QVERIFY(!HexToBytes(u"7E0"));
        QVERIFY(!HexToBytes(u"7E 1"));
        QVERIFY(!HexToBytes(u"7EX1"));
        QCOMPARE(ByteToHex(0x0A), QStringLiteral("0A"));
        QCOMPARE(HexDigitValue(QLatin1Char('f')), 15);
        QCOMPARE(HexDigitValue(QLatin1Char('g')), -1);
    }
};

QTEST_APPLESS_MAIN(TestCodecHex)
#include "tst_codec_hex.moc"
