/*
 * Checks CheckFrameAcceptance against a table of frames. frame() composes a CRC-framed hex text
 * from the varying fields, ResolveOnePackRecord parses it, and each row states the expected
 * per-rule verdicts, the first failing rule and whether processing ends. The rows cover the report
 * serial range, NP flag values, response codes, CRC errors with checking on and off, and malformed
 * text. When checking is on, each row also compares the text-level FrameCrcMatches with the
 * record-level CRC verdict.
 */
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/frameacceptance.h"
#include "protocol/hex.h"

#include <QTest>

// Registers both enums so QTest data columns and QFETCH can hold them.
Q_DECLARE_METATYPE(AcceptanceRule)
Q_DECLARE_METATYPE(ResponseOutcome)

namespace {

// Lays out a fixed prefix, the serial low byte first, the NP flag, a fixed 01, the command and
// response flags and a fixed object. It then adds the CRC over that body, also low byte first, and
// wraps it all in 7E flags. With goodCrc false, bit 8 of the CRC is flipped, which changes only
// the high CRC byte.
QString frame(const QString &np, const QString &command, const QString &response, int serial, bool goodCrc)
{
    const QString body = QStringLiteral("0101" "78563412" "01") + ByteToHex(quint8(serial & 0xFF))
                         + ByteToHex(quint8(serial >> 8)) + np + "01" + command + response + "0531014E14";
    // A body with non-hex digits has no CRC, so it falls back to 0; the "response not hex" row
    // therefore runs with CRC checking off.
    quint16 crc = Crc16OfHex(body).value_or(0);
    if (!goodCrc)
        crc ^= 0x0100;
    return "7E" + body + ByteToHex(quint8(crc & 0xFF)) + ByteToHex(quint8(crc >> 8)) + "7E";
}

} // namespace

class TestCodecAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checkCrc");
        QTest::addColumn<bool>("crcOk");
        QTest::addColumn<bool>("npOk");
        QTest::addColumn<ResponseOutcome>("response");
        QTest::addColumn<bool>("serialOk");
        QTest::addColumn<AcceptanceRule>("first");
        QTest::addColumn<bool>("ends");

        const auto ok = ResponseOutcome::Accepted;
        const auto goesOn = ResponseOutcome::ReportedGoesOn;
        const auto endsR = ResponseOutcome::ReportedEnds;
        using R = AcceptanceRule;

        QTest::newRow("query answered") << frame("00", "02", "00", 0x0001, true) << true << true << true << ok << true << R::None << false;
        QTest::newRow("set answered") << frame("00", "03", "00", 0x5FFF, true) << true << true << true << ok << true << R::None << false;
        // For reports (command 01) the serial must lie in 0x8000..0x8FFF. Both ends pass, while
        // 0x7FFF, 0x9000 and a client serial such as 0x0001 fail with SerialId. Replies are not
        // range-checked, so 0x9000 on a query passes.
        QTest::newRow("report 80/FF") << frame("80", "01", "FF", 0x8005, true) << true << true << true << ok << true << R::None << false;
        QTest::newRow("report 00/00 lowest serial") << frame("00", "01", "00", 0x8000, true) << true << true << true << ok << true << R::None << false;
        QTest::newRow("report highest serial") << frame("80", "01", "FF", 0x8FFF, true) << true << true << true << ok << true << R::None << false;
        QTest::newRow("report serial above range") << frame("80", "01", "FF", 0x9000, true) << true << true << true << ok << false << R::SerialId << true;
        QTest::newRow("report serial below range") << frame("80", "01", "FF", 0x7FFF, true) << true << true << true << ok << false << R::SerialId << true;
        QTest::newRow("report with a client serial") << frame("80", "01", "FF", 0x0001, true) << true << true << true << ok << false << R::SerialId << true;
        QTest::newRow("reply serial not checked") << frame("00", "02", "00", 0x9000, true) << true << true << true << ok << true << R::None << false;
        // NP 80 passes only on a report and fails on a reply; 01 fails on either.
        QTest::newRow("NP 80 on a reply") << frame("80", "02", "00", 1, true) << true << true << false << ok << true << R::NpEachFlag << true;
        QTest::newRow("NP 01") << frame("01", "02", "00", 1, true) << true << true << false << ok << true << R::NpEachFlag << true;
        QTest::newRow("NP 01 on a report") << frame("01", "01", "FF", 0x8001, true) << true << true << false << ok << true << R::NpEachFlag << true;
        // Response 01 counts as the first failure yet does not end processing. 02, 04 and FE end
        // it, and so does FF on a reply, whereas FF on a report is accepted.
        QTest::newRow("response 01 goes on") << frame("00", "02", "01", 1, true) << true << true << true << goesOn << true << R::ResponseFlag << false;
        QTest::newRow("response 02 ends") << frame("00", "02", "02", 1, true) << true << true << true << endsR << true << R::ResponseFlag << true;
        QTest::newRow("response 04 ends") << frame("00", "03", "04", 1, true) << true << true << true << endsR << true << R::ResponseFlag << true;
        QTest::newRow("response FF on a reply") << frame("00", "02", "FF", 1, true) << true << true << true << endsR << true << R::ResponseFlag << true;
        QTest::newRow("response FE") << frame("00", "02", "FE", 1, true) << true << true << true << endsR << true << R::ResponseFlag << true;
        QTest::newRow("response not hex") << frame("00", "02", "0G", 1, true) << false << true << true << endsR << true << R::ResponseFlag << true;
        // With the CRC checked, a flipped CRC byte alone is enough to end processing.
        QTest::newRow("bad CRC") << frame("00", "02", "00", 1, false) << true << false << true << ok << true << R::Crc << true;
        QTest::newRow("bad CRC, not checked") << frame("00", "02", "00", 1, false) << false << true << true << ok << true << R::None << false;
        // With several rules broken, firstFailure puts Crc ahead of NpEachFlag, and the next row
        // shows NpEachFlag ahead of both SerialId and ResponseFlag.
        QTest::newRow("everything wrong")
            << frame("01", "01", "02", 0x0001, false) << true << false << false << endsR << false << R::Crc << true;
        QTest::newRow("everything wrong but the CRC")
            << frame("01", "01", "02", 0x0001, true) << true << true << false << endsR << false << R::NpEachFlag << true;
        // Cutting to 30 characters drops the CRC and the later fields. The parse then reports a
        // failed CRC and a response that ends processing, but the NP flag at characters 20..21
        // survives and passes.
        QTest::newRow("truncated frame") << frame("00", "02", "00", 1, true).left(30) << true << false << true << endsR << true << R::Crc << true;
        // Text with no flags gives a record whose NP flag fails and whose response ends
        // processing; with checking off, CrcOk stays true.
        QTest::newRow("no frame") << "010203" << false << true << false << endsR << true << R::NpEachFlag << true;
    }
    void rules()
    {
        QFETCH(QString, text);
        QFETCH(bool, checkCrc);
        QFETCH(bool, crcOk);
        QFETCH(bool, npOk);
        QFETCH(ResponseOutcome, response);
        QFETCH(bool, serialOk);
        QFETCH(AcceptanceRule, first);
        QFETCH(bool, ends);

        // The record is parsed without a catalogue (nullptr). checkCrc decides whether the CRC
        // rule is evaluated at all, and when it is not, CrcOk stays true and CrcChecked false.
        const FrameAcceptance a = CheckFrameAcceptance(ResolveOnePackRecord(text, nullptr), checkCrc);
        QCOMPARE(a.CrcChecked, checkCrc);
        QCOMPARE(a.CrcOk, crcOk);
        QCOMPARE(a.NpEachFlagOk, npOk);
        QCOMPARE(a.Response, response);
        QCOMPARE(a.SerialIdOk, serialOk);
        QCOMPARE(a.firstFailure(), first);
        QCOMPARE(a.endsProcessing(), ends);
        if (checkCrc)
            QCOMPARE(FrameCrcMatches(text), crcOk); // the text-level check agrees
    }
};

QTEST_APPLESS_MAIN(TestCodecAcceptance)
#include "tst_codec_acceptance.moc"
