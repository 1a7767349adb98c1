/*
 * Tests the parsing and CRC checking of device frames written as hex text. ResolveOnePackRecord
 * splits a frame into flag, header, object and CRC fields. FrameCrcMatches checks the two CRC
 * bytes, stored low byte first, against the bytes between the start flag and the CRC. ReceiveFrame
 * un-escapes, computes the CRC and prepares the parse in one pass. receiveDifference compares that
 * pass with ReceiveTransFormat, FrameCrcMatches, GetCRC16 and the text parse run on their own,
 * over fixed, damaged and random frames. Other slots cover the site number, what a failed parse
 * leaves filled, NP flag names and object parameter codes.
 */
#include "protocol/catalogue.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Digit layout: StartFlag at 0, AgreementType at 2, ChildType at 4, four site bytes at 6,
// EquipmentNum at 14, two SerialId bytes (low byte first) at 16, NPEachFlag at 20, ApplyFlag at
// 22, OperateFlag at 24, ResponseFlag at 26 and objects from 28. The CRC bytes and EndFlag take
// the last six digits.
const QString kPropertyFrame = QStringLiteral(
    "7E030178563412FF0100800102FF040300001B22000000000000000000000000000000000000000000000000000701010000000004"
    "020100073001000000000531010000899A7E");
const QString kQueryFrame =
    QStringLiteral("7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");

// A frame around random body bytes, with its right CRC, escaped as it goes on the wire;
// body bytes lean towards the two that need escaping.
QString randomWireFrame(QRandomGenerator &rng)
{
    QString body;
    // The body is 13 to 52 bytes. With two CRC bytes and two flags, even the shortest frame
    // reaches 17 bytes, the size that still parses through EndFlag.
    const int bytes = 13 + int(rng.bounded(40));
    for (int i = 0; i < bytes; ++i) {
        // r of 0 or 1 out of six picks 7E or 5E, so about a third of the body bytes need escaping.
        const quint32 r = rng.bounded(6);
        body += ByteToHex(r == 0 ? 0x7E : r == 1 ? 0x5E : quint8(rng.bounded(256)));
    }
    // The CRC covers the body only, the bytes between the start flag and the CRC.
    const quint16 crc = Crc16OfHex(body).value();
    TBuf buf;
    qint32 len = 0;
    // The CRC goes low byte first. Escaping comes last, so the CRC is over the plain bytes while
    // the returned text is what travels on the wire.
    return SendTransFormatBuf("7E" + body + ByteToHex(quint8(crc & 0xFF)) + ByteToHex(quint8(crc >> 8)) + "7E", buf, len);
}

// The query frame with another serial number chosen so that the given digit of its CRC
// (0 to 3 as written: low byte first) is F, and that digit then written as "x".
QString crcDigitNotHex(int digit)
{
    // Serial values 0, 1, 2 and so on are written into the low serial byte at digit 16, each
    // giving another CRC, until the wanted CRC digit is F.
    for (int serial = 0;; ++serial) {
        QString frame = kQueryFrame;
        frame.replace(16, 2, ByteToHex(quint8(serial)));
        // The body drops the two start-flag digits at the front and the six CRC and end-flag
        // digits at the back.
        const QString body = frame.mid(2, frame.size() - 8);
        const quint16 crc = Crc16OfHex(body).value();
        const QString crcText = ByteToHex(quint8(crc & 0xFF)) + ByteToHex(quint8(crc >> 8));
        if (crcText[digit] == QLatin1Char('F')) {
            // The matching CRC is written in first, so the only fault left in the frame is the
            // digit replaced next.
            frame.replace(frame.size() - 6, 4, crcText);
            // Because the replaced digit was F, the row still fails for a reader that takes an
            // invalid digit as 15.
            frame[frame.size() - 6 + digit] = QLatin1Char('x');
            return frame;
        }
    }
}

