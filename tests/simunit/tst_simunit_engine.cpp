// The unit engine's answers, read back with the client's own codec and catalogue.

#include "simunit_client.h"

#include "UnitEngine.h"
#include "UnitWireFrame.h"

#include "protocol/ipaddress.h"
#include "protocol/valueconv.h"

#include <QSignalSpy>
#include <QtTest>

// Each case builds a UnitEngine from the shared catalogue, feeds it frames composed by the
// client's codec, and checks the replies through clientView and resolvedItems. The unit's replies
// are never checked with the unit's own parser, except in addressing and
// randomFramesNeverBreakTheUnit, which drive UnitEngine::handle and UnitWireFrame directly.
class tst_simunit_engine : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every case, so m_catalogue and m_client's link fields are set up here and
    // then shared by all of them.
    void initTestCase();

    void fixedFrames_data();
    void fixedFrames();
    void queryUnknownAndWrongLength();
    void set_data();
    void set();
    void malformedAndOtherCommands();
    void everyModelAcceptsItsOwnValues();
    void addressing();
    void reprogrammingFrame();
    void addEquipmentApplyChangesSite();
    void rebootAndRestore();
    void reportSerialsStayInRange();
    void alarmReportRepeatsUntilAcknowledged();
    void driftKeepsLevelsPlausible();
    void randomFramesNeverBreakTheUnit();

private:
    // Every request goes through the one m_client, so its link fields and its HandPackCounter
    // carry over from one call and one case to the next.
    QByteArray ask(UnitEngine &unit, const QString &op, const QString &objects);

    // Loaded once in initTestCase. Each UnitEngine is built on it, and every reply is decoded
    // against it, so both sides see the same parameter lengths and types.
    Catalogue m_catalogue;
    ClientComposer m_client;
};

void tst_simunit_engine::initTestCase()
{
    QVERIFY(loadTestCatalogue(m_catalogue));
    // The client addresses the unit at the other end of the link until it knows better.
    m_client.link.OperateSiteNumber = QStringLiteral("78563412");
    // FF as the equipment number; addressing shows the unit answers it just as it answers its own
    // 00.
    m_client.link.OperateEquipmentNumber = QStringLiteral("FF");
}

QByteArray tst_simunit_engine::ask(UnitEngine &unit, const QString &op, const QString &objects)
{
    // Returns the unit's raw reply bytes, which are empty when the unit stays silent.
    return unit.handleFrame(m_client.wire(op, objects));
}

void tst_simunit_engine::fixedFrames_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("agreementType");
    QTest::addColumn<QStringList>("codes");

    // Each row holds a fixed request, the agreement type the reply must carry, and the codes its
    // objects must list, in order.
    QTest::newRow("identification poll (AP type 03)")
        << fixed::kIdentify << "03" << QStringList{"0003", "0022", "0101", "0102", "0130", "0131"};
    QTest::newRow("network settings poll")
        << fixed::kNetworkQuery << "01" << QStringList{"0130", "0131", "0133"};
    QTest::newRow("add-equipment refresh")
        << fixed::kAddEquipmentRefresh << "01"
        << QStringList{"0101", "0130", "0131", "0138", "0133", "0135", "0136", "0022", "0134", "0137", "013A", "0139"};
}

