/*
 * Tests the escaping of device frames, both as hex text and as bytes. SendTransFormatBuf sets the
 * first and last bytes to the flag 7E. It turns each inner 5E into 5E 5D and each inner 7E into 5E
 * 7D, writes the wire bytes into a TBuf and returns them as upper-case hex. ReceiveTransFormat
 * undoes this on text that may hold blanks between pairs. The table slots pin single cases, and
 * escapeRefuses and escapeLimits pin the 2049-byte wire limit. roundTripRandomFrames ties the text
 * functions to EscapeFrame and UnescapeFrame over random frames.
 */
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A frame of k bytes with flags at both ends; inner bytes lean towards the two that
// need escaping so that runs of them are common.
QByteArray randomFrame(QRandomGenerator &rng, qsizetype k)
{
    QByteArray f(k, Qt::Uninitialized);
    for (qsizetype i = 0; i < k; ++i) {
        // Values 0 to 3 out of eight pick 7E, 5E, 5D or 7D, so about half the bytes are flags,
        // escapes or escape suffixes; the rest are uniform.
        const quint32 r = rng.bounded(8);
        f[i] = r == 0 ? char(0x7E) : r == 1 ? char(0x5E) : r == 2 ? char(0x5D) : r == 3 ? char(0x7D)
                                                                             : char(rng.bounded(256));
    }
    // The flags are written after the loop, so with k = 2 the frame is just the two flags; callers
    // pass k of at least 2.
    f[0] = char(0x7E);
    f[k - 1] = char(0x7E);
    return f;
}

} // namespace

