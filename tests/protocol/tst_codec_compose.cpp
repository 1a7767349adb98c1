/*
 * Exercises CombinationDataPackage, which turns link fields, a command flag and a hex body into an
 * upper-case frame between 7E flags, taking its serial from a HandPackCounter. The tests parse
 * results back with ResolveOnePackRecord and FrameCrcMatches and compare them against known fixed
 * frames. They follow the counter through increments, acknowledgements that leave it alone,
 * wrap-around and out-of-range starts. Invalid input must yield an empty frame without spending a
 * serial. SendTransFormatBuf and ReceiveTransFormat must escape and restore a frame whose inner
 * bytes collide with the flag.
 */
#include "protocol/deviceframe.h"
#include "protocol/framecomposition.h"
#include "protocol/handpackcounter.h"

#include <QTest>

#include <algorithm>

namespace {

// Uses the site that appears in the fixed frames; equipment defaults to FF and every other link
// field keeps its default.
FrameLinkFields localLink(const QString &equipment = QStringLiteral("FF"))
{
    FrameLinkFields link;
    link.OperateSiteNumber = QStringLiteral("78563412");
    link.OperateEquipmentNumber = equipment;
    return link;
}

} // namespace

class TestCodecCompose : public QObject
{
    Q_OBJECT

private slots:
    // The first frame of a run reproduces the local link's fixed frames byte for byte.
    void fixedFrames()
    {
        HandPackCounter counter;
        QCOMPARE(CombinationDataPackage(localLink(), "02", "07300100000000053101000007330100000000", counter),
                 QStringLiteral("7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E"));
        // The first frame spends serial 1, so a fresh counter moves from 0 to 1.
        QCOMPARE(counter.value(), 1);

        HandPackCounter fresh;
        FrameLinkFields link = localLink();
        // Only CommTypeFlag differs for the second fixed frame, and a fresh counter gives it
        // serial 1 as well.
        link.CommTypeFlag = QStringLiteral("03");
        QCOMPARE(CombinationDataPackage(link, "02",
                                        "040300001B22000000000000000000000000000000000000000000000000000701010000000004"
                                        "020100073001000000000531010000",
                                        fresh),
                 QStringLiteral("7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000000000000"
                                "0000000000701010000000004020100073001000000000531010000899A7E"));
    }

    // Report acknowledgement: the report's serial bytes, NP 00, protocol 01, command 01,
    // response 00, no object; the counter stays where it was.
    void acknowledgement()
    {
        HandPackCounter counter;
        counter.setValue(7);
        const QString ack = CombinationDataPackage(localLink("01"), "01", "0580", counter);
        QCOMPARE(ack, QStringLiteral("7E" "01017856341201058000010100" "77CD" "7E"));
        // 13 bytes between the opening flag and the CRC, plus two CRC bytes and two flags, make 17
        // bytes, or 34 hex digits.
        QCOMPARE(ack.size(), 2 * (13 + 4));
        QCOMPARE(counter.value(), 7);
        // Parsing the acknowledgement back shows the serial taken from the body, 05 80 read low
        // byte first as 0x8005.
        const TOnePackRecord r = ResolveOnePackRecord(ack, nullptr);
        QCOMPARE(r.SerialId, 0x8005);
        QCOMPARE(r.NPEachFlag, QStringLiteral("00"));
        QCOMPARE(r.OperateFlag, QStringLiteral("01"));
        QCOMPARE(r.ResponseFlag, QStringLiteral("00"));
        QCOMPARE(r.ObjStr, QString());
        QVERIFY(FrameCrcMatches(ack));
    }

    void serialNumbers()
    {
        HandPackCounter counter;
        QList<qint32> seen;
        for (int i = 0; i < 5; ++i) {
            seen << ResolveOnePackRecord(CombinationDataPackage(localLink(), "02", "033001", counter), nullptr).SerialId;
            // An acknowledgement reuses the serial it is given, so the composed frames still see 1
            // through 5 with no gaps.
            CombinationDataPackage(localLink(), "01", "0080", counter); // acknowledgements in between
        }
        QCOMPARE(seen, (QList<qint32>{1, 2, 3, 4, 5}));

        // 0x5FFE steps to 0x5FFF, the top of the client range, and the frame after it wraps to 1.
        counter.setValue(0x5FFE);
        QCOMPARE(ResolveOnePackRecord(CombinationDataPackage(localLink(), "03", "0431010A", counter), nullptr).SerialId,
                 0x5FFF);
        const QString wrapped = CombinationDataPackage(localLink(), "03", "0431010A", counter);
        // The serial starts at character 16, after the opening flag and seven header bytes, so
        // serial 1 is written 01 00.
        QCOMPARE(wrapped.mid(16, 4), QStringLiteral("0100")); // low byte first
        QCOMPARE(ResolveOnePackRecord(wrapped, nullptr).SerialId, 1);
    }