void tst_simunit_engine::fixedFrames()
{
    QFETCH(QString, request);
    QFETCH(QString, agreementType);
    QFETCH(QStringList, codes);

    // The third argument becomes the site number. 0x01020304 is written low byte first, which is
    // why 0101 later resolves to "04030201".
    UnitEngine unit(3, QStringLiteral("ORVTEST0001"), 0x01020304, m_catalogue);
    unit.setFactoryServer(QStringLiteral("10.1.2.3"), 5212);
    // The fixed frames are fed in as they are, without going through m_client, so their serial
    // numbers and addresses are the ones written in them.
    const QByteArray reply = unit.handleFrame(bytesOfHex(request));
    QVERIFY(!reply.isEmpty());

    const ClientView v = clientView(reply, m_catalogue);
    QVERIFY(v.acceptance.CrcOk);
    QCOMPARE(v.acceptance.firstFailure(), AcceptanceRule::None);
    QCOMPARE(v.record.AgreementType, agreementType);
    QCOMPARE(v.record.NPEachFlag, QStringLiteral("00"));
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    QCOMPARE(v.record.OperateFlag, QStringLiteral("02"));
    // The reply must reuse the request's serial. The check expects 1 here.
    QCOMPARE(v.record.SerialId, 1); // the request's
    QCOMPARE(v.rawCodes(), codes);
    // Same size as asked: every object keeps its length.
    QCOMPARE(v.truly.size(), request.size());

    // What the client's identification and add-equipment window take from it.
    const auto items = resolvedItems(v.record.ObjStr, QStringLiteral("01"), m_catalogue);
    // Only some rows ask for these codes, so each check is made only when the row lists the code.
    if (codes.contains("0003"))
        QCOMPARE(items.value("0003").SourceContent, QStringLiteral("03"));
    if (codes.contains("0022"))
        QCOMPARE(items.value("0022").DestContent, QStringLiteral("ORVTEST0001"));
    if (codes.contains("0101"))
        QCOMPARE(items.value("0101").SourceContent, QStringLiteral("04030201"));
    QCOMPARE(items.value("0130").DestContent, QStringLiteral("10.1.2.3"));
    QCOMPARE(items.value("0131").DestContent, QStringLiteral("5212"));
    if (codes.contains("0133"))
        QVERIFY(CheckIPAddress(items.value("0133").DestContent));
    // The value must only start with "12-"; the rest of the value is not checked.
    if (codes.contains("0137"))
        QVERIFY(items.value("0137").DestContent.startsWith("12-"));
    // The item's code goes into the failure message, so a failure names the parameter that drew an
    // error hint.
    for (const TCommPackInfo &item : items)
        QVERIFY2(item.ErrorHint.isEmpty(), qPrintable(item.ParamCode));
}

void tst_simunit_engine::queryUnknownAndWrongLength()
{
    // Known code (0470), unknown code (0EFF), and known code with one value byte too many (0471).
    UnitEngine unit(1, QStringLiteral("Q1"), 7, m_catalogue);
    // 0470 (known), 0EFF (unknown), 0471 asked with two value bytes instead of one.
    const QByteArray reply = ask(unit, "02", "04700400" "04FF0E00" "0571040000");
    const ClientView v = clientView(reply, m_catalogue);
    // 01 marks a reply in which some objects carry errors while the others are still answered.
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("01"));
    QCOMPARE(v.acceptance.Response, ResponseOutcome::ReportedGoesOn);
    // The error goes into the high nibble of the code's high byte. Here 1 goes with the unknown
    // code and 4 with the wrong length.
    QCOMPARE(v.rawCodes(), (QStringList{"0470", "1EFF", "4471"}));
    // mid(6) skips the length byte and the two code bytes, leaving only the value the unit
    // reports.
    QCOMPARE(v.objectHex(0).mid(6), hexOf(unit.value("0470")));
    QCOMPARE(v.objectHex(1), QStringLiteral("04FF1E00")); // the asked value comes back

    const auto items = resolvedItems(v.record.ObjStr, QStringLiteral("01"), m_catalogue);
    // The resolver turns nibble 4 into the catalogue's text for that error.
    QCOMPARE(items.value("0471").ErrorHint, m_catalogue.GetCommError("4"));
    QVERIFY(items.value("0471").DestContent.endsWith('!'));
    QCOMPARE(items.value("0470").ErrorHint, QString());
}