class TestCodecEscape : public QObject
{
    Q_OBJECT

private slots:
    void escape_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("escaped");
        // Both inner bytes are escaped, 5E as 5E5D and 7E as 5E7D, so the seven bytes grow to
        // nine.
        QTest::newRow("inner 5E and 7E") << "7E01025E7E037E" << "7E01025E5D5E7D037E";
        QTest::newRow("nothing to escape") << "7E0102037E" << "7E0102037E";
        // The first and last bytes are overwritten with 7E whatever they held, so 00 at both ends
        // is accepted.
        QTest::newRow("flags replaced, not looked at") << "0001020300" << "7E0102037E";
        // With nine digits, the lone last digit is dropped before escaping, leaving the four bytes
        // 7E 01 02 7E.
        QTest::newRow("odd trailing digit ignored") << "7E01027E0" << "7E01027E";
        QTest::newRow("only flags") << "7E7E" << "7E7E";
        QTest::newRow("escape bytes next to flags") << "7E5E7E" << "7E5E5D7E";
        QTest::newRow("5D and 7D stay") << "7E5D7D7E" << "7E5D7D7E";
        // Lower-case input digits are read, and the returned text is upper case.
        QTest::newRow("lower-case source") << "7e015e7e" << "7E015E5D7E";
        // A real query frame has no inner 5E or 7E, so it goes out unchanged.
        QTest::newRow("fixed query frame")
            << "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E"
            << "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E";
    }
    void escape()
    {
        QFETCH(QString, source);
        QFETCH(QString, escaped);
        TBuf buf;
        // Filling with 0xAA lets the last check see whether anything was written at index len.
        buf.fill(0xAA);
        qint32 len = -1;
        QCOMPARE(SendTransFormatBuf(source, buf, len), escaped);
        // len counts wire bytes, half the digits of the returned text.
        QCOMPARE(len, qint32(escaped.size() / 2));
        QCOMPARE(BytesToHex(buf.data(), len), escaped);
        QCOMPARE(buf[len], quint8(0xAA)); // nothing written past Len
    }

    void escapeRefuses_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("empty") << "";
        QTest::newRow("one byte") << "7E";
        // 7E0 loses its odd digit and is left with one byte, which is too short for two flags.
        QTest::newRow("three digits") << "7E0";
        // A non-hex pair between the flags refuses the whole frame, although the flag positions
        // themselves are never read.
        QTest::newRow("non-hex inner pair") << "7E01ZZ7E";
        QTest::newRow("blank inside") << "7E01 027E";
        // 1026 bytes whose 1024 inner bytes all need escaping: 2050 bytes on the wire
        QTest::newRow("escaped too big") << "7E" + QString("7E").repeated(1024) + "7E";
        // 2050 plain bytes: too big before escaping
        QTest::newRow("plain too big") << "7E" + QString("11").repeated(2048) + "7E";
    }
    void escapeRefuses()
    {
        QFETCH(QString, source);
        TBuf buf;
        buf.fill(0xAA);
        qint32 len = -1;
        // A refused frame returns an empty string and also resets len from -1 to 0.
        QCOMPARE(SendTransFormatBuf(source, buf, len), QString());
        QCOMPARE(len, 0);
        // The whole buffer must still hold the 0xAA fill, so a refusal writes no partial frame.
        QVERIFY(std::all_of(buf.begin(), buf.end(), [](quint8 b) { return b == 0xAA; }));
    }

    // The largest frames that still fit: 1024 bytes escaping everything, 2049 escaping nothing.
    void escapeLimits()
    {
        TBuf buf;
        qint32 len = 0;
        // Each of the 1022 inner 5E bytes doubles: 2 + 2044 = 2046 wire bytes, under the limit.
        const QString worst = "7E" + QString("5E").repeated(1022) + "7E";
        QCOMPARE(SendTransFormatBuf(worst, buf, len).size(), 2 * 2046);
        QCOMPARE(len, 2046);
        // 2047 inner 11 bytes need no escape, so the frame is 2049 bytes, the largest accepted.
        const QString fullPlain = "7E" + QString("11").repeated(2047) + "7E";
        QCOMPARE(SendTransFormatBuf(fullPlain, buf, len), fullPlain);
        QCOMPARE(len, 2049);
        // The closing flag of a 2049-byte frame sits at index 2048, so the buffer holds at least
        // that many bytes.
        QCOMPARE(buf[2048], quint8(0x7E));
        // one escape too many for the buffer
        QString over = fullPlain;
        // The first inner byte becomes 7E and takes two bytes on the wire, so 2049 becomes 2050
        // and the frame is refused.
        over.replace(2, 2, QStringLiteral("7E"));
        QCOMPARE(SendTransFormatBuf(over, buf, len), QString());
        QCOMPARE(len, 0);
    }

    void unescape_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("truly");
        QTest::newRow("escaped 5E and 7E") << "7E01025E5D5E7D037E" << "7E01025E7E037E";
        // A 5E followed by anything other than 5D or 7D is dropped, and the following byte is kept
        // as it is: 5E41 gives 41.
        QTest::newRow("5E before another byte dropped") << "7E015E417E" << "7E01417E";
        QTest::newRow("trailing 5E") << "7E01025E" << "7E0102";
        // Blanks and line ends after the escape are skipped, so it still finds no byte after it
        // and is dropped.
        QTest::newRow("trailing 5E then blanks") << "7E01025E \r\n" << "7E0102";
        QTest::newRow("blanks between pairs") << "7E 01 02\r\n03\t7E" << "7E0102037E";
        // The explicit length 11 keeps the embedded NUL in the string; control characters, NUL
        // included, are skipped like blanks.
        QTest::newRow("control characters") << QString::fromLatin1("7E\x01" "01\0" "02 7E", 11) << "7E01027E";
        // Skipped characters between an escape and its suffix do not split the pair: 5E then 7D
        // still give 7E.
        QTest::newRow("blank between escape and its byte") << "7E5E 7D7E" << "7E7E7E";
        // Unlike SendTransFormatBuf, un-escaping keeps an odd trailing digit.
        QTest::newRow("odd trailing digit carried") << "7E0102037E0" << "7E0102037E0";
        QTest::newRow("escape then lone digit") << "7E5E7" << "7E7";
        // The byte after an escape is never read as a new escape: the first 5E is dropped, the
        // second is kept as a plain byte, and 5D follows.
        QTest::newRow("escapes do not chain") << "5E5E5D" << "5E5D";
        QTest::newRow("flags pass") << "7E7E" << "7E7E";
        // Non-hex pairs are copied through without any check.
        QTest::newRow("non-hex passes") << "7EZZ7E" << "7EZZ7E";
        // The escape match is case-sensitive, so lower-case 5e7d is plain text.
        QTest::newRow("lower case is not an escape") << "7E5e7d7E" << "7E5e7d7E";
        QTest::newRow("only 5E") << "5E" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks after first pair") << "7E   " << "7E";
    }
    void unescape()
    {
        QFETCH(QString, source);
        QFETCH(QString, truly);
        QCOMPARE(ReceiveTransFormat(source), truly);
    }

    // Escaping a frame and un-escaping the result gives it back, as text and as bytes,
    // also when the escaped text carries blanks between its pairs.
    void roundTripRandomFrames()
    {
        // A fixed seed makes any failing frame repeatable.
        QRandomGenerator rng(0x0DE7);
        TBuf buf;
        for (int n = 0; n < 3000; ++n) {
            // The first 2000 frames are 2 to 61 bytes. The rest reach 1024 bytes, whose worst case
            // 2 + 2 * 1022 = 2046 still fits the 2049-byte limit, so len must be positive.
            const qsizetype k = 2 + rng.bounded(n < 2000 ? 60 : 1023);
            const QByteArray frame = randomFrame(rng, k);
            const QString source = BytesToHex(frame);
            qint32 len = 0;
            const QString escaped = SendTransFormatBuf(source, buf, len);
            QVERIFY2(len > 0, qPrintable(source));
            const QByteArray wire(reinterpret_cast<const char *>(buf.data()), len);
            QCOMPARE(wire, EscapeFrame(frame));
            QCOMPARE(wire.count(char(0x7E)), 2); // flags only
            QCOMPARE(ReceiveTransFormat(escaped), source);
            QCOMPARE(UnescapeFrame(wire), frame);

            // About one pair in three is followed by a blank and a line break, which
            // ReceiveTransFormat must skip.
            QString spaced;
            for (qsizetype i = 0; i < escaped.size(); i += 2)
                spaced += escaped.mid(i, 2) + (rng.bounded(3) == 0 ? QStringLiteral(" \r\n") : QString());
            QCOMPARE(ReceiveTransFormat(spaced), source);
        }
    }

    void byteLevelEscapeRefuses()
    {
        quint8 out[4];
        const quint8 frame[] = {0x7E, 0x7E, 0x7E, 0x7E};
        // One byte is too short to hold both flags, whatever the room in the output.
        QCOMPARE(EscapeFrameBytes(frame, 1, out, 4), qsizetype(-1));
        QCOMPARE(EscapeFrameBytes(frame, 4, out, 4), qsizetype(-1)); // needs 6
        // Three bytes fit exactly: 7E, 5E 7D, 7E is four bytes.
        QCOMPARE(EscapeFrameBytes(frame, 3, out, 4), qsizetype(4));
        QCOMPARE(EscapeFrame(QByteArray(1, 'x')), QByteArray());
        // At byte level, a trailing escape is dropped, and so is an escape in front of a plain
        // byte, as in the text form.
        QCOMPARE(UnescapeFrame(QByteArray::fromHex("7E015E")), QByteArray::fromHex("7E01"));
        QCOMPARE(UnescapeFrame(QByteArray::fromHex("5E417E")), QByteArray::fromHex("417E"));
    }

    // Un-escaping runs in one pass: a large text with escapes and blanks everywhere.
    void unescapeLargeText()
    {
        // Each repeat un-escapes to 7E 5E 41, six digits, so 200000 repeats must give 1,200,000
        // characters.
        const QString big = QStringLiteral("5E7D 5E5D\t41 ").repeated(200000);
        const QString truly = ReceiveTransFormat(big);
        QCOMPARE(truly.size(), 6 * 200000);
        QVERIFY(truly.startsWith(QLatin1String("7E5E417E5E41")));
    }
};

QTEST_APPLESS_MAIN(TestCodecEscape)
#include "tst_codec_escape.moc"
