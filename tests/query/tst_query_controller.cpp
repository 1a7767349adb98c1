// The query controller with the real main window and panels, its server link on a real
// loopback socket to a server the test plays: relayed replies, their log lines and
// acceptance failures, the reply cache, the piece-by-piece set, the busy guard, the
// type-20 band switch and the test-parameter box.
#include "../support/DeviceFrames.h"
#include "../support/QueryWindow.h"
#include "../support/ScriptedDialogs.h"
#include "protocol/querysplit.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// Plays the monitoring server: records every frame the client sends.
class FrameRecorder : public QObject
{
public:
    // Listens on loopback only; the port is picked by the system and read back with serverPort()
    // in init().
    QTcpServer server;
    // Raw bytes from every accepted socket, appended in arrival order; frames() parses it and
    // expect() cuts the probe back out of it.
    QByteArray received;

    FrameRecorder()
    {
        // Port 0 lets the system choose a free port, so parallel test runs do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can stand for several pending sockets, so the loop drains them
        // all.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
        });
    }
    // Splits the recorded bytes into frames that start at a '*' and end at the next one. Bytes
    // between a closing star and the next opening star are skipped. For "*01A*x*41B*" the result
    // is "*01A*" and "*41B*". A final unmatched '*', such as a frame still arriving, is left out.
    QStringList frames() const
    {
        QStringList out;
        // Latin-1 maps each byte to one character, so positions in the text match positions in the
        // bytes.
        const QString text = QString::fromLatin1(received);
        qsizetype pos = 0;
        for (;;) {
            const qsizetype open = text.indexOf(u'*', pos);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u'*', open + 1);
            if (close < 0)
                break;
            out.append(text.mid(open, close - open + 1));
            pos = close + 1;
        }
        return out;
    }
    // Sends a probe frame from the client; false when it cannot go out.
    std::function<bool()> sendProbe;
    // Exactly `count` frames came: a probe the client sends now arrives after all of
    // them (one connection keeps its order), and it is taken out again.
    bool expect(int count)
    {
        static const QByteArray probe = "*41probe*";
        // Without a probe sender, or when the send fails, the count is taken at once with no wait.
        if (sendProbe && sendProbe()) {
            // Gives up after 5 s, so a lost probe fails the check instead of hanging the test.
            if (!QTest::qWaitFor([&] { return received.contains(probe); }, 5000))
                return false;
            // Only the first occurrence is removed, leaving later counts and frames() free of the
            // probe.
            received.remove(received.indexOf(probe), probe.size());
        }
        const bool ok = frames().size() == count;
        // Prints what actually arrived so that a failing count can be diagnosed.
        if (!ok)
            qWarning() << "frames:" << frames();
        return ok;
    }
    void clear() { received.clear(); }
};

using LogLines = QList<QPair<QString, quint32>>;

// Each test gets a fresh window, recorder, dialog script and log from init(); cleanup() tears them
// down again.
class TestQueryController : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Records each dialog the code under test raises; tests read its shown list and lastText().
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<FrameRecorder> m_server;
    std::unique_ptr<QueryWindow> m_w;
    // Every line the controller logs, with its colour, in order.
    LogLines m_log;

    QueryController *q() const { return m_w->query; }
    TfrmMain *main() const { return m_w->main.get(); }
    // Can be null when panel 0 lacks the box; init() checks it.
    QLineEdit *edt0470() const { return m_w->control<QLineEdit>(0, "edt0470"); }

    // Points the global operated equipment at booster CODE1, "Dock Booster", of the given type,
    // then has the host show panel k for it with the given band.
    void selectBooster(const QString &type, int k, const QString &band = QString())
    {
        NetD &d = netD();
        d.OperateEquipmentCode = "CODE1";
        d.OperateEquipmentName = "Dock Booster";
        d.OperateEquipmentType = type;
        m_w->host->SelectPanelForType(k, band, true);
    }
    // A reply of the selected booster through the server's command 01.
    void relay(const QString &frame, const QString &code = "CODE1")
    {
        // Escapes the device frame, wraps it with the booster code as the server's relay payload,
        // and calls NetPackageShow directly without going through the socket.
        q()->NetPackageShow(frames::relayPayload(code, frames::escaped(frame)));
    }