void tst_simunit_engine::set_data()
{
    // Each row holds the objects written, the codes the reply must list, the response flag, one
    // code to read afterwards, and its display value, or "unchanged".
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QStringList>("replyCodes");
    QTest::addColumn<QString>("responseFlag");
    QTest::addColumn<QString>("code");     // a parameter to look at afterwards
    QTest::addColumn<QString>("shownAfter");

    // Alder (type 1): 0470 LTE_A uplink attenuation 0..31, 0410 band on/off, 0542
    // outside signal strength (read-only), 0450 power offset -10..10, 0138 address mode.
    QTest::newRow("attenuation in range") << "04700414" << QStringList{"0470"} << "00" << "0470" << "20";
    // 0x1F = 31 is the top of the range and is accepted.
    QTest::newRow("attenuation 31") << "0470041F" << QStringList{"0470"} << "00" << "0470" << "31";
    // 0x20 = 32 is one past the range. It comes back with nibble 2, and the value stays as it was.
    QTest::newRow("attenuation 32") << "04700420" << QStringList{"2470"} << "01" << "0470" << "unchanged";
    // 0542 is a reading, not a setting. Writing it is refused with nibble 2.
    QTest::newRow("read-only level") << "044205B0" << QStringList{"2542"} << "01" << "0542" << "unchanged";
    // The unknown code has nothing to look at, so 0470 is only checked to stay as it was.
    QTest::newRow("unknown code") << "04FF0E01" << QStringList{"1EFF"} << "01" << "0470" << "unchanged";
    // Length 5 gives 0470 two value bytes, "0500". The reply flags it with nibble 4.
    QTest::newRow("wrong length") << "0570040500" << QStringList{"4470"} << "01" << "0470" << "unchanged";
    QTest::newRow("band off") << "04100400" << QStringList{"0410"} << "00" << "0410" << "OFF";
    QTest::newRow("band value 2") << "04100402" << QStringList{"2410"} << "01" << "0410" << "unchanged";
    // F6 read as a signed byte is -10, the lower bound. F5 on the next row is -11 and is refused.
    QTest::newRow("offset -10") << "045004F6" << QStringList{"0450"} << "00" << "0450" << "-10";
    QTest::newRow("offset -11") << "045004F5" << QStringList{"2450"} << "01" << "0450" << "unchanged";
    // 0138 values are shown by name: 00 is "Auto", while 05 on the next row has no name and is
    // refused.
    QTest::newRow("listed enumeration") << "04380100" << QStringList{"0138"} << "00" << "0138" << "Auto";
    QTest::newRow("unlisted enumeration") << "04380105" << QStringList{"2138"} << "01" << "0138" << "unchanged";
    // 0470 = 5 and 0471 = 6 are both applied despite the unknown 0EFF between them. The flag is
    // still 01.
    QTest::newRow("good and bad together: the good one is applied")
        << "04700405" "04FF0E01" "04710406" << QStringList{"0470", "1EFF", "0471"} << "01" << "0471" << "6";
}

void tst_simunit_engine::set()
{
    QFETCH(QString, objects);
    QFETCH(QStringList, replyCodes);
    QFETCH(QString, responseFlag);
    QFETCH(QString, code);
    QFETCH(QString, shownAfter);

    UnitEngine unit(1, QStringLiteral("S1"), 7, m_catalogue);
    // Read before the request so that "unchanged" rows can compare against it.
    const QString before = unit.displayValue(code);
    const ClientView v = clientView(ask(unit, "03", objects), m_catalogue);

    QCOMPARE(v.record.OperateFlag, QStringLiteral("03"));
    QCOMPARE(v.record.NPEachFlag, QStringLiteral("00"));
    QCOMPARE(v.record.ResponseFlag, responseFlag);
    QCOMPARE(v.rawCodes(), replyCodes);
    // Set values are answered as sent; only the error nibble differs.
    QString rest = objects;
    // Walks the sent objects by their length bytes. Reply object i must carry exactly the value
    // bytes sent in object i, even when it is refused or has the wrong length.
    for (int i = 0; !rest.isEmpty(); ++i) {
        const int len = rest.left(2).toInt(nullptr, 16);
        // 2 * len - 6 is the value's hex length. For "0570040500" that is 10 - 6 = 4, giving
        // "0500".
        QCOMPARE(v.objectHex(i).mid(6), rest.mid(6, 2 * len - 6));
        rest = rest.mid(2 * len);
    }
    QCOMPARE(unit.displayValue(code), shownAfter == "unchanged" ? before : shownAfter);
}

void tst_simunit_engine::malformedAndOtherCommands()
{
    UnitEngine unit(1, QStringLiteral("M1"), 7, m_catalogue);
    // An object whose length byte is 2 cannot be walked: length error, nothing applied.
    ClientView v = clientView(ask(unit, "03", "0270" "04700401"), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("03"));
    QCOMPARE(v.record.ObjStr, QString());
    QVERIFY(unit.displayValue("0470") != "1");
    // An object that runs past the end of the frame.
    v = clientView(ask(unit, "02", "0770040000"), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("03"));
    // A command the unit does not know (10: switch to upgrade mode).
    v = clientView(ask(unit, "10", "04700400"), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("02"));
    QCOMPARE(v.record.NPEachFlag, QStringLiteral("00"));
    // A frame with a wrong CRC gets no answer at all.
    QByteArray bad = m_client.wire("02", "04700400");
    // Flips one bit in the byte just before the closing flag, so the check on the received frame
    // fails. The unit then sends no answer.
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x01);
    QVERIFY(unit.handleFrame(bad).isEmpty());
    // Two flags with nothing between them, then empty input; both must be dropped without a reply.
    QVERIFY(unit.handleFrame(QByteArray("\x7E\x7E", 2)).isEmpty());
    QVERIFY(unit.handleFrame(QByteArray()).isEmpty());
}

