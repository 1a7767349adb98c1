/*
 * Tests the CRC-16 code against a bitwise reference with polynomial 0x1021 and start value 0. The
 * lookup table is checked entry by entry, and GetCRC16 on hex text, including odd length and bad
 * digits. Crc16Xmodem is checked on raw bytes, including chained calls, and Crc16OfHex on long hex
 * text. Random data around the slice and block lengths comes from a fixed seed, so a failure
 * repeats on every run.
 */
#include "protocol/crc16.h"
#include "protocol/hex.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Bit by bit, straight from the polynomial: the oracle for the table methods.
quint16 crcBitwise(const QByteArray &data)
{
    quint16 crc = 0;
    for (char c : data) {
        // Each byte is XORed into the top of the register and shifted out MSB first; there is no
        // reflection and no final XOR.
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray randomBytes(QRandomGenerator &rng, qsizetype n)
{
    // The uninitialised buffer is fully overwritten by the loop below.
    QByteArray b(n, Qt::Uninitialized);
    for (auto &c : b)
        c = char(rng.bounded(256));
    return b;
}

} // namespace

class TestCodecCrc : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        QCOMPARE(Crc16Tab[0], quint16(0x0000));
        QCOMPARE(Crc16Tab[1], quint16(0x1021));
        QCOMPARE(Crc16Tab[2], quint16(0x2042));
        QCOMPARE(Crc16Tab[3], quint16(0x3063));
        // Entry i is the CRC of the single byte i, so the loop rebuilds the whole table from the
        // oracle.
        QCOMPARE(Crc16Tab[255], quint16(0x1EF0));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(Crc16Tab[i], crcBitwise(QByteArray(1, char(i))));
    }

    void getCrc16_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("crc");
        QTest::newRow("check value 1..9") << "313233343536373839" << "31C3";
        QTest::newRow("lower-case digits") << "0a0b" << "5EA0";
        // The unpaired last digit is dropped, so this row matches the nine-byte row. An empty or
        // one-digit text gives 0000 rather than an empty string.
        QTest::newRow("trailing odd digit ignored") << "3132333435363738394" << "31C3";
        QTest::newRow("empty") << "" << "0000";
        QTest::newRow("one digit") << "7" << "0000";
        QTest::newRow("one byte 01") << "01" << "1021";
        QTest::newRow("one byte FF") << "FF" << "1EF0";
        // bytes 1 .. n-4 of the local link's fixed frames
        QTest::newRow("fixed query frame")
            << "010178563412FF0100800102FF07300100000000053101000007330100000000" << "2279";
        QTest::newRow("fixed property frame")
            << "030178563412FF0100800102FF040300001B220000000000000000000000000000000000000000000000000007"
               "01010000000004020100073001000000000531010000"
            << "9A89";
        // A non-hex pair, a blank or a non-Latin digit anywhere makes the whole result empty.
        QTest::newRow("non-hex pair") << "31G2" << "";
        QTest::newRow("blank inside") << "31 32" << "";
        QTest::newRow("non-latin digit") << QString::fromUtf8("31\u0663\u0663") << "";
    }
    void getCrc16()
    {
        QFETCH(QString, hex);
        QFETCH(QString, crc);
        QCOMPARE(GetCRC16(hex), crc);
    }

    // The sliced path, the block-wise hex path and the bitwise oracle agree on every
    // length around the slice and block boundaries, and on chained calls.
    void tableMethodsAgreeWithPolynomial()
    {
        QRandomGenerator rng(20240115);
        QList<qsizetype> lengths;
        for (qsizetype n = 0; n <= 40; ++n)
            lengths << n;
        lengths << 4095 << 4096 << 4097 << 8191 << 8200 << 100000;
        for (qsizetype n : lengths) {
            const QByteArray data = randomBytes(rng, n);
            const quint16 expected = crcBitwise(data);
            QCOMPARE(Crc16Xmodem(data), expected);
            QCOMPARE(Crc16OfHex(BytesToHex(data)), std::optional<quint16>(expected));
            const qsizetype cut = n / 3;
            // The CRC of the first third, passed as the start value for the rest, must equal the
            // CRC of the whole, so calls can be chained over split data.
            QCOMPARE(Crc16Xmodem(QByteArrayView(data).sliced(cut), Crc16Xmodem(QByteArrayView(data).first(cut))),
                     expected);
        }
    }

    // A bad pair far from the start is still seen (the hex path decodes block by block).
    void nonHexLateInLongText()
    {
        QString hex = BytesToHex(QByteArray(10000, '\x5A'));
        QVERIFY(Crc16OfHex(hex).has_value());
        // Index 18001 is the second digit of byte 9000.
        hex[2 * 9000 + 1] = QLatin1Char('x');
        QVERIFY(!Crc16OfHex(hex).has_value());
        QCOMPARE(GetCRC16(hex), QString());
    }

    void crcToHex()
    {
        QCOMPARE(Crc16ToHex(0x2279), QStringLiteral("2279"));
        QCOMPARE(Crc16ToHex(0x00AB), QStringLiteral("00AB"));
    }
};

QTEST_APPLESS_MAIN(TestCodecCrc)
#include "tst_codec_crc.moc"