private slots:
    // The catalogue is loaded once; a failure reports why.
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }

    void init()
    {
        // netD().reset() clears the catalogue too, so it is saved and put back, and the
        // once-loaded catalogue survives every test.
        const Catalogue catalogue = netD().catalogue;
        netD().reset();
        netD().catalogue = catalogue;
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_server = std::make_unique<FrameRecorder>();
        m_w = std::make_unique<QueryWindow>(m_dir.path());
        m_log.clear();
        // Captures log lines instead of writing them anywhere, so tests can compare them exactly.
        q()->setLogSink([this](const QString &text, quint32 colour) { m_log.append({text, colour}); });
        main()->serverLink()->connectToServer("127.0.0.1", m_server->server.serverPort());
        // Waits for both ends: the client reports connected, and the server holds an accepted
        // socket as its child.
        QTRY_VERIFY(main()->serverLink()->isConnected());
        QTRY_VERIFY(!m_server->server.findChildren<QTcpSocket *>().isEmpty());
        // The probe goes over the same link as the frames under test, so it arrives after them.
        m_server->sendProbe = [this] { return main()->serverLink()->send("*41probe*"); };
        // Type "01" on panel 1; every test starts with this panel and its attenuation box.
        selectBooster("01", 1);
        QVERIFY(edt0470());
    }
    void cleanup()
    {
        // Teardown runs in the reverse of the creation order in init().
        m_w.reset();
        m_server.reset();
        m_boxes.reset();
    }

    void relayedRepliesAreLoggedAndChecked_data()
    {
        QTest::addColumn<QString>("frame");
        // Error lines expected after the receive line, each logged in 0x0000FF.
        QTest::addColumn<QStringList>("logged");   // after the receive line
        QTest::addColumn<QString>("shown");        // edt0470 afterwards ("" = untouched)

        // The object is length 04, code 0470 as low byte then high byte ("70 04"), and value 1E,
        // so 0x1E = 30 shows as "30".
        const QString good = frames::deviceFrame("02", "00", "047004" "1E");
        QTest::newRow("query reply") << good << QStringList{} << "30";
        // Attenuation 126: a flag byte inside the frame, escaped on the way.
        QTest::newRow("escaped value") << frames::deviceFrame("02", "00", "047004" "7E") << QStringList{} << "126";
        QTest::newRow("set reply") << frames::deviceFrame("03", "00", "047004" "05") << QStringList{} << "5";
        // Swaps the two hex bytes that sit before the final two characters, the check code, and
        // leaves the rest intact.
        QString swapped = good;
        swapped.replace(swapped.size() - 6, 4, good.mid(good.size() - 4, 2) + good.mid(good.size() - 6, 2));
        QTest::newRow("crc bytes swapped") << swapped << QStringList{"  Check code error"} << "";
        QTest::newRow("np flag 80 on a reply") << frames::deviceFrame("02", "00", "0470041E", "80")
                                               << QStringList{"NP interact flag error(error code:0x80)"} << "";
        QTest::newRow("np flag 01") << frames::deviceFrame("02", "00", "0470041E", "01")
                                    << QStringList{"NP interact flag error(error code:0x01)"} << "";
        // Response 01 is logged as an error but the value is still shown; 02 and FF are logged and
        // the value is dropped.
        QTest::newRow("response 01 goes on")
            << frames::deviceFrame("02", "01", "0470041E")
            << QStringList{"Response error:" + netD().catalogue.GetResponseFlag("01")} << "30";
        QTest::newRow("response 02 ends") << frames::deviceFrame("02", "02", "0470041E")
                                          << QStringList{"Response error:" + netD().catalogue.GetResponseFlag("02")}
                                          << "";
        QTest::newRow("response FF on a reply") << frames::deviceFrame("02", "FF", "0470041E")
                                                << QStringList{"Response error:" + netD().catalogue.GetResponseFlag("FF")}
                                                << "";
        // The two report rows differ only in the serial, 0x0005 against 0x8005. The first is
        // refused with "Serial number error", while the second shows 30.
        QTest::newRow("report serial out of range") << frames::deviceFrame("01", "FF", "04410101" "0470041E", "80", 0x0005)
                                                    << QStringList{"Serial number error"} << "";
        QTest::newRow("report in range") << frames::deviceFrame("01", "FF", "04410101" "0470041E", "80", 0x8005)
                                         << QStringList{} << "30";
        // A command the controller does not handle is neither reported nor shown.
        QTest::newRow("other command") << frames::deviceFrame("05", "00", "0470041E") << QStringList{} << "";
        // Length 02 is below the minimum of 3. In the next row, length 0A claims 10 bytes where
        // only 4 exist. Both rows log only the receive line.
        QTest::newRow("object length below 3") << frames::deviceFrame("02", "00", "0270041E") << QStringList{} << "";
        QTest::newRow("truncated object") << frames::deviceFrame("02", "00", "0A70041E") << QStringList{} << "";
    }
    void relayedRepliesAreLoggedAndChecked()
    {
        QFETCH(QString, frame);
        QFETCH(QStringList, logged);
        QFETCH(QString, shown);

        relay(frame);
        // When escaping changed the frame, as in the 7E row, the log shows the wire form followed
        // by "(Truly <frame>)".
        const QString wire = frames::escaped(frame);
        QString sSendStr = wire;
        if (wire != frame)
            sSendStr += "(Truly " + frame + ")";
        const QString head = "Receive (Equipment:Dock Booster  EquipmentIP:10.0.0.7  EquipmentPort:6001";
        QVERIFY(!m_log.isEmpty());
        // On a check-code failure the error is appended to the single receive line, which has no
        // station or serial fields.
        if (logged.value(0).startsWith("  Check code error")) {
            QCOMPARE(m_log, (LogLines{{head + ")\r" + sSendStr + "  Check code error", 0xFFFFFFu}}));
        } else {
            // The serial is taken from the parsed frame, so the expected receive line matches
            // whatever serial deviceFrame wrote.
            const TOnePackRecord rec = ResolveOnePackRecord(frame, nullptr);
            LogLines expected{{head + "  StationNo.:0x1  EquipmentNo.:0  SerialId:" + QString::number(rec.SerialId)
                                   + ")\r" + sSendStr,
                               0xFFFFFFu}};
            for (const QString &line : logged)
                expected.append({line, 0x0000FFu});
            QCOMPARE(m_log, expected);
        }
        // An empty expectation means the box was never filled, since it starts empty.
        QCOMPARE(edt0470()->text(), shown);
    }

    void malformedPayloadsAreDroppedQuietly()
    {
        // Payloads of the shape code@ip&port^frame#name, each with a part missing or a frame that
        // is cut, non-hex or too short.
        for (const QString &payload : {QString(), QString("CODE1"), QString("CODE1@ip&port^7E#"),
                                       QString("CODE1@ip&port^ZZ7E01#name"), QString("CODE1@ip&port^7E7E7E7E#n"),
                                       QString("@&^7E#"), QString("CODE1@&^") + frames::deviceFrame("02", "00", "").left(30) + "#"}) {
            q()->NetPackageShow(payload);
        }
        QCOMPARE(edt0470()->text(), QString());
        QVERIFY(main()->lstHistoryQueryPack.isEmpty());
    }

    void repliesAreCachedPerBooster()
    {
        relay(frames::deviceFrame("02", "00", "0470041E"));
        relay(frames::deviceFrame("02", "00", "04710407"));
        relay(frames::deviceFrame("02", "00", "0470040C"), "CODE2");   // another booster: cached only
        relay(frames::deviceFrame("03", "00", "04700401"));             // set replies are shown, not cached
        // Each booster has one entry of "code#:" followed by its query replies' objects joined
        // together. CODE2 is cached without being shown, and the set reply shows "1" without being
        // cached.
        QCOMPARE(main()->lstHistoryQueryPack,
                 (QStringList{"CODE1#:0470041E04710407", "CODE2#:0470040C"}));
        QCOMPARE(edt0470()->text(), QString("1"));

        // A new query of the panel drops the booster's entry and clears the panel.
        m_w->panel(0)->btnQuery2->click();
        // The query drops only this booster's entry; CODE2's entry stays.
        QCOMPARE(main()->lstHistoryQueryPack, QStringList{"CODE2#:0470040C"});
        QCOMPARE(edt0470()->text(), QString());
        QVERIFY(!main()->RepeatQueryStr.isEmpty());
        QVERIFY(m_server->expect(1));
        // The query frame carries command 02 and the panel's query string that was stored in
        // RepeatQueryStr.
        QCOMPARE(m_server->frames().first(),
                 ServerFrames::deviceRequest("CODE1", "02", main()->RepeatQueryStr, "Dock Booster"));
    }

    void setGoesOutPieceByPiece()
    {
        // Three settable boxes, each object alone in a frame of 21 bytes.
        const QList<QLineEdit *> edits = settableEdits(m_w->host->pnParam1(0));
        // At least three settable boxes are needed for three one-object pieces.
        QVERIFY(edits.size() >= 3);
        for (int i = 0; i < 3; ++i)
            typeInto(edits.at(i), QString::number(10 + i));
        netD().MaxPackageLen = 21;
        // A long interval keeps the busy guard from lapsing while the test runs.
        main()->timIntervalClick->setInterval(60000);
        m_w->panel(0)->btnSet2->click();
        QVERIFY(main()->timIntervalClick->isActive());

        QVERIFY(m_server->expect(1));
        const QStringList first = m_server->frames();
        QVERIFY(first.at(0).startsWith("*01CODE1@03"));
        // AllRecord counts every piece; lstValue holds the two that still wait after the first
        // went out.
        const TSendDataInfo &info = netD().lstSendData["CODE1"];
        QCOMPARE(info.AllRecord, 3);
        QCOMPARE(info.lstValue.size(), 2);

        // Each reply lets the next piece go; the third ends the set with a fresh query.
        relay(frames::deviceFrame("03", "00", "0470040A"));
        QVERIFY(m_server->expect(2));
        QCOMPARE(netD().lstSendData["CODE1"].RecRecord, 1);
        relay(frames::deviceFrame("03", "00", "0470040A"));
        QVERIFY(m_server->expect(3));
        QVERIFY(main()->timIntervalClick->isActive());
        // One object per piece: the three typed values, none lost or split.
        QStringList sent, typed;
        for (const QString &f : m_server->frames()) {
            QVERIFY(f.startsWith("*01CODE1@03") && f.endsWith("#Dock Booster*"));
            // 11 characters of "*01CODE1@03", plus one 8-character object, plus 14 characters of
            // "#Dock Booster*".
            QCOMPARE(f.size(), 11 + 8 + 14);
            sent.append(f.mid(11, 8));
        }
        // Builds each expected object as length 04, the code's low byte then high byte, and the
        // value in two upper-case hex digits. For edt0470 with 10 typed, this gives "0470040A".
        for (int i = 0; i < 3; ++i) {
            const QString code = edits.at(i)->objectName().mid(3);
            typed.append("04" + code.mid(2, 2) + code.left(2) + QString::number(10 + i, 16).rightJustified(2, '0').toUpper());
        }
        // Both lists are sorted, so only the contents of the pieces are compared, not their order.
        sent.sort();
        typed.sort();
        QCOMPARE(sent, typed);

        // The follow-up query must fit one frame, and a cleared RepeatQueryStr shows that the last
        // reply stored a fresh one.
        netD().MaxPackageLen = 500;
        main()->RepeatQueryStr.clear();
        relay(frames::deviceFrame("03", "00", "0470040A"));
        QVERIFY(!main()->RepeatQueryStr.isEmpty());
        QVERIFY(m_server->expect(4));
        QCOMPARE(m_server->frames().last(),
                 ServerFrames::deviceRequest("CODE1", "02", main()->RepeatQueryStr, "Dock Booster"));
        QVERIFY(main()->timIntervalClick->isActive()); // the refresh guards again

        // Query replies with nothing left to send change nothing.
        relay(frames::deviceFrame("02", "00", "0470040A"));
        // A query reply with nothing left to send adds no frame.
        QVERIFY(m_server->expect(4));
    }

    void busyGuardIgnoresPanelRequests()
    {
        main()->timIntervalClick->setInterval(60000);
        // The guard is started by hand, as if a request were already in progress.
        main()->timIntervalClick->start();
        m_w->panel(0)->btnQuery2->click();
        // Called directly, the way the line state calls it.
        q()->CheckOperateEquipment(0);   // as the line state asks
        typeInto(edt0470(), "7");
        m_w->panel(0)->btnSet2->click();
        QVERIFY(m_server->expect(0));
        // Requests under the guard are dropped silently: no frame and no dialog.
        QVERIFY(m_boxes->shown.isEmpty());

        // Its tick only ends the guard.
        main()->timIntervalClick->start(20);
        QTRY_VERIFY(!main()->timIntervalClick->isActive());
        QVERIFY(m_server->expect(0));
        m_w->panel(0)->btnSet2->click();
        QVERIFY(m_server->expect(1));
        // The typed 7 goes out as object "04700407".
        QCOMPARE(m_server->frames().first(), QString("*01CODE1@03" "04700407" "#Dock Booster*"));
    }

    void setRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // 40 is outside the hinted range of 0 to 31.
        QTest::newRow("range hint") << "40" << int(Dialogs::Kind::Information)
                                    << "Attenuation must be between 0 and 31 dB.";
        // Only the error kind is fixed here; the text just has to be non-empty.
        QTest::newRow("not a number") << "abc" << int(Dialogs::Kind::Error) << "";
        QTest::newRow("nothing changed") << "" << int(Dialogs::Kind::Information) << "Please input set parameters.";
    }
    void setRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (!typed.isEmpty())
            typeInto(edt0470(), typed);
        // A stale hint is set so the test can see that each refusal clears it.
        main()->lblParameterHint->setText("old hint");
        m_w->panel(0)->btnSet2->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(int(m_boxes->shown.first().kind), kind);
        if (!message.isEmpty())
            QCOMPARE(m_boxes->lastText(), message);
        else
            QVERIFY(!m_boxes->lastText().isEmpty());
        QVERIFY(main()->lblParameterHint->text().isEmpty());
        QVERIFY(!main()->timIntervalClick->isActive());
        QVERIFY(m_server->expect(0));
        QVERIFY(netD().lstSendData.isEmpty());
    }

    void typeTwentySwitchesPanelsByBandMode()
    {
        QSignalSpy switched(q(), &QueryController::bandSelectorChanged);
        // Type "14" on panel index 20 with band "01" shows panel 15 and hides panel 19.
        selectBooster("14", 20, "01");
        QWidget *broadband = m_w->host->pnParam1(15), *selective = m_w->host->pnParam1(19);
        QVERIFY(!broadband->isHidden() && selective->isHidden());

        // Band mode 00 while the broadband panel shows: the frequency-selective one takes over.
        relay(frames::deviceFrame("02", "00", "041F0300" "0470041E"));
        QVERIFY(broadband->isHidden() && !selective->isHidden());
        QCOMPARE(switched.size(), 1);
        // The signal carries the booster code and the new mode.
        QCOMPARE(switched.first(), (QVariantList{"CODE1", "00"}));
        // The same mode again changes nothing.
        relay(frames::deviceFrame("02", "00", "041F0300"));
        QCOMPARE(switched.size(), 1);
        relay(frames::deviceFrame("02", "00", "041F0301"));
        QVERIFY(!broadband->isHidden() && selective->isHidden());
        QCOMPARE(switched.size(), 2);
        QCOMPARE(switched.last().at(1).toString(), QString("01"));

        // In local mode the panels switch all the same; there is no tree to tell.
        netD().RemoteMode = false;
        // Local mode goes around the relay: the objects are parsed and handed to OnRecQueryPack
        // directly.
        TCommPackList items = ResolveCommPack("041F0300", "14", netD().catalogue);
        QCOMPARE(items.size(), 1);
        main()->OnRecQueryPack("CODE1", items);
        QVERIFY(broadband->isHidden() && !selective->isHidden());
        // The panels swap, but no bandSelectorChanged is emitted in local mode.
        QCOMPARE(switched.size(), 2);
    }

    void itemsGoToWhoeverWaits()
    {
        // Two items: 0470 with 0x1E = 30 and 0471 with 0x05 = 5.
        const TCommPackList items = ResolveCommPack("0470041E" "04710405", "01", netD().catalogue);
        QCOMPARE(items.size(), 2);
        QStringList rssi, property;
        q()->setRssiPositionReceiver([&](const QString &c, const QString &v) { rssi << c + "=" + v; });
        q()->setEquipmentPropertyReceiver([&](const QString &c, const QString &v) { property << c + "=" + v; });

        main()->CheckRssiPosition = true;
        // With both flags set, only the RSSI receiver gets the items.
        main()->CheckEquipmentProperty = true;   // the antenna tool comes first
        main()->OnRecQueryPack("CODE1", items);
        QCOMPARE(rssi, (QStringList{"0470=30", "0471=5"}));
        QVERIFY(property.isEmpty());
        main()->CheckRssiPosition = false;
        main()->OnRecQueryPack("CODE1", items);
        QCOMPARE(property, (QStringList{"0470=30", "0471=5"}));
        // Items taken by a receiver never reach the panel.
        QCOMPARE(edt0470()->text(), QString());

        main()->CheckEquipmentProperty = false;
        q()->miTestParameter2Click();
        main()->edtParameterCode->setText("0471");
        main()->OnRecQueryPack("CODE1", items);
        // The test box shows only the value of the typed code, followed by two spaces.
        QCOMPARE(main()->lblQueryValue->text(), QString("5  "));
        QCOMPARE(edt0470()->text(), QString());

        q()->SpeedButton1Click();
        // SpeedButton1Click leaves the test box and shows the parameter panels again.
        QVERIFY(main()->pnParam2->isHidden() && !main()->pnParam1->isHidden());
        main()->OnRecQueryPack("CODE1", items);
        QCOMPARE(edt0470()->text(), QString("30"));
        // A reply for another booster is not shown.
        q()->AddToRecQueryPack("02^CODE2#04700409");
        QCOMPARE(edt0470()->text(), QString("30"));
    }

    void testBoxChoices_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("settable");
        // True when the combo box is not editable and offers only the listed items.
        QTest::addColumn<bool>("pickOnly");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("port") << "0131" << true << false << QStringList{};
        QTest::newRow("rf type") << "031F" << true << true << QStringList{"ClassA", "ClassB"};
        QTest::newRow("band on/off") << "0410" << true << true << QStringList{"OFF", "ON"};
        QTest::newRow("read-only") << "0022" << false << false << QStringList{};
        QTest::newRow("unknown") << "9999" << false << false << QStringList{};
    }
    void testBoxChoices()
    {
        QFETCH(QString, code);
        QFETCH(bool, settable);
        QFETCH(bool, pickOnly);
        QFETCH(QStringList, choices);
        main()->lblQueryValue->setText("old");
        // A three-character partial code leaves the label as it was; only a full code resets the
        // label, the combo box and the button.
        main()->edtParameterCode->setText(code.left(3));
        QCOMPARE(main()->lblQueryValue->text(), QString("old"));
        main()->edtParameterCode->setText(code);
        QVERIFY(main()->lblQueryValue->text().isEmpty());
        QCOMPARE(main()->cboSetValue->isEnabled(), settable);
        QCOMPARE(main()->btnSetParam->isEnabled(), settable);
        QCOMPARE(main()->cboSetValue->isEditable(), !pickOnly);
        QStringList items;
        for (int i = 0; i < main()->cboSetValue->count(); ++i)
            items << main()->cboSetValue->itemText(i);
        QCOMPARE(items, choices);
    }

    void testBoxRequests()
    {
        // Query: one zero-valued object of the catalogue's length.
        main()->menuItem("miTestParameter")->trigger();
        QVERIFY(!main()->pnParam2->isHidden() && main()->pnParam1->isHidden());
        main()->edtParameterCode->setText("0131");
        main()->btnQueryParam->click();
        QVERIFY(m_server->expect(1));
        // Code 0131 goes out as length 05, "31 01", and two zero value bytes, because its
        // catalogue value is two bytes.
        QCOMPARE(m_server->frames().last(), QString("*01CODE1@02" "0531010000" "#Dock Booster*"));
        // Pressing Return in the code box queries like the button does.
        QTest::keyClick(main()->edtParameterCode, Qt::Key_Return);
        QVERIFY(m_server->expect(2));

        // The reply shows in the box's label.
        relay(frames::deviceFrame("02", "00", "0531014E14"));
        // The value bytes "4E 14" are read low byte first: 0x144E = 5198.
        QCOMPARE(main()->lblQueryValue->text(), QString("5198  "));

        // Set: the value encoded by the parameter's type.
        main()->cboSetValue->setEditText("5221");
        main()->btnSetParam->click();
        QVERIFY(m_server->expect(3));
        // 5221 = 0x1465 goes out low byte first, as "65 14".
        QCOMPARE(m_server->frames().last(), QString("*01CODE1@03" "0531016514" "#Dock Booster*"));
        QVERIFY(m_boxes->shown.isEmpty());

        // Refusals: nothing goes out.
        main()->cboSetValue->setEditText("port");
        main()->btnSetParam->click();
        QCOMPARE(m_boxes->shown.last().kind, Dialogs::Kind::Error);
        main()->cboSetValue->setEditText(QString());
        main()->btnSetParam->click();
        QCOMPARE(m_boxes->lastText(), QString("Please input set parameter."));
        main()->edtParameterCode->setText("9999");
        main()->btnQueryParam->click();
        QCOMPARE(m_boxes->lastText(), QString("Invalid parameter code."));
        // An unknown code disables Set.
        QVERIFY(!main()->btnSetParam->isEnabled());
        main()->cboSetValue->setEditText("1");
        // Calling the slot directly bypasses the disabled button and still refuses the request.
        q()->btnSetParamClick();
        QCOMPARE(m_boxes->lastText(), QString("Invalid parameter code."));
        main()->edtParameterCode->clear();
        main()->btnQueryParam->click();
        QCOMPARE(m_boxes->lastText(), QString("Please input parameter code."));
        q()->btnSetParamClick();
        QCOMPARE(m_boxes->lastText(), QString("Please input parameter code."));
        // Six refusals give six dialogs, and the frame count is still three.
        QCOMPARE(m_boxes->shown.size(), 6);
        QVERIFY(m_server->expect(3));
    }

    void repeatTaskResendsTheLastQuery()
    {
        q()->OnExecuteQuery();
        // With an empty RepeatQueryStr the repeat task sends nothing.
        QVERIFY(m_server->expect(0));
        main()->RepeatQueryStr = "0470040004710400";
        q()->OnExecuteQuery();
        QVERIFY(m_server->expect(1));
        QCOMPARE(m_server->frames().first(), QString("*01CODE1@02" "0470040004710400" "#Dock Booster*"));
    }

    void localIdentificationShowsThePanel()
    {
        netD().RemoteMode = false;
        // Type "03" shows panel index 2 and writes the type name and ID code into the address
        // label.
        main()->OnComEquipmentWin("03", "LOCAL42");
        QCOMPARE(main()->lblEquipmenAddress->text(),
                 "   Type: " + netD().catalogue.EquipmentTypeToName(3) + "   Orvane ID Code: LOCAL42");
        QCOMPARE(m_w->host->visibleIndex(), 2);
        QVERIFY(m_w->panel(2)->btnQuery2->isEnabled() && m_w->panel(2)->btnSet2->isEnabled());
        // A hang-up ("00") leaves no panel.
        main()->OnComEquipmentWin("00", QString());
        QCOMPARE(m_w->host->visibleIndex(), -1);
        // An unknown type such as "7F" also leaves no panel shown.
        main()->OnComEquipmentWin("7F", "X");
        QCOMPARE(m_w->host->visibleIndex(), -1);
    }
};

QTEST_MAIN(TestQueryController)
#include "tst_query_controller.moc"