// Whatever a model starts with must pass its own set checks and the client's range
// hints: a panel's "Apply" of unchanged values must not come back with errors.
void tst_simunit_engine::everyModelAcceptsItsOwnValues()
{
    // Covers model types 1 to 20. Each gets its own name and a site of 1000 + type.
    for (int type = 1; type <= 20; ++type) {
        UnitEngine unit(type, QStringLiteral("ALL%1").arg(type), 1000 + type, m_catalogue);
        const QString typeHex = unit.equipmentTypeHex();
        QStringList named;
        // Collects every catalogue code that has a name for this model's type. These are what a
        // panel would ask for.
        for (auto it = m_catalogue.lstParamProperty.cbegin(); it != m_catalogue.lstParamProperty.cend(); ++it)
            if (!Catalogue::ParamNameForType(it->ParamName, typeHex).isEmpty())
                named << it.key();
        // A panel's query of everything, objects as long as the catalogue says, in
        // pieces that fit the client's 500-byte frames.
        QStringList pieces{QString()};
        for (const QString &code : named) {
            // Stops the case if the model lacks any code the catalogue names for its type.
            QVERIFY2(unit.hasParameter(code), qPrintable(typeHex + " lacks " + code));
            const TParameterRecord *rec = m_catalogue.findParam(code);
            // Length byte from the catalogue, the code's low byte first, then len - 3 zero bytes.
            // For 0470 with Len "04" this gives "04700400".
            const QString object = rec->Len + code.mid(2, 2) + code.left(2)
                                   + QString(2 * (rec->Len.toInt(nullptr, 16) - 3), QLatin1Char('0'));
            // Pieces are capped at 1000 hex characters, which is 500 bytes, with 34 characters
            // kept free for the frame around the objects.
            if (pieces.last().size() + object.size() + 34 > 1000)
                pieces.append(QString());
            pieces.last() += object;
        }
        qsizetype shown = 0;
        for (const QString &piece : pieces) {
            const ClientView answer = clientView(ask(unit, "02", piece), m_catalogue);
            QVERIFY2(answer.record.ResponseFlag == "00", qPrintable(typeHex + ": " + answer.rawCodes().join(' ')));
            shown += resolvedItems(answer.record.ObjStr, typeHex, m_catalogue).size();
        }
        // Every named code must come back and be resolved exactly once across all pieces.
        QCOMPARE(shown, named.size());

        QStringList sets{QString()};
        int count = 0;
        for (const QString &code : unit.parameterCodes()) {
            const TParameterRecord *rec = m_catalogue.findParam(code);
            // 0180 and 0181 are left out because writing them reboots the unit or restores its
            // defaults, as rebootAndRestore shows.
            if (!rec || rec->CanSet != "01" || code == "0180" || code == "0181")
                continue;
            const QString shown = unit.displayValue(code);
            QString hint;
            // The client's range check must raise nothing for the unit's own shown value. Any hint
            // it fills in goes into the failure message.
            QVERIFY2(!Catalogue::AnalysisParameterHint(m_catalogue.lstParameterHint1, code, quint8(type), hint, shown),
                     qPrintable(QStringLiteral("type %1 %2 = %3: %4").arg(type).arg(code, shown, hint)));
            // Writes back the unit's current raw value, the way a panel's "Apply" does when
            // nothing has changed.
            const QString object = rec->Len + code.mid(2, 2) + code.left(2) + hexOf(unit.value(code));
            if (sets.last().size() + object.size() + 34 > 1000)
                sets.append(QString());
            sets.last() += object;
            ++count;
        }
        // A model without a single settable parameter would make the set half of this case test
        // nothing.
        QVERIFY(count > 0);
        for (const QString &piece : sets) {
            const ClientView v = clientView(ask(unit, "03", piece), m_catalogue);
            QVERIFY2(v.record.ResponseFlag == "00",
                     qPrintable(QStringLiteral("type %1: %2").arg(type).arg(v.rawCodes().join(' '))));
        }
    }
}