    void counterWrap_data()
    {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<qint32>("next");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("middle") << 0x1234 << 0x1235;
        QTest::newRow("last") << 0x5FFE << 0x5FFF;
        // Values outside 1..0x5FFF, whether past the top or negative, restart at 1 rather than
        // counting on from them.
        QTest::newRow("wrap") << 0x5FFF << 1;
        QTest::newRow("past the top") << 0x7FFFFFFF << 1;
        QTest::newRow("negative") << -5 << 1;
    }
    void counterWrap()
    {
        QFETCH(qint32, start);
        QFETCH(qint32, next);
        HandPackCounter counter;
        counter.setValue(start);
        // next() both returns the new serial and stores it, so value() matches afterwards.
        QCOMPARE(counter.next(), next);
        QCOMPARE(counter.value(), next);
    }

    // A full cycle hands out every number 1 .. 0x5FFF once and never one of a report.
    void fullCycle()
    {
        HandPackCounter counter;
        for (qint32 expected = 1; expected <= 0x5FFF; ++expected)
            QCOMPARE(counter.next(), expected);
        QCOMPARE(counter.next(), 1);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("body");
        // Each row breaks one input: a site that is not eight hex digits, a command flag that is
        // not two hex digits, a body of odd length or with non-hex characters, or an
        // acknowledgement body that is not exactly four digits.
        QTest::newRow("short site") << "7856341" << "02" << "033001";
        QTest::newRow("non-hex site") << "7856341G" << "02" << "033001";
        QTest::newRow("non-hex command") << "78563412" << "0Z" << "033001";
        QTest::newRow("empty command") << "78563412" << "" << "033001";
        QTest::newRow("odd body") << "78563412" << "02" << "03300";
        QTest::newRow("non-hex body") << "78563412" << "02" << "03 001";
        QTest::newRow("short ack serial") << "78563412" << "01" << "058";
        QTest::newRow("long ack serial") << "78563412" << "01" << "058000";
    }
    void refuses()
    {
        QFETCH(QString, site);
        QFETCH(QString, flag);
        QFETCH(QString, body);
        FrameLinkFields link = localLink();
        link.OperateSiteNumber = site;
        HandPackCounter counter;
        QCOMPARE(CombinationDataPackage(link, flag, body, counter), QString());
        // A refused frame must not spend a serial, so the counter stays at 0.
        QCOMPARE(counter.value(), 0);
        TBuf buf;
        // len starts at -1 so the test can see SendTransFormatBuf write 0 for empty input.
        qint32 len = -1;
        QCOMPARE(SendTransFormatBuf(QString(), buf, len), QString()); // nothing goes out
        QCOMPARE(len, 0);
    }

    void lowerCaseInputIsNormalised()
    {
        FrameLinkFields link = localLink("fe");
        link.OperateSiteNumber = QStringLiteral("7856341a");
        HandPackCounter counter;
        const QString frame = CombinationDataPackage(link, "02", "033001", counter);
        // Lower-case site and equipment come out upper-cased, and the CRC still matches the
        // normalised text. The site reads back with its four bytes reversed: 7856341a becomes
        // 1A345678.
        QCOMPARE(frame, frame.toUpper());
        QVERIFY(FrameCrcMatches(frame));
        QCOMPARE(ResolveOnePackRecord(frame, nullptr).SiteNum, QStringLiteral("1A345678"));
    }

    // Serial 0x7E and 0x5E bytes are escaped on the way out and restored on the way in.
    void composedFrameSurvivesTheWire()
    {
        HandPackCounter counter;
        // next() yields 0x5E7E, whose bytes go out low first, as 7E then 5E.
        counter.setValue(0x5E7D);
        const QString frame = CombinationDataPackage(localLink("7E"), "03", "057E015E7E", counter);
        QCOMPARE(frame.mid(14, 6), QStringLiteral("7E7E5E")); // sub-device 7E, serial 7E 5E
        TBuf buf;
        qint32 len = 0;
        const QString escaped = SendTransFormatBuf(frame, buf, len);
        // The six inner 0x7E or 0x5E bytes (one in the sub-device, two in the serial, three in the
        // body) each add one byte on the wire. The buffer is therefore the frame's byte count plus
        // six.
        QCOMPARE(len, qint32(frame.size() / 2 + 6));
        QCOMPARE(std::count(buf.begin(), buf.begin() + len, quint8(0x7E)), 2); // the flags only
        // ReceiveTransFormat works on the escaped text SendTransFormatBuf returned and must give
        // back the composed frame exactly.
        const QString truly = ReceiveTransFormat(escaped);
        QCOMPARE(truly, frame);
        QVERIFY(FrameCrcMatches(truly));
        const TOnePackRecord r = ResolveOnePackRecord(truly, nullptr);
        QCOMPARE(r.EquipmentNum, quint8(0x7E));
        QCOMPARE(r.SerialId, 0x5E7E);
        QCOMPARE(r.ObjStr, QStringLiteral("057E015E7E"));
    }
};

QTEST_APPLESS_MAIN(TestCodecCompose)
#include "tst_codec_compose.moc"