// What the one-pass receive gives against un-escaping, the CRC check and the parse run
// on their own; "" when they agree field for field.
QString receiveDifference(const QString &wire)
{
    // The one-pass result f is checked against each value recomputed from the separately
    // un-escaped text, and the first disagreement is returned.
    const TReceivedFrame f = ReceiveFrame(wire);
    const QString truly = ReceiveTransFormat(wire);
    if (f.TrulyPackage != truly)
        return "text " + f.TrulyPackage + " instead of " + truly;
    if (f.CrcMatches != FrameCrcMatches(truly))
        return QStringLiteral("CRC match %1").arg(f.CrcMatches);
    // Under 8 digits there is no body to check, so the separate path expects no CRC and f.Crc must
    // be empty as well.
    const QString crc = truly.size() < 8 ? QString() : GetCRC16(QStringView(truly).mid(2, truly.size() - 8));
    if ((f.Crc ? Crc16ToHex(*f.Crc) : QString()) != crc)
        return "CRC " + (f.Crc ? Crc16ToHex(*f.Crc) : QStringLiteral("none")) + " instead of " + crc;
    const TOnePackRecord a = ResolveOnePackRecord(f, nullptr), b = ResolveOnePackRecord(truly, nullptr);
    // Each row pairs the one-pass field with the field from the text parse.
    const QString fields[][2] = {{a.StartFlag, b.StartFlag},       {a.AgreementType, b.AgreementType},
                                 {a.ChildType, b.ChildType},       {a.NetDataStr, b.NetDataStr},
                                 {a.SiteNum, b.SiteNum},           {a.NPEachFlag, b.NPEachFlag},
                                 {a.ApplyFlag, b.ApplyFlag},       {a.MapDataStr, b.MapDataStr},
                                 {a.OperateFlag, b.OperateFlag},   {a.ResponseFlag, b.ResponseFlag},
                                 {a.ObjStr, b.ObjStr},             {a.CrcCheckHex, b.CrcCheckHex},
                                 {a.EndFlag, b.EndFlag}};
    // Null and empty strings are told apart, so both parses must leave an unread field null in the
    // same way.
    for (const auto &field : fields)
        if (field[0] != field[1] || field[0].isNull() != field[1].isNull())
            return "field " + field[0] + " instead of " + field[1];
    // The numeric fields and both CheckCode bytes must agree as well.
    if (a.EquipmentNum != b.EquipmentNum || a.SerialId != b.SerialId || a.CheckCode != b.CheckCode)
        return QStringLiteral("numbers differ");
    return {};
}

} // namespace

class TestCodecFrame : public QObject
{
    Q_OBJECT

private slots:
    void fixedPropertyFrame()
    {
        Catalogue catalogue;
        // OperateFlag 02 gets its AttributeName from this catalogue entry.
        catalogue.lstMapCommFlag.insert(QStringLiteral("02"), QStringLiteral("Query"));
        const TOnePackRecord r = ResolveOnePackRecord(kPropertyFrame, &catalogue);
        QCOMPARE(r.StartFlag, QStringLiteral("7E"));
        QCOMPARE(r.AgreementType, QStringLiteral("03"));
        QCOMPARE(r.ChildType, QStringLiteral("01"));
        // NetDataStr starts at the site bytes, six digits in, and stops before the CRC and end
        // flag, six digits from the end.
        QCOMPARE(r.NetDataStr, kPropertyFrame.mid(6, kPropertyFrame.size() - 12));
        QCOMPARE(r.SiteNum, QStringLiteral("12345678"));
        QCOMPARE(r.EquipmentNum, quint8(0xFF));
        // The serial bytes 01 00, read low byte first, give 1.
        QCOMPARE(r.SerialId, 1);
        QCOMPARE(r.NPEachFlag, QStringLiteral("80"));
        QCOMPARE(r.ApplyFlag, QStringLiteral("01"));
        // MapDataStr starts at OperateFlag, digit 24, and also stops six digits from the end.
        QCOMPARE(r.MapDataStr, kPropertyFrame.mid(24, kPropertyFrame.size() - 30));
        QCOMPARE(r.OperateFlag, QStringLiteral("02"));
        QCOMPARE(r.AttributeName, QStringLiteral("Query"));
        QCOMPARE(r.ResponseFlag, QStringLiteral("FF"));
        QVERIFY(r.ObjStr.startsWith(QLatin1String("04030000" "1B2200")));
        QVERIFY(r.ObjStr.endsWith(QLatin1String("0531010000")));
        // ObjStr takes every digit from 28 up to the last six.
        QCOMPARE(r.ObjStr.size(), kPropertyFrame.size() - 34);
        // The wire holds 89 then 9A. CheckCode keeps that order, while CrcCheckHex writes the high
        // byte first.
        QCOMPARE(r.CrcCheckHex, QStringLiteral("9A89"));
        QCOMPARE(r.CheckCode[0], quint8(0x89));
        QCOMPARE(r.CheckCode[1], quint8(0x9A));
        QCOMPARE(r.EndFlag, QStringLiteral("7E"));
        QVERIFY(FrameCrcMatches(kPropertyFrame));
    }