void tst_simunit_engine::addressing()
{
    // Site 0x00000102 goes on the wire low byte first, as "02010000".
    UnitEngine unit(1, QStringLiteral("A1"), 0x00000102, m_catalogue);
    ClientComposer own;
    own.link.OperateSiteNumber = QStringLiteral("02010000");
    own.link.OperateEquipmentNumber = QStringLiteral("00");
    QVERIFY(!unit.handleFrame(own.wire("02", "04700400")).isEmpty());
    own.link.OperateEquipmentNumber = QStringLiteral("FF");
    QVERIFY(!unit.handleFrame(own.wire("02", "04700400")).isEmpty());

    ClientComposer other;
    other.link.OperateSiteNumber = QStringLiteral("03010000");
    QVERIFY(unit.handleFrame(other.wire("02", "04700400")).isEmpty());
    other.link.OperateSiteNumber = QStringLiteral("02010000");
    other.link.OperateEquipmentNumber = QStringLiteral("05");
    QVERIFY(unit.handleFrame(other.wire("02", "04700400")).isEmpty());
    // A reply that comes back to the unit is no request.
    UnitWireFrame echo = *UnitWireFrame::parse(bytesOfHex(fixed::kNetworkQuery));
    echo.npEachFlag = 0x00;
    QVERIFY(unit.handle(echo).isEmpty());
}

// The network test reprograms the unit's server over the serial link with a frame of
// its own making, addressed with the site and device numbers the unit reported.
void tst_simunit_engine::reprogrammingFrame()
{
    // The site 0x0A0B0C0D appears in the body as "0D0C0B0A".
    UnitEngine unit(1, QStringLiteral("R1"), 0x0A0B0C0D, m_catalogue);
    QSignalSpy moved(&unit, &UnitEngine::serverAddressChanged);
    QVERIFY(!unit.serverEnabled());

    // The client's own value encoding for 0130 and 0131, so the objects match what the network
    // test sends.
    const QString ip = FromNormalToASC("0130", "127.0.0.1", 0x23, 4, "00", m_catalogue);
    const QString port = FromNormalToASC("0131", "5221", 0x16, 2, "00", m_catalogue);
    // The body is written by hand: "0101", the site bytes, equipment 00, the middle fields, then a
    // 7-byte 0130 object and a 5-byte 0131 object.
    const QString body = "0101" + QStringLiteral("0D0C0B0A") + "00" + "0200800103FF" + "073001" + ip + "053101" + port;
    const ClientView v = clientView(unit.handleFrame(ClientComposer::wireOfBody(body)), m_catalogue);

    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    // The answer carries the serial written in the body's middle fields, not one drawn from a
    // counter.
    QCOMPARE(v.record.SerialId, 2);
    QCOMPARE(v.record.ObjStr, "073001" + ip + "053101" + port);
    // One signal carries the new address and port together, and only once, even though two objects
    // were written.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(moved.at(0).at(1).value<quint16>(), quint16(5221));
    QVERIFY(unit.serverEnabled());

    // The poll that follows sees the new server.
    const ClientView poll = clientView(unit.handleFrame(bytesOfHex(fixed::kNetworkQuery)), m_catalogue);
    const auto items = resolvedItems(poll.record.ObjStr, "01", m_catalogue);
    QCOMPARE(items.value("0130").DestContent, QStringLiteral("127.0.0.1"));
    QCOMPARE(items.value("0131").DestContent, QStringLiteral("5221"));

    // Domain-name mode points the unit at the name instead.
    const QString name = FromNormalToASC("013A", "monitor.example", 0x21, 50, "00", m_catalogue);
    // Written to equipment FF, with 013A holding the name and 0139 set to 01. The second signal
    // must carry the name in place of an address.
    unit.handleFrame(ClientComposer::wireOfBody("0101" + QStringLiteral("0D0C0B0A") + "FF" + "0300800103FF"
                                                + "353A01" + name + "04390101"));
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(1).at(0).toString(), QStringLiteral("monitor.example"));
}

