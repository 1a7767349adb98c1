// The pure parts of the booster-record windows: the unit's property answer (checks,
// item walk, what it changes), the Apply frame and its clock-derived values, address
// boxes, the name and address checks and the server's replies.
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/equipmentproperty.h"
#include "protocol/equipmentrecords.h"

#include <QtTest>

using namespace equipmentproperty;
using namespace equipmentrecords;

namespace {

// A complete un-escaped frame around the given header bytes and objects.
QString frameOf(const QString &np, const QString &command, const QString &response, const QString &objects)
{
    // The header bytes before np are fixed and a 01 byte sits between np and the command. The CRC
    // is computed over this body only, without the 7E marks.
    const QString body = QStringLiteral("010178563412FF0100") + np + QStringLiteral("01") + command + response + objects;
    const QString crc = GetCRC16(body);
    // GetCRC16 gives four hex digits, and the last two are written first. The CRC therefore goes
    // on the wire low byte first, the same way item codes and ports are stored.
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// Runs a complete frame through the sender's escaping, because readAnswer takes wire text. The
// call fills buf and len, which are not used here.
QString escaped(const QString &frame)
{
    TBuf buf;
    qint32 len = 0;
    return SendTransFormatBuf(frame, buf, len);
}

// The unit's answer to the property query: site 04030201, server 192.168.1.2:5212,
// auto IP off, 10.0.0.7 / 255.255.255.0 / 10.0.0.1, ID code, unit port, MAC, domain, IP mode.
QString fullAnswerObjects(const QString &mode = QStringLiteral("00"))
{
    QString domain = QStringLiteral("6F7276616E652E6578616D706C65"); // orvane.example
    // Pads the name with zeros to 100 hex digits, the fixed 50-byte field of item 013A. Its length
    // byte 35 is 53, which is 3 + 50.
    domain += QString(100 - domain.size(), QLatin1Char('0'));
    QString code = QStringLiteral("4F5256303030303031"); // ORV000001
    // The ID code field is 24 bytes (48 hex digits). Its item 0022 has length 1B, which is 27 = 3
    // + 24.
    code += QString(48 - code.size(), QLatin1Char('0'));
    // Each item is a length byte that counts itself, then two code bytes low byte first, then the
    // value. So 073001C0A80102 is 7 bytes: code 0130 with value C0A80102, and the port value 5C14
    // reads as 0x145C = 5212.
    return QStringLiteral("07010101020304") + QStringLiteral("073001C0A80102") + QStringLiteral("0531015C14")
        + QStringLiteral("04380101") + QStringLiteral("0733010A000007") + QStringLiteral("073501FFFFFF00")
        + QStringLiteral("0736010A000001") + QStringLiteral("1B2200") + code + QStringLiteral("0534010010")
        + QStringLiteral("093701001A2B3C4D5E") + QStringLiteral("353A01") + domain + QStringLiteral("043901")
        + mode;
}

} // namespace

// Exercises the record windows' logic with no window or socket. Each slot feeds hand-built hex
// text or settings to one function and compares what it returns.
class TestEquipmentRecords : public QObject
{
    Q_OBJECT

private slots:
    void queryFrameAsksForTheTwelveSettings()
    {
        // The constant is held in wire form, so escapes are undone before the CRC check and the
        // parse.
        const QString truly = ReceiveTransFormat(QLatin1String(PropertyQueryFrame));
        QVERIFY(FrameCrcMatches(truly));
        const TOnePackRecord r = ResolveOnePackRecord(truly, nullptr);
        QCOMPARE(r.OperateFlag, QStringLiteral("02"));
        QCOMPARE(r.SiteNum, QStringLiteral("12345678"));
        QCOMPARE(r.EquipmentNum, quint8(0xFF));
        const ItemWalk walk = walkItems(r.ObjStr);
        QVERIFY(walk.complete);
        QStringList codes;
        for (const PropertyItem &i : walk.items)
            codes << i.code;
        // Codes are compared in high-byte-first form, and the walk keeps them in frame order.
        QCOMPARE(codes.join(u' '), QStringLiteral("0101 0130 0131 0138 0133 0135 0136 0022 0134 0137 013A 0139"));
        // The edit window's four items walk as well.
        const ItemWalk four = walkItems(QString::fromLatin1(ModifyQueryItems));
        QVERIFY(four.complete);
        QCOMPARE(four.items.size(), 4);
        QCOMPARE(four.items.at(0).code, QStringLiteral("000A"));
        QCOMPARE(four.items.at(3).code, QStringLiteral("0137"));
    }