    void fixedQueryFrame()
    {
        const TOnePackRecord r = ResolveOnePackRecord(kQueryFrame, nullptr);
        QCOMPARE(r.AgreementType, QStringLiteral("01"));
        QCOMPARE(r.AttributeName, QString()); // no catalogue
        QCOMPARE(r.ObjStr, QStringLiteral("073001000000000531010000073301000000" "00"));
        QCOMPARE(r.CrcCheckHex, QStringLiteral("2279"));
        QCOMPARE(r.CheckCode[0], quint8(0x79));
        QCOMPARE(r.CheckCode[1], quint8(0x22));
        QVERIFY(FrameCrcMatches(kQueryFrame));
    }

    void unknownCommandHasNoName()
    {
        Catalogue catalogue;
        catalogue.lstMapCommFlag.insert(QStringLiteral("03"), QStringLiteral("Set"));
        // The catalogue has no entry for the frame's OperateFlag 02, so AttributeName stays null.
        QCOMPARE(ResolveOnePackRecord(kQueryFrame, &catalogue).AttributeName, QString());
    }

    void siteNum_data()
    {
        QTest::addColumn<QString>("siteBytes");
        QTest::addColumn<QString>("siteNum");
        // Site bytes are read low byte first and written as upper-case hex without leading zeros:
        // 00 01 00 00 is 0x100, written 100.
        QTest::newRow("00 01 00 00") << "00010000" << "100";
        QTest::newRow("zero") << "00000000" << "0";
        QTest::newRow("78 56 34 12") << "78563412" << "12345678";
        QTest::newRow("all FF") << "FFFFFFFF" << "FFFFFFFF";
        QTest::newRow("lower case") << "0a000000" << "A";
    }
    void siteNum()
    {
        QFETCH(QString, siteBytes);
        QFETCH(QString, siteNum);
        QString frame = kQueryFrame;
        // Only the eight site digits, 6 to 13, are replaced.
        frame.replace(6, 8, siteBytes);
        QCOMPARE(ResolveOnePackRecord(frame, nullptr).SiteNum, siteNum);
    }