// The add-equipment window's Apply writes a new site number among other settings;
// the unit answers from its new address and accepts frames for it afterwards.
void tst_simunit_engine::addEquipmentApplyChangesSite()
{
    UnitEngine unit(2, QStringLiteral("AE1"), 0x11111111, m_catalogue);
    // The 0101 value "25143059" read low byte first is 0x59301425. 0131 "3C14" is 0x143C = 5180.
    // 0130 "C0A80105" is 192.168.1.5.
    const QString body = QStringLiteral("0101") + "11111111" + "FF" + "0200800103FF" + "07010125143059" + "0531013C14"
                         + "04380100" + "0534014C0F" + "093701" + "120C19143059" + "073001" + "C0A80105" + "04390100";
    const ClientView v = clientView(unit.handleFrame(ClientComposer::wireOfBody(body)), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    QCOMPARE(unit.siteNumber(), quint32(0x59301425));
    // The reply already carries the new site, so the change takes effect before the answer is
    // composed.
    QCOMPARE(v.record.SiteNum, QStringLiteral("59301425"));
    QCOMPARE(unit.displayValue("0130"), QStringLiteral("192.168.1.5"));
    QCOMPARE(unit.displayValue("0131"), QStringLiteral("5180"));
    QCOMPARE(unit.displayValue("0137"), QStringLiteral("12-0C-19-14-30-59"));
    QVERIFY(unit.addressedToMe(0x59301425, 0x00));
    // Frames for the old site are no longer accepted.
    QVERIFY(!unit.addressedToMe(0x11111111, 0x00));
}

void tst_simunit_engine::rebootAndRestore()
{
    UnitEngine unit(1, QStringLiteral("RB1"), 7, m_catalogue);
    unit.setFactoryServer(QStringLiteral("10.0.0.9"), 5212);
    QSignalSpy reboot(&unit, &UnitEngine::rebootRequested);
    QSignalSpy restored(&unit, &UnitEngine::defaultsRestored);
    // Spies are attached before any request so that every reboot, restore and move is counted.
    QSignalSpy moved(&unit, &UnitEngine::serverAddressChanged);

    // Reboot Orvane: the set is answered as sent, then the unit restarts.
    ClientView v = clientView(ask(unit, "03", "04800101"), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    QCOMPARE(v.record.ObjStr, QStringLiteral("04800101"));
    QCOMPARE(reboot.size(), 1);
    // Value 02 is refused with nibble 2 and does not raise a second reboot.
    v = clientView(ask(unit, "03", "04800102"), m_catalogue);
    QCOMPARE(v.rawCodes(), QStringList{"2180"});
    QCOMPARE(reboot.size(), 1);

    // Restore Default Settings: changed settings return, identity stays.
    const QString factoryAtt = unit.displayValue("0470");
    // Sets 0470 to 1, 0131 to 0x04D2 = 1234, and 0101 to site 0x0000000A = 10.
    ask(unit, "03", "04700401" "053101D204" "0701010A000000");
    QCOMPARE(unit.displayValue("0470"), QStringLiteral("1"));
    QCOMPARE(unit.displayValue("0131"), QStringLiteral("1234"));
    // Cleared so that only the restore's move is counted below.
    moved.clear();
    v = clientView(ask(unit, "03", "04810101"), m_catalogue);
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    QCOMPARE(restored.size(), 1);
    QCOMPARE(unit.displayValue("0470"), factoryAtt);
    QCOMPARE(unit.displayValue("0131"), QStringLiteral("5212"));
    // After the restore, the site is still the 10 written above and does not go back to 7.
    QCOMPARE(unit.siteNumber(), quint32(10)); // the site number is identity, not a setting
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), QStringLiteral("10.0.0.9"));
}