    // Each row gives object text, how many items the walk keeps before it stops, and whether it
    // reached the end cleanly.
    void walkEndsAtABrokenItem_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("complete");
        QTest::newRow("two good items") << "0531015C14" "04380100" << 2 << true;
        // A length below 3 cannot even hold the code, so the walk stops there and keeps the good
        // item before it.
        QTest::newRow("length 02 after a good one") << "0531015C14" "0238" << 1 << false;
        // A zero length would never move the cursor, so the walk fails at once even though a valid
        // item follows.
        QTest::newRow("length 00 cannot advance") << "00" "0531015C14" << 0 << false;
        // Length 07 needs 14 hex digits but only 10 remain, so the second item is dropped rather
        // than cut short.
        QTest::newRow("item longer than the text") << "0531015C14" "0733010A00" << 1 << false;
        QTest::newRow("length not hex") << "ZZ31015C14" << 0 << false;
        // Empty object text counts as complete with no items, so it is not an error.
        QTest::newRow("empty") << "" << 0 << true;
    }
    void walkEndsAtABrokenItem()
    {
        QFETCH(QString, objects);
        const ItemWalk walk = walkItems(objects);
        QFETCH(int, items);
        QCOMPARE(int(walk.items.size()), items);
        QFETCH(bool, complete);
        QCOMPARE(walk.complete, complete);
    }