    // A parse that fails keeps what it read before and leaves the rest empty.
    void partialFill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastField"); // the last field that must be filled
        QTest::newRow("no start flag") << "010203" << "";
        // The flag must be an upper-case 7E, so a lower-case frame fills no field.
        QTest::newRow("lower-case flag") << kQueryFrame.toLower() << "";
        QTest::newRow("flag only") << "7E" << "StartFlag";
        // Six bytes end inside the site bytes, so parsing stops after ChildType.
        QTest::newRow("short head") << "7E0101785634" << "ChildType";
        // A bad digit in the site bytes leaves NetDataStr set but SiteNum empty.
        QTest::newRow("bad site digit") << QString(kQueryFrame).replace(8, 2, "G6") << "NetDataStr";
        QTest::newRow("bad sub-device") << QString(kQueryFrame).replace(14, 2, "F ") << "SiteNum";
        QTest::newRow("bad serial") << QString(kQueryFrame).replace(18, 2, "0x") << "EquipmentNum";
        // Sixteen bytes fill the header through OperateFlag, but ResponseFlag stays empty.
        QTest::newRow("16 bytes") << kQueryFrame.left(26) + "79227E" << "OperateFlag";
        // A bad digit inside the objects still leaves ObjStr filled and stops before CrcCheckHex.
        QTest::newRow("bad object digit") << QString(kQueryFrame).replace(30, 1, "*") << "ObjStr";
        QTest::newRow("bad CRC digit") << QString(kQueryFrame).replace(kQueryFrame.size() - 6, 1, "Q")
                                       << "CrcCheckHex";
        QTest::newRow("whole frame") << kQueryFrame << "EndFlag";
        // Seventeen bytes with the right CRC 8D62 parse to the end with no objects.
        QTest::newRow("no objects, 17 bytes") << "7E010178563412FF0100800102FF" "8D62" "7E" << "EndFlag";
    }
    void partialFill()
    {
        QFETCH(QString, text);
        QFETCH(QString, lastField);
        const TOnePackRecord r = ResolveOnePackRecord(text, nullptr);
        const QStringList order = {"StartFlag",  "AgreementType", "ChildType",  "NetDataStr", "SiteNum",
                                   "EquipmentNum", "SerialId",    "NPEachFlag", "ApplyFlag",  "MapDataStr",
                                   "OperateFlag", "ResponseFlag", "ObjStr",     "CrcCheckHex", "EndFlag"};
        // indexOf gives -1 for an empty lastField, so then no field may be filled.
        const qsizetype filledUpTo = order.indexOf(lastField);
        auto filled = [&](const QString &field) -> bool {
            if (field == "StartFlag") return !r.StartFlag.isEmpty();
            if (field == "AgreementType") return !r.AgreementType.isEmpty();
            if (field == "ChildType") return !r.ChildType.isEmpty();
            if (field == "NetDataStr") return !r.NetDataStr.isEmpty();
            if (field == "SiteNum") return !r.SiteNum.isEmpty();
            // The numeric fields count as filled when nonzero; in the query frame they are FF and
            // 1.
            if (field == "EquipmentNum") return r.EquipmentNum != 0;
            if (field == "SerialId") return r.SerialId != 0;
            if (field == "NPEachFlag") return !r.NPEachFlag.isEmpty();
            if (field == "ApplyFlag") return !r.ApplyFlag.isEmpty();
            if (field == "MapDataStr") return !r.MapDataStr.isEmpty();
            if (field == "OperateFlag") return !r.OperateFlag.isEmpty();
            if (field == "ResponseFlag") return !r.ResponseFlag.isEmpty();
            if (field == "ObjStr") return !r.ObjStr.isEmpty();
            if (field == "CrcCheckHex") return !r.CrcCheckHex.isEmpty();
            // EndFlag counts only together with a nonzero CheckCode, so a frame that stops before
            // its CRC bytes cannot pass.
            return !r.EndFlag.isEmpty() && (r.CheckCode[0] | r.CheckCode[1]) != 0;
        };
        for (qsizetype i = 0; i < order.size(); ++i) {
            // a 17-byte frame has no objects and its MapDataStr is the command and flag
            if (order[i] == "ObjStr" && text.size() == 34)
                continue;
            // Each field up to lastField must be set, and each field after it must be empty.
            QVERIFY2(filled(order[i]) == (i <= filledUpTo), qPrintable(order[i]));
        }
    }

    // Every cut of a frame, every odd length and every single-character corruption
    // resolves without reading outside the text; fields never overlap the tail.
    void truncatedAndCorrupted()
    {
        for (qsizetype len = 0; len <= kPropertyFrame.size(); ++len) {
            const QString cut = kPropertyFrame.left(len);
            const TOnePackRecord r = ResolveOnePackRecord(cut, nullptr);
            // At 34 digits, the 17-byte minimum, there is no room for object digits, and shorter
            // cuts allow none.
            QVERIFY(r.ObjStr.size() <= qMax<qsizetype>(0, len - 34));
            // EndFlag appears once 34 digits are present, odd lengths included.
            QCOMPARE(r.EndFlag.isEmpty(), len < 34);
            QCOMPARE(FrameCrcMatches(cut), len == kPropertyFrame.size());
            QVERIFY(ReceiveTransFormat(cut) == cut); // nothing in it is escaped
        }
        QRandomGenerator rng(7);
        // The alphabet mixes in escape digits, a blank, a line end, a control character and
        // non-hex letters, so a change can move pairs when un-escaped.
        const QString alphabet = QStringLiteral("0123456789ABCDEF5E7D 7\r\x01xZ");
        for (qsizetype i = 0; i < kPropertyFrame.size(); ++i) {
            QString bad = kPropertyFrame;
            // The new character may equal the old one, and the check below skips that case.
            bad[i] = alphabet[rng.bounded(int(alphabet.size()))];
            const TOnePackRecord r = ResolveOnePackRecord(ReceiveTransFormat(bad), nullptr);
            // The CRC must fail only when the change is inside the flags, the parse reached
            // EndFlag and un-escaping kept the original length, so the fields did not move.
            if (bad != kPropertyFrame && i >= 2 && i < bad.size() - 2 && !r.EndFlag.isEmpty()
                && ReceiveTransFormat(bad).size() == kPropertyFrame.size())
                QVERIFY(!FrameCrcMatches(ReceiveTransFormat(bad))); // CRC-16 sees any single-digit change
        }
    }

    void npEachFlag_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("00") << "00" << "Normal Execute Result";
        // The key is read as a hex number, so 0 and 00 name the same flag, as do 80 and 080.
        QTest::newRow("0") << "0" << "Normal Execute Result";
        QTest::newRow("01") << "01" << "Unable Deal Command Request";
        QTest::newRow("80") << "80" << "Normal Command Request";
        QTest::newRow("080") << "080" << "Normal Command Request";
        QTest::newRow("02") << "02" << "";
        QTest::newRow("FF") << "FF" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not hex") << "8G" << "";
        // 0x10000000080 has 80 in its low 32 bits, and it must give no name rather than wrap to
        // the name for 80.
        QTest::newRow("too big") << "10000000080" << "";
    }
    void npEachFlag()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(GetNpEachFlag(key), name);
    }

    void objectParamCode_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("code"); // "" when refused
        QTest::addColumn<int>("errorKey");
        // An object is a length byte, then two code bytes, low byte first. 31 11 gives 0x1131,
        // whose top four bits are ErrorKey 1, and the rest is ParamCode 0131.
        QTest::newRow("0x1131: 0131 with error 1") << "0531114E14" << "0131" << 1;
        QTest::newRow("0131 no error") << "0531014E14" << "0131" << 0;
        // 22 9F gives 0x9F22: ErrorKey 9, ParamCode 0F22.
        QTest::newRow("error 9 on 0F22") << "1B229F" << "0F22" << 9;
        QTest::newRow("code bytes only") << "033001" << "0130" << 0;
        // Only one code byte is present, so no code can be read.
        QTest::newRow("truncated") << "0531" << "" << 0;
        QTest::newRow("not hex") << "05311Z" << "" << 0;
    }
    void objectParamCode()
    {
        QFETCH(QString, object);
        QFETCH(QString, code);
        QFETCH(int, errorKey);
        const auto c = ObjectParamCode(object);
        QCOMPARE(c.has_value(), !code.isEmpty());
        if (c) {
            QCOMPARE(c->ParamCode, code);
            QCOMPARE(c->ErrorKey, errorKey);
        }
    }

    // Un-escaping with the CRC worked out in the same pass gives what the separate steps
    // give, for frames with escapes, blanks, non-hex pairs in every field and odd ends.
    void receiveInOnePass_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<bool>("crcMatches");
        QTest::newRow("property frame") << kPropertyFrame << true;
        QTest::newRow("query frame") << kQueryFrame << true;
        // Blanks and line ends between pairs and after the frame are skipped before the CRC check.
        QTest::newRow("blanks between pairs and after")
            << "7E 01 0178563412FF0100800102FF\r\n0730010000000005310100000733010000000079227E \r\n" << true;
        QRandomGenerator rng(5);
        QTest::newRow("escapes") << randomWireFrame(rng) << true;
        // The flag digits are never read as numbers, so ZZ in either flag still leaves a match.
        QTest::newRow("non-hex start flag (not checked)") << "ZZ" + kQueryFrame.mid(2) << true;
        QTest::newRow("non-hex end flag (not checked)") << kQueryFrame.chopped(2) + "ZZ" << true;
        // A non-hex pair in the body makes the CRC fail rather than being skipped.
        QTest::newRow("non-hex body pair") << QString(kQueryFrame).replace(30, 1, "G") << false;
        QTest::newRow("non-hex CRC pair") << QString(kQueryFrame).replace(kQueryFrame.size() - 5, 1, "x") << false;
        // One row per CRC digit position, each built by crcDigitNotHex.
        for (int digit = 0; digit < 4; ++digit)
            QTest::addRow("CRC digit %d not hex", digit) << crcDigitNotHex(digit) << false;
        QTest::newRow("wrong CRC") << QString(kQueryFrame).replace(kQueryFrame.size() - 6, 2, "80") << false;
        // Un-escaping carries the odd trailing digit, and that alone makes the CRC fail.
        QTest::newRow("odd digit at the end") << kQueryFrame + "7" << false;
        // A trailing escape is dropped, so the frame still matches.
        QTest::newRow("trailing escape") << kQueryFrame + "5E" << true;
        QTest::newRow("17 bytes") << QStringLiteral("7E010178563412FF0100800102FF8D627E") << true;
        // Sixteen bytes and shorter, down to empty, never match.
        QTest::newRow("16 bytes") << kQueryFrame.left(26) + "79227E" << false;
        QTest::newRow("eight digits") << QStringLiteral("7E01027E") << false;
        QTest::newRow("seven digits") << QStringLiteral("7E01027") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void receiveInOnePass()
    {
        QFETCH(QString, wire);
        QFETCH(bool, crcMatches);
        const QString fault = receiveDifference(wire);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ReceiveFrame(wire).CrcMatches, crcMatches);
    }

    void receiveInOnePassOnDamagedFrames()
    {
        QRandomGenerator rng(1013);
        const QString alphabet = QStringLiteral("0123456789ABCDEF5E7D5E5D \r\x01xZa");
        int matched = 0;
        for (int n = 0; n < 4000; ++n) {
            // One pass in three uses the fixed property frame; the others build a random escaped
            // frame.
            QString wire = n % 3 == 0 ? kPropertyFrame : randomWireFrame(rng);
            // Values 0 to 2 replace a character, insert two characters or truncate, and 3 and 4
            // leave the frame intact, so about two fifths of the frames stay whole.
            switch (rng.bounded(5)) {
            case 0: wire[rng.bounded(int(wire.size()))] = alphabet[rng.bounded(int(alphabet.size()))]; break;
            // Starting below size - 1 keeps the two-character slice inside the alphabet.
            case 1: wire.insert(rng.bounded(int(wire.size())), alphabet.mid(rng.bounded(int(alphabet.size() - 1)), 2)); break;
            case 2: wire.truncate(rng.bounded(int(wire.size()))); break;
            default: break; // intact
            }
            const QString fault = receiveDifference(wire);
            QVERIFY2(fault.isEmpty(), qPrintable(wire + ": " + fault));
            // Only intact or lucky damaged frames match, so the count is expected to sit well
            // inside the bounds below.
            matched += ReceiveFrame(wire).CrcMatches ? 1 : 0;
        }
        // Both outcomes must be common for the comparison to mean something.
        QVERIFY2(matched > 1000 && matched < 3500, qPrintable(QString::number(matched)));
    }

    void crcMatchRefusesMalformed()
    {
        QVERIFY(!FrameCrcMatches(u""));
        // 32 digits is 16 bytes, one short of the smallest frame.
        QVERIFY(!FrameCrcMatches(kQueryFrame.left(32)));
        QVERIFY(!FrameCrcMatches(kQueryFrame + "0")); // odd digit count
        QString swapped = kQueryFrame;
        // The right CRC bytes in high-byte-first order must fail, so the byte order is enforced.
        swapped.replace(swapped.size() - 6, 4, QStringLiteral("2279")); // high byte first: wrong order
        QVERIFY(!FrameCrcMatches(swapped));
    }
};

QTEST_APPLESS_MAIN(TestCodecFrame)
#include "tst_codec_frame.moc"