void tst_simunit_engine::reportSerialsStayInRange()
{
    UnitEngine unit(1, QStringLiteral("HB1"), 7, m_catalogue);
    QList<int> serials;
    // 0x1002 reports is two more than the 0x1000 serials the range holds, so the wrap is seen.
    for (int i = 0; i < 0x1002; ++i) {
        const ClientView v = clientView(unit.heartbeatReport(), m_catalogue);
        serials << v.record.SerialId;
        if (i < 2) {
            QCOMPARE(v.acceptance.firstFailure(), AcceptanceRule::None); // a well-formed report
            QCOMPARE(v.record.OperateFlag, QStringLiteral("01"));
            QCOMPARE(v.record.NPEachFlag, QStringLiteral("80"));
            QCOMPARE(v.record.ResponseFlag, QStringLiteral("FF"));
            // One object, code 0141, with value 07.
            QCOMPARE(v.record.ObjStr, QStringLiteral("04410107")); // report type 7
        }
    }
    QCOMPARE(serials.first(), 0x8000);
    QCOMPARE(serials.at(0xFFF), 0x8FFF);
    // After 0x8FFF, the next serial goes back to 0x8000.
    QCOMPARE(serials.at(0x1000), 0x8000);
    for (int s : serials)
        QVERIFY(s >= 0x8000 && s <= 0x8FFF);

    const ClientView login = clientView(unit.loginReport(), m_catalogue);
    // The login report starts with 0141 too, but with value 06, and adds identity codes after it.
    QCOMPARE(login.objectHex(0), QStringLiteral("04410106"));
    QCOMPARE(login.rawCodes(), (QStringList{"0141", "0022", "0003", "0101", "0102"}));
}

void tst_simunit_engine::alarmReportRepeatsUntilAcknowledged()
{
    UnitEngine unit(1, QStringLiteral("AL1"), 0x0708, m_catalogue);
    QVERIFY(unit.alarmCodes().contains("0354"));
    QString error;
    // 0470 is not an alarm code, so nothing is sent and the error text is filled in.
    QVERIFY(unit.setAlarm("0470", true, 0, &error).isEmpty());
    QVERIFY(!error.isEmpty());

    const QByteArray report = unit.setAlarm("0354", true, 1000);
    const ClientView v = clientView(report, m_catalogue);
    QCOMPARE(v.acceptance.firstFailure(), AcceptanceRule::None);
    // 0141 = 01 comes first, then the alarm 0354 = 01.
    QCOMPARE(v.record.ObjStr, QStringLiteral("04410101" "04540301"));
    QVERIFY(unit.setAlarm("0354", true, 1000).isEmpty()); // no change, no report
    QCOMPARE(unit.displayValue("0354"), QStringLiteral("Alert"));

    QVERIFY(unit.dueAlarmRepeats(1500, 1000).isEmpty());
    // 1000 after the report, with interval 1000, the exact same bytes are due again. At 1500 and
    // 2500, nothing is.
    QCOMPARE(unit.dueAlarmRepeats(2000, 1000), QList<QByteArray>{report}); // same frame, same serial
    QVERIFY(unit.dueAlarmRepeats(2500, 1000).isEmpty());

    // The client's acknowledgement: the report's serial bytes, NP 00, command 01.
    QSignalSpy acked(&unit, &UnitEngine::reportAcknowledged);
    ClientComposer client;
    client.link.OperateSiteNumber = QStringLiteral("08070000");
    // In un-escaped hex, the 16 characters before the serial are the flag, two single-byte fields,
    // the 4-byte site and the equipment byte.
    const QString serialBytes = v.truly.mid(16, 4);
    QVERIFY(unit.handleFrame(client.wire("01", serialBytes)).isEmpty());
    QCOMPARE(acked.size(), 1);
    QCOMPARE(unit.unacknowledgedAlarms(), 0);
    QVERIFY(unit.dueAlarmRepeats(10000, 1000).isEmpty());

    // Clearing is reported too; without an acknowledgement it is repeated a few times.
    const QByteArray cleared = unit.setAlarm("0354", false, 20000);
    QCOMPARE(clientView(cleared, m_catalogue).record.ObjStr, QStringLiteral("04410101" "04540300"));
    int repeats = 0;
    // Nineteen polls a second apart, yet the unacknowledged clearing report is repeated only
    // kMaxAlarmRepeats times.
    for (qint64 t = 21000; t < 40000; t += 1000)
        repeats += int(unit.dueAlarmRepeats(t, 1000).size());
    QCOMPARE(repeats, UnitEngine::kMaxAlarmRepeats);
    // Once its repeats are used up, the clearing no longer counts as unacknowledged.
    QCOMPARE(unit.unacknowledgedAlarms(), 0);
}