    void answerChecks_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("flag");
        const QString good = frameOf("00", "02", "00", fullAnswerObjects());
        QString badCrc = good;
        // Index size-4 is the third CRC digit, because the last two characters are the closing 7E.
        // Toggling it between 0 and 1 always changes it, and it happens before escaping.
        badCrc[badCrc.size() - 4] = badCrc.at(badCrc.size() - 4) == u'0' ? u'1' : u'0';
        QTest::newRow("good") << escaped(good) << int(AnswerError::None) << "00";
        QTest::newRow("wrong crc") << escaped(badCrc) << int(AnswerError::Crc) << "";
        // A nonzero np is rejected, but the flag that was read is still returned.
        QTest::newRow("unable to deal") << escaped(frameOf("01", "02", "00", "04380100")) << int(AnswerError::NpFlag) << "01";
        QTest::newRow("request flag on an answer") << escaped(frameOf("80", "03", "00", "04380100")) << int(AnswerError::NpFlag) << "80";
        // np 80 is refused on the command 03 answer above but accepted on a command 01 report with
        // response FF, so the np check depends on command and response.
        QTest::newRow("report with request flag") << escaped(frameOf("80", "01", "FF", "04410107")) << int(AnswerError::None) << "80";
        // The CRC covers the cut item, so only the walk catches it.
        QTest::newRow("truncated walk, crc right") << escaped(frameOf("00", "02", "00", "0531015C14" "0733010A")) << int(AnswerError::Walk) << "00";
        // Text too short to hold a frame fails as a CRC error, with no flag read.
        QTest::newRow("too short") << "7E01027E" << int(AnswerError::Crc) << "";
    }
    void answerChecks()
    {
        QFETCH(QString, wire);
        const PropertyAnswer a = readAnswer(wire);
        QFETCH(int, error);
        QCOMPARE(int(a.error), error);
        QFETCH(QString, flag);
        QCOMPARE(a.NPEachFlag, flag);
        // On any error no partial item list is handed on, so half an answer can never be applied.
        if (a.error != AnswerError::None)
            QVERIFY(a.items.isEmpty());
    }

    void answerFillsTheWindow()
    {
        PropertyMemory memory;
        const PropertyAnswer a = readAnswer(escaped(frameOf("00", "02", "00", fullAnswerObjects())));
        QCOMPARE(int(a.error), int(AnswerError::None));
        // applyItems returns an empty optional on failure. The memory is passed by reference and
        // keeps its values from one answer to the next.
        const auto v = applyItems(memory, a.items);
        QVERIFY(v);
        QCOMPARE(memory.SiteNum, QStringLiteral("01020304"));
        QCOMPARE(memory.ServerIp, QStringLiteral("192.168.1.2"));
        QCOMPARE(memory.DomainName, QStringLiteral("orvane.example"));
        QCOMPARE(v->domainMode, std::optional<bool>(false));
        QCOMPARE(v->serverAddress, std::optional<QString>(QStringLiteral("192.168.1.2")));
        // In IP mode the hint is present but empty, so the box's hint is cleared rather than left
        // as it was.
        QCOMPARE(v->serverHint, std::optional<QString>(QString()));
        QCOMPARE(v->serverPort, std::optional<QString>(QStringLiteral("5212")));
        QCOMPARE(v->autoIp, std::optional<bool>(false));
        QCOMPARE(v->equipmentIp, std::optional<QString>(QStringLiteral("10.0.0.7")));
        QCOMPARE(v->subnetMask, std::optional<QString>(QStringLiteral("255.255.255.0")));
        QCOMPARE(v->defaultGateway, std::optional<QString>(QStringLiteral("10.0.0.1")));
        // The six MAC bytes are shown as dash-separated pairs.
        QCOMPARE(v->macAddress, std::optional<QString>(QStringLiteral("00-1A-2B-3C-4D-5E")));
        // The zero padding of the code is dropped, leaving the nine characters before it.
        QCOMPARE(v->equipmentCode, std::optional<QString>(QStringLiteral("ORV000001")));
    }

    // One memory is reused across two calls, because what the server box shows depends on state
    // kept from earlier items.
    void addressModeUsesWhatCameBefore()
    {
        PropertyMemory memory;
        // Domain mode: the name in the box, the address as the hint.
        auto v = applyItems(memory, readAnswer(escaped(frameOf("00", "02", "00", fullAnswerObjects("01")))).items);
        QVERIFY(v);
        // Mode 01 selects domain mode: the stored domain fills the box, and the IP becomes a hint
        // prefixed with "IP: ".
        QCOMPARE(v->domainMode, std::optional<bool>(true));
        QCOMPARE(v->serverAddress, std::optional<QString>(QStringLiteral("orvane.example")));
        QCOMPARE(v->serverHint, std::optional<QString>(QStringLiteral("IP: 192.168.1.2")));

        // A mode item with a device error nibble still switches; a server address that
        // comes after it is not used for it, the remembered one is.
        v = applyItems(memory, {{QStringLiteral("1139"), QStringLiteral("00")}, {QStringLiteral("0130"), QStringLiteral("0A000009")}});
        QVERIFY(v);
        QCOMPARE(v->domainMode, std::optional<bool>(false));
        QCOMPARE(v->serverAddress, std::optional<QString>(QStringLiteral("192.168.1.2")));
        // The later 0130 item still updates memory, so it is what a later mode switch would use.
        QCOMPARE(memory.ServerIp, QStringLiteral("10.0.0.9"));
        // Only what the answer carries changes.
        QVERIFY(!v->equipmentCode && !v->macAddress && !v->serverPort);
    }

    // One item that cannot be decoded fails the whole call, and even the decodable items before it
    // are not applied.
    void undecodableValueChangesNothing()
    {
        // The brace order is site number, server IP and domain name, matching the checks below.
        PropertyMemory memory{QStringLiteral("01020304"), QStringLiteral("1.2.3.4"), QString()};
        // AABBCCDD is a decodable site value. The 0130 value has two bytes where an IPv4 address
        // needs four.
        const auto v = applyItems(memory, {{QStringLiteral("0101"), QStringLiteral("AABBCCDD")},
                                           {QStringLiteral("0130"), QStringLiteral("0A00")}});
        QVERIFY(!v);
        QCOMPARE(memory.SiteNum, QStringLiteral("01020304"));
        QCOMPARE(memory.ServerIp, QStringLiteral("1.2.3.4"));
    }

    // Each row gives text as typed into a masked address box, whether it counts as blank, and its
    // dotted form, which is empty when the text is refused.
    void addressBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("dotted");
        // Spaces the input mask leaves inside a part are dropped before parsing.
        QTest::newRow("mask blanks") << "192.168.1  .10 " << false << "192.168.1.10";
        QTest::newRow("stripped") << "10.0.0.1" << false << "10.0.0.1";
        // Each part is read as a number, so 010 becomes 10 in the normalised result.
        QTest::newRow("leading zeros") << "010.001.000.009" << false << "10.1.0.9";
        QTest::newRow("empty mask") << "   .   .   .   " << true << "";
        QTest::newRow("stripped empty") << "..." << true << "";
        // A missing part makes the box neither blank nor a valid address, so a half-typed box is
        // refused.
        QTest::newRow("part missing") << "192.168.  .1" << false << "";
        QTest::newRow("above 255") << "256.1.1.1" << false << "";
        QTest::newRow("three parts") << "1.2.3" << false << "";
        QTest::newRow("letters") << "1.2.3.a" << false << "";
    }
    void addressBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, dotted);
        QFETCH(bool, blank);
        QCOMPARE(isBlankAddress(text), blank);
        // value_or turns a refused address into an empty string so both outcomes fit one column.
        QCOMPARE(dottedAddress(text).value_or(QString()), dotted);
    }

    // None of the three values uses the year.
    void clockGivesSiteNumberAndPort_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("mac");
        // The site number is day, hour, minute and second as two digits each. The port is 1024
        // plus minutes × 100 plus seconds, here 1024 + 3059 = 4083. The MAC is 12 followed by
        // month, day, hour, minute and second.
        QTest::newRow("25th 14:30:59") << QDateTime(QDate(2026, 3, 25), QTime(14, 30, 59)) << "25143059" << 4083
                                       << "12-03-25-14-30-59";
        QTest::newRow("first second of a year") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)) << "01000000"
                                                << 1024 << "12-01-01-00-00-00";
        // 59:59 gives the highest port, 1024 + 5959 = 6983, well inside 16 bits.
        QTest::newRow("last second of a day") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "31235959"
                                              << 6983 << "12-12-31-23-59-59";
    }
    void clockGivesSiteNumberAndPort()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, site);
        QCOMPARE(siteNumberAt(now), site);
        QFETCH(int, port);
        QCOMPARE(unitPortAt(now), port);
        QFETCH(QString, mac);
        QCOMPARE(generatedMac(now), mac);
    }

    // Each row gives the settings switches and the exact object text the Apply frame must carry,
    // in order.
    void applyFrame_data()
    {
        QTest::addColumn<bool>("autoIp");
        QTest::addColumn<bool>("domain");
        QTest::addColumn<bool>("mac");
        QTest::addColumn<QString>("objects");
        // Every frame starts with item 0101 holding the clock's site number 25143059, not the
        // SiteNum field, followed by the server port 5C14 (5212).
        const QString head = QStringLiteral("070101") + "25143059" + "0531015C14";
        // With fixed addresses, item 0138 is 01 and is followed by the address, mask and gateway
        // items. Item 0134 carries F30F, which is 0x0FF3 = 4083, the clock port, and mode item
        // 0139 is 00.
        QTest::newRow("static addresses, IP mode")
            << false << false << false
            << head + "04380101" "0733010A000007" "073501FFFFFF00" "0736010A000001" "053401F30F" "073001C0A80102" "04390100";
        // Auto IP writes 00 and leaves out all three address items.
        QTest::newRow("auto IP writes no address")
            << true << false << false << head + "04380100" "053401F30F" "073001C0A80102" "04390100";
        // With macWhite set, item 0137 carries the MAC box's six bytes without dashes, placed
        // before the server address.
        QTest::newRow("new MAC")
            << true << false << true
            << head + "04380100" "053401F30F" "093701120325143059" "073001C0A80102" "04390100";
        QString name = QStringLiteral("6C6F63616C686F7374"); // localhost
        name += QString(100 - name.size(), QLatin1Char('0'));
        // In domain mode, item 013A carries the name zero-padded to 50 bytes in place of item
        // 0130, and the mode item is 01.
        QTest::newRow("domain name as 50 bytes")
            << true << true << false << head + "04380100" "053401F30F" "353A01" + name + "04390101";
    }
    void applyFrame()
    {
        QFETCH(bool, domain);
        QFETCH(bool, mac);
        ApplySettings s;
        // SiteNum appears only in the frame header checked below, while item 0101 is taken from
        // the clock.
        s.SiteNum = QStringLiteral("04030201");
        s.serverPort = QStringLiteral("5212");
        QFETCH(bool, autoIp);
        s.autoIp = autoIp;
        s.equipmentIp = QStringLiteral("10.0.0.7");
        s.subnetMask = QStringLiteral("255.255.255.0");
        s.defaultGateway = QStringLiteral("10.0.0.1");
        s.domainMode = domain;
        s.serverAddress = domain ? QStringLiteral("localhost") : QStringLiteral("192.168.1.2");
        s.macAddress = QStringLiteral("12-03-25-14-30-59");
        s.macWhite = mac;
        QString error;
        // The clock is fixed so that the derived site number, port and MAC match the rows. The
        // error text is filled only when the frame is refused.
        const QString frame = buildApplyFrame(s, QDateTime(QDate(2026, 3, 25), QTime(14, 30, 59)), &error);
        QVERIFY2(!frame.isEmpty(), qPrintable(error));
        QVERIFY(FrameCrcMatches(frame));
        const TOnePackRecord r = ResolveOnePackRecord(frame, nullptr);
        // After the opening 7E, the header carries the SiteNum bytes 04030201 and the bytes that
        // follow them.
        QCOMPARE(frame.mid(2, 24), QStringLiteral("010104030201FF0200800103"));
        QCOMPARE(r.ResponseFlag, QStringLiteral("FF"));
        QFETCH(QString, objects);
        QCOMPARE(r.ObjStr, objects);
    }

    // Each row breaks one setting, and every row must produce an empty frame and a non-empty
    // error.
    void applyFrameRefusesWhatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("domain");
        QTest::addColumn<QString>("site");
        // The port is refused above 16 bits, at zero, and when it is not a decimal number.
        QTest::newRow("port beyond 16 bits") << "70000" << "1.2.3.4" << false << "04030201";
        QTest::newRow("port zero") << "0" << "1.2.3.4" << false << "04030201";
        QTest::newRow("port not a number") << "52a" << "1.2.3.4" << false << "04030201";
        // A domain name longer than the 50-byte field is refused, as is one with a blank or a
        // non-ASCII character.
        QTest::newRow("domain of 51 characters") << "5212" << QString(51, u'a') << true << "04030201";
        QTest::newRow("domain with a blank") << "5212" << "my host" << true << "04030201";
        QTest::newRow("domain beyond ASCII") << "5212" << QString::fromUtf8("h\u00f6st") << true << "04030201";
        // The site number must be eight hex digits, which is four bytes.
        QTest::newRow("site not 4 bytes") << "5212" << "1.2.3.4" << false << "0403";
    }
    void applyFrameRefusesWhatCannotBeWritten()
    {
        ApplySettings s;
        QFETCH(QString, site);
        s.SiteNum = site;
        QFETCH(QString, port);
        s.serverPort = port;
        // Auto IP keeps the address boxes out of the frame, so only the broken field can cause the
        // refusal.
        s.autoIp = true;
        QFETCH(bool, domain);
        s.domainMode = domain;
        QFETCH(QString, server);
        s.serverAddress = server;
        QString error;
        QCOMPARE(buildApplyFrame(s, QDateTime::currentDateTime(), &error), QString());
        QVERIFY(!error.isEmpty());
    }

    // The unit's own MAC needs replacing. One in the form generatedMac produces does not, and
    // neither does an empty box.
    void macReplacement()
    {
        QVERIFY(macNeedsReplacing(QStringLiteral("00-1A-2B-3C-4D-5E")));
        QVERIFY(!macNeedsReplacing(QStringLiteral("12-03-25-14-30-59")));
        QVERIFY(!macNeedsReplacing(QString()));
    }

    // Each row gives the name and install address, which field is reported and the exact message.
    void boosterFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        // An apostrophe and a full stop are allowed, since only the listed marks and control
        // characters are refused.
        QTest::newRow("fine, quote included") << "Bob's Shop" << "1 Main St." << int(BoosterField::None) << "";
        QTest::newRow("no name") << "" << "x" << int(BoosterField::Name) << "Please input booster name.";
        QTest::newRow("star in name") << "A*B" << "x" << int(BoosterField::Name) << "Booster name cannot contain '*' char.";
        QTest::newRow("star in address") << "A" << "x*" << int(BoosterField::Address) << "InstallAddress cannot contain '*' char.";
        // Only the first problem is reported, and the name is always checked before the address.
        QTest::newRow("both stars: name first") << "*" << "*" << int(BoosterField::Name) << "Booster name cannot contain '*' char.";
        QTest::newRow("separator in name") << "A;@B" << "x" << int(BoosterField::Name) << "Booster name cannot contain ';@'.";
        QTest::newRow("separator in address") << "A" << "x;@y" << int(BoosterField::Address) << "InstallAddress cannot contain ';@'.";
        // ##@@ contains both #@ and ##, yet the message names ##@@, so the longer mark is checked
        // first.
        QTest::newRow("list record separator in name") << "A##@@B" << "x" << int(BoosterField::Name) << "Booster name cannot contain '##@@'.";
        QTest::newRow("list record separator in address") << "A" << "##@@" << int(BoosterField::Address) << "InstallAddress cannot contain '##@@'.";
        QTest::newRow("history field separator in name") << "Dock#@2" << "x" << int(BoosterField::Name) << "Booster name cannot contain '#@'.";
        QTest::newRow("history field separator in address") << "A" << "Pier 4#@" << int(BoosterField::Address) << "InstallAddress cannot contain '#@'.";
        QTest::newRow("folder list marks in name") << "A##B" << "x" << int(BoosterField::Name) << "Booster name cannot contain '##'.";
        QTest::newRow("folder list data mark in name") << "Tom&&Jerry" << "x" << int(BoosterField::Name) << "Booster name cannot contain '&&'.";
        QTest::newRow("folder list data mark in address") << "A" << "x&&y" << int(BoosterField::Address) << "InstallAddress cannot contain '&&'.";
        QTest::newRow("name checked before address") << "a;@" << "b##@@" << int(BoosterField::Name) << "Booster name cannot contain ';@'.";
        QTest::newRow("line break in address") << "A" << "1 Main St.\nBack" << int(BoosterField::Address)
                                               << "InstallAddress cannot contain line breaks or control characters.";
        QTest::newRow("tab in name") << "A\tB" << "x" << int(BoosterField::Name)
                                     << "Booster name cannot contain line breaks or control characters.";
        // Single #, &, @, ; and % are fine; only the doubled or paired marks are refused.
        QTest::newRow("single marks are fine") << "#1 & @home; 50% off" << "Unit #3 @ Dock & Co; rear" << int(BoosterField::None) << "";
    }
    void boosterFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        const FieldProblem p = checkBoosterFields(name, address);
        QFETCH(int, field);
        QCOMPARE(int(p.field), field);
        QFETCH(QString, message);
        QCOMPARE(p.message, message);
    }

    void replies()
    {
        QCOMPARE(int(addReplyKind("03")), int(AddReply::Added));
        // 01 is followed by the name of the booster already on that unit.
        QCOMPARE(int(addReplyKind("01Shop 12")), int(AddReply::OneBoosterPerUnit));
        // The name after 01 is trimmed of surrounding spaces.
        QCOMPARE(addReplyOtherName("01 Shop 12 "), QStringLiteral("Shop 12"));
        QCOMPARE(int(addReplyKind("02")), int(AddReply::NameUsed));
        QCOMPARE(int(addReplyKind("04")), int(AddReply::Failed));
        // Any unlisted code, and an empty reply, count as failure.
        QCOMPARE(int(addReplyKind("")), int(AddReply::Failed));
        QCOMPARE(int(modifyReplyKind("00")), int(ModifyReply::Done));
        // For a modify reply, 03 counts as done just like 00.
        QCOMPARE(int(modifyReplyKind("03")), int(ModifyReply::Done));
        QCOMPARE(int(modifyReplyKind("01")), int(ModifyReply::NameExists));
        QCOMPARE(int(modifyReplyKind("02")), int(ModifyReply::Failed));
    }

    // Records end with ##@@, and fields are split by ;@ in the order name, code, folder, address,
    // deletion time and type.
    void recycleBinList()
    {
        // The trailing ##@@ adds no empty third record, and empty fields such as Silo's folder
        // stay empty.
        const auto two = parseRecycleBin(QStringLiteral("Barn;@ORV1;@Farm;@Road 1;@2024-05-01 09:03:07;@0E##@@"
                                                        "Silo;@ORV2;@;@;@2024-05-02 10:00:00;@0C##@@"));
        QCOMPARE(two.size(), 2);
        QCOMPARE(two.at(0).EquipmentName, QStringLiteral("Barn"));
        QCOMPARE(two.at(0).EquipmentCode, QStringLiteral("ORV1"));
        QCOMPARE(two.at(0).FolderClassify, QStringLiteral("Farm"));
        QCOMPARE(two.at(0).InstallAddress, QStringLiteral("Road 1"));
        QCOMPARE(two.at(0).DelTime, QStringLiteral("2024-05-01 09:03:07"));
        QCOMPARE(two.at(1).EquipmentType, QStringLiteral("0C"));
        QVERIFY(parseRecycleBin(QString()).isEmpty());
        // A short record shows what it has; the rest stays empty.
        const auto shortOne = parseRecycleBin(QStringLiteral("Barn;@ORV1"));
        QCOMPARE(shortOne.size(), 1);
        QCOMPARE(shortOne.at(0).EquipmentCode, QStringLiteral("ORV1"));
        QCOMPARE(shortOne.at(0).EquipmentType, QString());
    }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEquipmentRecords)
#include "tst_equipment_records.moc"