void tst_simunit_engine::driftKeepsLevelsPlausible()
{
    UnitEngine unit(1, QStringLiteral("DR1"), 7, m_catalogue);
    // A fixed seed keeps the drift, and so the bounds checked below, the same on every run.
    unit.setRandomSeed(42);
    const QString att = unit.displayValue("0470");
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        unit.tick();
        const int outside = unit.displayValue("0542").toInt(); // LTE_A downlink outside signal
        // The drift of 0542 must stay within -100 to -65.
        QVERIFY2(outside >= -100 && outside <= -65, qPrintable(QString::number(outside)));
        const int output = unit.displayValue("0541").toInt();  // LTE_A uplink output power
        QVERIFY(output >= -10 && output <= 30);
        seen.insert(unit.displayValue("0542"));
    }
    // More than three distinct values show that readings actually move.
    QVERIFY(seen.size() > 3);
    QCOMPARE(unit.displayValue("0470"), att); // a setting does not wander

    // The operator may move a level anywhere; it then wanders around the new value.
    QVERIFY(unit.setReading("0542", "-50"));
    unit.tick();
    // One tick after being set to -50, the reading stays within 6 of it.
    QVERIFY(qAbs(unit.displayValue("0542").toInt() + 50) <= 6);
    QString error;
    QVERIFY(!unit.setReading("0542", "-200", &error)); // outside what a sint1 carries
    QVERIFY(!unit.setReading("9999", "1", &error));
}

// Frames with a valid CRC but arbitrary content: every answer is a well-formed reply
// to the same serial number, and nothing breaks.
void tst_simunit_engine::randomFramesNeverBreakTheUnit()
{
    // kAnySite is passed as the site, and every generated frame is sent to it with equipment FF.
    UnitEngine unit(19, QStringLiteral("FZ1"), UnitEngine::kAnySite, m_catalogue);
    // A fixed seed makes any failing frame reproducible.
    QRandomGenerator random(20240115);
    const QList<quint16> codes = [&] {
        QList<quint16> out;
        for (const QString &c : unit.parameterCodes())
            out << quint16(c.toUInt(nullptr, 16));
        return out;
    }();
    int answered = 0;
    for (int i = 0; i < 20000; ++i) {
        UnitWireFrame f;
        f.agreementType = quint8(random.bounded(4));
        f.siteNum = UnitEngine::kAnySite;
        f.equipmentNum = 0xFF;
        f.serialId = quint16(random.bounded(0x10000));
        // Seven times in eight the frame is marked as a request (0x80). Otherwise the flag is any
        // byte.
        f.npEachFlag = random.bounded(8) ? 0x80 : quint8(random.bounded(256));
        // Commands 1 to 4.
        f.operateFlag = quint8(1 + random.bounded(4));
        f.responseFlag = 0xFF;
        const int objects = int(random.bounded(6));
        for (int k = 0; k < objects; ++k) {
            // Mostly real codes with random values and lengths, now and then junk.
            const quint16 code = random.bounded(4) ? codes.at(int(random.bounded(codes.size())))
                                                   : quint16(random.bounded(0x10000));
            QByteArray value(int(random.bounded(8)), '\0');
            for (char &c : value)
                c = char(random.bounded(256));
            QByteArray o = UnitWireObject{code, value}.encode();
            // One object in twenty gets a random length byte that need not match its content.
            if (random.bounded(20) == 0)
                o[0] = char(random.bounded(256)); // a length that lies
            f.objects += o;
        }
        const QByteArray reply = unit.handle(f);
        // Silence is allowed, for example for frames not marked as requests. Only actual replies
        // are checked.
        if (reply.isEmpty())
            continue;
        ++answered;
        const auto r = UnitWireFrame::parse(reply);
        QVERIFY(r.has_value());
        QCOMPARE(r->serialId, f.serialId);
        QCOMPARE(r->npEachFlag, quint8(0x00));
        // The reply's objects must split cleanly by their own length bytes.
        QVERIFY(unitwire::splitObjects(r->objects).has_value());
        QCOMPARE(r->siteNum, unit.siteNumber()); // sets of 0101 move it; 12345678/FF still reaches it
    }
    // More than half of the 20000 frames must draw an answer.
    QVERIFY(answered > 10000);
}

// Runs the cases without a GUI application.
QTEST_GUILESS_MAIN(tst_simunit_engine)
#include "tst_simunit_engine.moc"
