// Device traffic through the server: command 01 relayed to hosted units and to a unit
// connected by TCP, unit reports, line-state pushes as units come and go, and the
// history commands 17 and 18 served from readings the server polled.

#include "simserver_fixture.h"

#include "protocol/framereassembler.h"
#include "UnitFrame.h"

#include "protocol/catalogue.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"
#include "protocol/resolve.h"
#include "protocol/serverframes.h"

#include <QtTest>

namespace {

// One relayed device reply taken apart: the five text fields of an 01 payload, the frame resolved
// into a record, and whether its CRC matched. It stays default-constructed, with empty fields and
// crcOk false, when the payload lacks a separator.
struct Relayed
{
    QString code, ip, port, frame, name;
    TOnePackRecord record;
    bool crcOk = false;
};

// "code@ip&port^frame#name", split at the first of each as the client does.
Relayed splitRelay(const QString &payload)
{
    Relayed r;
    const qsizetype at = payload.indexOf(QLatin1Char('@'));
    const qsizetype amp = payload.indexOf(QLatin1Char('&'), at);
    const qsizetype caret = payload.indexOf(QLatin1Char('^'), amp);
    const qsizetype hash = payload.indexOf(QLatin1Char('#'), caret);
    // If any separator is missing, the empty record is returned, so a test then fails on its field
    // compare rather than on a bad slice.
    if (at < 0 || amp < 0 || caret < 0 || hash < 0)
        return r;
    r.code = payload.left(at);
    r.ip = payload.mid(at + 1, amp - at - 1);
    r.port = payload.mid(amp + 1, caret - amp - 1);
    r.frame = payload.mid(caret + 1, hash - caret - 1);
    // Only the name is trimmed, which drops a trailing line end; the other fields are kept exactly
    // as sent.
    r.name = payload.mid(hash + 1).trimmed();
    // The CRC check and record resolution both work on the text after ReceiveTransFormat. The raw
    // frame field stays in r.frame so it can be compared with the bytes a unit wrote.
    const QString truly = ReceiveTransFormat(r.frame);
    r.crcOk = FrameCrcMatches(truly);
    r.record = ResolveOnePackRecord(truly, nullptr);
    return r;
}

// Builds the hex of an ID-code object: the code's Latin-1 bytes padded with zero bytes to 24,
// hex-encoded after a fixed prefix. An empty code gives 24 zero bytes, that is 48 '0' characters,
// which is how the tests ask for a unit's ID code. A unit's reply carries its own code in the same
// layout. Codes must be at most 24 characters.
QString idObject(const QString &code)
{
    QByteArray v = code.toLatin1();
    v.append(QByteArray(24 - v.size(), '\0'));
    return QStringLiteral("1B2200") + BytesToHex(v);
}

// Formats a time the way the client sends history ranges: month first, 24-hour clock. The history
// test parses the server's timestamps back with the same pattern.
QString clientTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

// A unit on the far side of a real TCP connection, answering like the zero unit and
// keeping every frame the server sent it.
class TcpTestUnit
{
public:
    // The site bytes and equipment number given to the backend are the ones sendReport stamps on
    // reports, so replies and reports share one unit identity. The server's identity query is
    // later checked against these bytes.
    TcpTestUnit(const QString &code, quint8 type) : m_backend(code, type, QByteArray::fromHex("44332211"), 0x00) {}

    // Call once, before sendReport, since the readyRead handler is attached here.
    bool connectTo(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            // Bytes go through the reassembler because TCP may split or join frames. Each complete
            // frame is kept in received before any reply is considered.
            m_cutter.append(m_socket.readAll());
            while (auto f = m_cutter.next()) {
                received.append(*f);
                const auto parsed = UnitFrame::parseWire(*f);
                // Only frames with NPEachFlag 0x80 are answered, so the server's acknowledgements
                // (flag 0x00) are recorded but never replied to. Clearing answer silences the unit
                // while it still records what it is sent.
                if (answer && parsed && parsed->NPEachFlag == 0x80)
                    m_socket.write(m_backend.handleFrame(*f));
            }
        });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Blocks for up to 5 s; false means the connection was not established.
        return m_socket.waitForConnected(5000);
    }
    // Sends an unsolicited report from the fixed site identity with NPEachFlag 0x80 and
    // OperateFlag 0x01. The caller chooses the serial; the tests use 0x8000 upward.
    void sendReport(quint16 serial, const QByteArray &objects)
    {
        UnitFrame f;
        f.SiteNum = QByteArray::fromHex("44332211");
        f.EquipmentNum = 0x00;
        f.SerialId = serial;
        f.NPEachFlag = 0x80;
        f.OperateFlag = 0x01;
        f.ResponseFlag = 0xFF;
        f.ObjStr = objects;
        // Kept so a test can compare the frame the server relays to a client with the exact bytes
        // the unit wrote.
        lastReport = f.wire();
        m_socket.write(lastReport);
    }
    // The first received frame matching the predicate, waiting for it.
    std::optional<UnitFrame> waitFor(const std::function<bool(const UnitFrame &)> &pred)
    {
        std::optional<UnitFrame> found;
        (void)QTest::qWaitFor([&] {
            // The whole list is rescanned on every poll, so the earliest matching frame wins,
            // including frames that arrived before the call. An empty optional means nothing
            // matched within 5 s.
            for (const QByteArray &w : std::as_const(received)) {
                const auto f = UnitFrame::parseWire(w);
                if (f && pred(*f)) {
                    found = f;
                    return true;
                }
            }
            return false;
        }, 5000);
        return found;
    }
    // The unit's end of the TCP link, which the server reports as the unit's port in relayed
    // replies.
    quint16 localPort() const { return m_socket.localPort(); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void disconnect() { m_socket.disconnectFromHost(); }

    // Every complete frame the server sent, in arrival order, whether answered or not.
    QList<QByteArray> received;
    QByteArray lastReport;
    // Read for each incoming frame, so it can be switched mid-test to make the unit stop
    // answering.
    bool answer = true;

private:
    QTcpSocket m_socket;
    DeviceFrameReassembler m_cutter;
    ZeroUnitBackend m_backend;
};

} // namespace

// Each test starts its own fixture and server, so sessions, readings and pending requests never
// carry over between tests or data rows.
class TestSimServerDevice : public QObject
{
    Q_OBJECT

private slots:
    void relayThroughHostedUnit()
    {
        SimServerFixture fx;
        QVERIFY(fx.start());
        SimClient c;
        QVERIFY(c.connectTo(fx.port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));

        // Query the type and ID code objects.
        const QString query = QStringLiteral("04030000") + idObject(QString());
        // A 02 request relayed to the hosted unit ORV1000004. The reply reaches the client as an
        // 01 payload carrying the unit's address and port plus the name the client gave.
        c.send(ServerFrames::deviceRequest(QStringLiteral("ORV1000004"), QStringLiteral("02"), query, QStringLiteral("Garage")));
        const Relayed r = splitRelay(c.payload(QStringLiteral("01")));
        QCOMPARE(r.code, QStringLiteral("ORV1000004"));
        QCOMPARE(r.ip, QStringLiteral("127.0.0.1"));
        QVERIFY(r.port.toInt() > 0);
        QCOMPARE(r.name, QStringLiteral("Garage"));
        QVERIFY(r.crcOk);
        QCOMPARE(r.record.NPEachFlag, QStringLiteral("00"));
        QCOMPARE(r.record.OperateFlag, QStringLiteral("02"));
        QCOMPARE(r.record.ResponseFlag, QStringLiteral("00"));
        // The reply repeats the query's objects with the unit's values filled in; the empty ID
        // object comes back holding "ORV1000004".
        QCOMPARE(r.record.ObjStr, QStringLiteral("04030010") + idObject(QStringLiteral("ORV1000004")));
        // The server's own serial numbers, below the units' report range.
        QVERIFY(r.record.SerialId >= 1 && r.record.SerialId <= 0x5FFF);

        // A set reaches the unit and later queries see it.
        c.send(ServerFrames::deviceRequest(QStringLiteral("ORV1000004"), QStringLiteral("03"), QStringLiteral("0470040A"),
                                           QStringLiteral("Garage")));
        const Relayed set = splitRelay(c.payload(QStringLiteral("01")));
        QCOMPARE(set.record.OperateFlag, QStringLiteral("03"));
        QCOMPARE(set.record.ObjStr, QStringLiteral("0470040A"));
        // Each relayed request gets a fresh serial.
        QVERIFY(set.record.SerialId != r.record.SerialId);
        // Checks that the hosted unit itself now holds 0x0A under 0x0470, not only that the reply
        // echoed it.
        QCOMPARE(fx.units.value(QStringLiteral("ORV1000004"))->value(0x0470), QByteArray("\x0A"));
        c.send(ServerFrames::deviceRequest(QStringLiteral("ORV1000004"), QStringLiteral("02"), QStringLiteral("04700400"),
                                           QStringLiteral("Garage")));
        // Querying with a zero value returns the stored 0x0A, so the set persisted in the unit.
        QCOMPARE(splitRelay(c.payload(QStringLiteral("01"))).record.ObjStr, QStringLiteral("0470040A"));
    }

    // Each row gives the user who logs in, the raw frame sent and the expected start of the 21
    // notice. Notices are matched by prefix, so two rows give only their leading words.
    void relayRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("notice");
        // ORV4000002 is dave's own booster and is listed off line in clocks, so this row is
        // refused for its line state, not for ownership.
        QTest::newRow("off line") << "dave"
                                  << ServerFrames::deviceRequest(QStringLiteral("ORV4000002"), QStringLiteral("02"),
                                                                 QStringLiteral("04030000"), QStringLiteral("Offline Shed"))
                                  << "Booster Offline Shed is off line.";
        QTest::newRow("another user's booster")
            << "alice"
            << ServerFrames::deviceRequest(QStringLiteral("ORV2000001"), QStringLiteral("02"), QStringLiteral("04030000"),
                                           QStringLiteral("Shop 12"))
            << "Refused: device request for booster Shop 12";
        // From here the frames are written by hand rather than with deviceRequest, so that
        // malformed ones can be sent.
        QTest::newRow("unknown booster") << "alice" << "*01NOPE@0204030000#x*" << "Refused: device request for booster x";
        QTest::newRow("odd hex") << "alice" << "*01ORV1000004@020403000#Garage*"
                                 << "Refused: a malformed device request for booster Garage";
        QTest::newRow("not hex") << "alice" << "*01ORV1000004@02040300ZZ#Garage*"
                                 << "Refused: a malformed device request for booster Garage";
        QTest::newRow("operation") << "alice" << "*01ORV1000004@0104030000#Garage*"
                                   << "Refused: a malformed device request for booster Garage";
        QTest::newRow("no objects") << "alice" << "*01ORV1000004@02#Garage*"
                                    << "Refused: a malformed device request";
        QTest::newRow("object length 0") << "alice" << "*01ORV1000004@0200030000#Garage*"
                                         << "Refused: a malformed device request for booster Garage";
        QTest::newRow("no name separator") << "alice" << "*01ORV1000004@0204030000*" << "Refused: a malformed device request";
        // The body is 600 zeros whose first two characters become "FF", repeated four times: 2400
        // hex characters, or 1200 bytes.
        QTest::newRow("oversized") << "alice"
                                   << QStringLiteral("*01ORV1000004@02%1#Garage*").arg(QString(600, QLatin1Char('0')).replace(0, 2, QStringLiteral("FF")).repeated(4))
                                   << "Refused: an oversized device request for booster Garage";
    }
    void relayRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, frame);
        QFETCH(QString, notice);
        SimServerFixture fx;
        QVERIFY(fx.start());
        SimClient c;
        QVERIFY(c.connectTo(fx.port()));
        // Passwords follow the pattern user name plus "1234", as in the other tests.
        QVERIFY(c.login(user, user + QStringLiteral("1234")));
        // The hosted unit's frame count before sending; comparing it at the end shows the refused
        // request never reached the unit.
        const int before = fx.units.value(QStringLiteral("ORV1000004"))->framesHandled();
        c.send(frame);
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(notice));
        QVERIFY(c.sync());
        // No relay reply may arrive. This is checked only after sync succeeds, alongside the
        // unchanged frame count.
        QVERIFY(!c.has(QStringLiteral("01")));
        QCOMPARE(fx.units.value(QStringLiteral("ORV1000004"))->framesHandled(), before);
    }

    void unitOverTcp()
    {
        SimServerFixture fx;
        ServerSimOptions options;
        // Bounds how long the server waits for a TCP unit to answer. The silent-unit steps below
        // wait this long for each "did not answer" notice.
        options.requestTimeoutMs = 2000;
        QVERIFY(fx.start(options));
        SimClient bob;
        QVERIFY(bob.connectTo(fx.port()));
        QVERIFY(bob.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
        // Before the unit connects, bob's list shows ORV2000099 with state 00, the same state
        // pushed again after the disconnect.
        QVERIFY(bob.ask(ServerFrames::listShown(QStringLiteral("bob")), QStringLiteral("12"))
                    .contains(QLatin1String("ORV2000099@05&00,")));
        SimClient alice;
        QVERIFY(alice.connectTo(fx.port()));
        QVERIFY(alice.login(QStringLiteral("alice"), QStringLiteral("alice1234")));

        // The unit announces itself with a login report; the server acknowledges it
        // and asks who it is, at the address the report came from.
        TcpTestUnit unit(QStringLiteral("ORV2000099"), 0x85); // top bit of the type is not part of it
        QVERIFY(unit.connectTo(fx.port()));
        unit.sendReport(0x8000, QByteArray::fromHex("04410106"));
        // The acknowledgement echoes the report's serial, with flags 0x00 and no objects. It is
        // told apart from the server's query by OperateFlag 0x01 against 0x02.
        const auto ack = unit.waitFor([](const UnitFrame &f) { return f.OperateFlag == 0x01; });
        QVERIFY(ack);
        QCOMPARE(ack->SerialId, quint16(0x8000));
        QCOMPARE(ack->NPEachFlag, quint8(0x00));
        QCOMPARE(ack->ResponseFlag, quint8(0x00));
        QVERIFY(ack->ObjStr.isEmpty());
        const auto ident = unit.waitFor([](const UnitFrame &f) { return f.OperateFlag == 0x02; });
        QVERIFY(ident);
        // The identity query goes to the site and equipment numbers the report carried, flagged
        // 0x80 so the test unit answers it.
        QCOMPARE(ident->SiteNum, QByteArray::fromHex("44332211"));
        QCOMPARE(ident->EquipmentNum, quint8(0x00));
        QCOMPARE(ident->NPEachFlag, quint8(0x80));
        QCOMPARE(ident->ResponseFlag, quint8(0xFF));

        // On line: the owner hears of it at once, nobody else does.
        QCOMPARE(bob.payload(QStringLiteral("12")), QStringLiteral("ORV2000099@05&01,#500"));
        // The stored type is "05" although the unit was built with 0x85. The relayed reply below
        // still carries 0x85, as the unit sent it.
        QCOMPARE(fx.server->store().boosterByCode(QStringLiteral("ORV2000099"))->type, QStringLiteral("05"));

        // Device traffic through the TCP unit.
        bob.send(ServerFrames::deviceRequest(QStringLiteral("ORV2000099"), QStringLiteral("02"), QStringLiteral("04030000"),
                                             QStringLiteral("Field Unit")));
        const Relayed r = splitRelay(bob.payload(QStringLiteral("01")));
        QCOMPARE(r.ip, QStringLiteral("127.0.0.1"));
        // The port is the unit's end of the TCP link, so the reply is addressed by the connection
        // the unit came in on.
        QCOMPARE(r.port, QString::number(unit.localPort()));
        QCOMPARE(r.record.ObjStr, QStringLiteral("04030085"));
        QVERIFY(r.crcOk);

        // A heartbeat is acknowledged and kept by the server. An alarm report is
        // acknowledged, passed on to the owner as sent, and kept for the alert history.
        unit.sendReport(0x8001, QByteArray::fromHex("04410107"));
        unit.sendReport(0x8002, QByteArray::fromHex("0441010104540301"));
        QVERIFY(unit.waitFor([](const UnitFrame &f) { return f.OperateFlag == 0x01 && f.SerialId == 0x8001; }));
        QVERIFY(unit.waitFor([](const UnitFrame &f) { return f.OperateFlag == 0x01 && f.SerialId == 0x8002; }));
        // The next 01 payload to bob is the alarm report, relayed byte for byte as the unit wrote
        // it.
        const Relayed report = splitRelay(bob.payload(QStringLiteral("01")));
        QCOMPARE(report.frame, BytesToHex(unit.lastReport));
        QCOMPARE(report.record.OperateFlag, QStringLiteral("01"));
        QCOMPARE(report.name, QStringLiteral("Field Unit"));
        // A window of one minute either side of now, holding at most 100 readings.
        const auto stored = fx.server->store().readings(QStringLiteral("ORV2000099"), QDateTime::currentDateTime().addSecs(-60),
                                                        QDateTime::currentDateTime().addSecs(60), 100);
        // The stored body is the report's objects after the first one: "0441010104540301" is kept
        // as "04540301".
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const ServerStore::Reading &x) {
            return x.kind == ServerStore::AlarmReport && x.body == QLatin1String("04540301");
        }));

        // A unit that stops answering: the client is told, nothing hangs.
        unit.answer = false;
        bob.send(ServerFrames::deviceRequest(QStringLiteral("ORV2000099"), QStringLiteral("02"), QStringLiteral("04030000"),
                                             QStringLiteral("Field Unit")));
        // This notice comes only after the 2 s request timeout, because the unit records the query
        // but never replies.
        QCOMPARE(bob.payload(QStringLiteral("21")), QStringLiteral("Booster Field Unit did not answer."));
        // Requests pile up only so far per session.
        for (int i = 0; i < 65; ++i)
            bob.send(ServerFrames::deviceRequest(QStringLiteral("ORV2000099"), QStringLiteral("02"), QStringLiteral("04030000"),
                                                 QStringLiteral("Field Unit")));
        // Of the 65 requests sent to the silent unit, 64 are left waiting and the 65th is refused
        // at once, so its notice arrives before the timeouts.
        QCOMPARE(bob.payload(QStringLiteral("21")),
                 QStringLiteral("Refused: a device request for booster Field Unit: too many requests still waiting"));
        // Each of the 64 accepted requests then times out with its own notice.
        for (int i = 0; i < 64; ++i)
            QCOMPARE(bob.payload(QStringLiteral("21")), QStringLiteral("Booster Field Unit did not answer."));

        // Gone: off line for the owner.
        unit.disconnect();
        // Closing the socket is enough for the server to mark the unit off line and push state 00
        // to the owner.
        QCOMPARE(bob.payload(QStringLiteral("12")), QStringLiteral("ORV2000099@05&00,#500"));
        QVERIFY(!fx.server->units().isOnline(QStringLiteral("ORV2000099")));
        // alice hears neither the line change nor the relayed traffic; this is checked after sync.
        QVERIFY(alice.sync());
        QVERIFY(!alice.has(QStringLiteral("12")));
        QVERIFY(!alice.has(QStringLiteral("01")));
    }

    // Two ways a TCP unit can fail to identify itself: its backend is built with an empty code, or
    // it does not reply at all.
    void unitThatNeverIdentifies_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("answers without an ID code") << true;
        QTest::newRow("never answers") << false;
    }
    void unitThatNeverIdentifies()
    {
        QFETCH(bool, answers);
        SimServerFixture fx;
        ServerSimOptions options;
        // A 200 ms timeout keeps the retries in the silent row short.
        options.requestTimeoutMs = 200;
        QVERIFY(fx.start(options));
        // With an empty code, the backend's answer carries no ID code.
        TcpTestUnit unit(QString(), 0x01);
        unit.answer = answers;
        QVERIFY(unit.connectTo(fx.port()));
        unit.sendReport(0x8000, QByteArray::fromHex("04410107"));
        // The server gives up on it and closes the link; the others carry on.
        QTRY_VERIFY_WITH_TIMEOUT(!unit.isConnected(), 5000);
        // Counts the identity queries (OperateFlag 0x02) the server sent before giving up: one
        // when an answer came back without an ID code, three when nothing came back.
        const int asked = std::count_if(unit.received.cbegin(), unit.received.cend(), [](const QByteArray &w) {
            const auto f = UnitFrame::parseWire(w);
            return f && f->OperateFlag == 0x02;
        });
        QCOMPARE(asked, answers ? 1 : 3);
        // The eleven units already on line stay on line, and the unidentified unit is not added.
        QCOMPARE(fx.server->units().onlineCodes().size(), 11);
        // A new client can still log in, so the server kept serving after it closed the unit's
        // link.
        SimClient c;
        QVERIFY(c.connectTo(fx.port()));
        QVERIFY(c.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
    }

    void clocks()
    {
        // Line states go out on their own, with the configured packet limit, to
        // logged-in sessions only; readings are taken on the poll clock.
        SimServerFixture fx;
        // With 100 ms clocks, two pushes and three readings arrive within the default QTRY wait.
        ServerSimOptions options;
        options.lineStateIntervalMs = 100;
        options.pollIntervalMs = 100;
        options.packetLimit = 250;
        QVERIFY(fx.start(options));
        SimClient dave;
        QVERIFY(dave.connectTo(fx.port()));
        QVERIFY(dave.login(QStringLiteral("dave"), QStringLiteral("dave1234")));
        SimClient anonymous;
        QVERIFY(anonymous.connectTo(fx.port()));
        // Two pushes in a row, without dave asking, show they come from the line-state clock. The
        // "#250" tail echoes packetLimit.
        QCOMPARE(dave.payload(QStringLiteral("12")), QStringLiteral("ORV4000001@0D&01,ORV4000002@0E&00,#250"));
        QCOMPARE(dave.payload(QStringLiteral("12")), QStringLiteral("ORV4000001@0D&01,ORV4000002@0E&00,#250"));
        // At least three readings of ORV4000001 show the poll clock is running.
        QTRY_VERIFY(fx.server->store().readingCount(QStringLiteral("ORV4000001")) >= 3);
        // A connection that never logged in gets no 12 push.
        QVERIFY(anonymous.sync());
        QVERIFY(!anonymous.has(QStringLiteral("12")));
        // Poll pieces respect the packet limit too.
        const QByteArray objects = fx.server->units().pollObjects(QStringLiteral("0D"));
        QVERIFY(objects.size() + 17 > 250);
        // The largest request the hosted unit saw stays within the limit but above 200, so the
        // poll was cut into pieces filled close to the limit.
        const int largest = fx.units.value(QStringLiteral("ORV4000001"))->largestRequest();
        QVERIFY2(largest > 200 && largest <= 250, qPrintable(QString::number(largest)));
    }

    void history()
    {
        SimServerFixture fx;
        QVERIFY(fx.start());
        const QString code = QStringLiteral("ORV1000001");
        ServerStore &store = fx.server->store();
        QTRY_COMPARE(store.readingCount(code), 1); // read once on coming on line

        // An alarm rises between two readings.
        fx.units.value(code)->setValue(0x0354, QByteArray("\x01"));
        // Other units' first readings may still be arriving: wait for this one's.
        fx.server->units().poll(code);
        // Exactly two readings: the first on coming on line, with 0354 still normal, and the
        // forced poll after the change.
        QTRY_COMPARE_WITH_TIMEOUT(store.readingCount(code), 2, 5000);

        SimClient c;
        QVERIFY(c.connectTo(fx.port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        const QDateTime now = QDateTime::currentDateTime();
        // One hour either side of now covers both readings.
        const QString from = clientTime(now.addSecs(-3600));
        const QString to = clientTime(now.addSecs(3600));
        const Catalogue &catalogue = *fx.server->catalogue();

        // Records are split on ";@" and their fields on "#@".
        const QStringList history = c.ask(ServerFrames::historyQuery(QStringLiteral("alice"), QStringLiteral("Dock Booster"), from, to),
                                          QStringLiteral("18")).split(QStringLiteral(";@"));
        QCOMPARE(history.size(), 2);
        const QByteArray polled = fx.server->units().pollObjects(QStringLiteral("01"));
        QVERIFY(polled.size() > 100);
        for (int i = 0; i < 2; ++i) {
            const QStringList f = history.at(i).split(QStringLiteral("#@"));
            QCOMPARE(f.size(), 4);
            // Fields are, in order: objects hex, type code, booster name and time.
            QCOMPARE(f.at(1), QStringLiteral("01"));
            QCOMPARE(f.at(2), QStringLiteral("Dock Booster"));
            QVERIFY(QDateTime::fromString(f.at(3), QStringLiteral("MM/dd/yyyy HH:mm:ss")).isValid());
            // Each byte is two hex characters, so N polled bytes give 2N characters, meaning every
            // polled object was answered.
            QCOMPARE(f.at(0).size(), polled.size() * 2); // every polled parameter, answered
            const TCommPackList items = ResolveCommPack(f.at(0), f.at(1), catalogue);
            QVERIFY(items.size() > 20);
            const auto alarm = std::find_if(items.cbegin(), items.cend(), [](const TCommPackInfo &x) {
                return x.ParamCode == QLatin1String("0354");
            });
            QVERIFY(alarm != items.cend());
            // The first record shows 0354 as Normal and the second as Alert, so records come
            // oldest first.
            QCOMPARE(alarm->DestContent.trimmed(), i == 0 ? QStringLiteral("Normal") : QStringLiteral("Alert"));
        }

        // Alert history: every state at the start of the range, then only changes.
        const QStringList alerts = c.ask(ServerFrames::historyAlert(QStringLiteral("alice"), QStringLiteral("Dock Booster"), from, to),
                                         QStringLiteral("17")).split(QStringLiteral(";@"));
        // Two records: the full state at the start of the range, then the one change.
        QCOMPARE(alerts.size(), 2);
        const TCommPackList first = ResolveCommPack(alerts.at(0).split(QStringLiteral("#@")).at(0), QStringLiteral("01"), catalogue);
        // Only entries of exactly four characters in the type's summary are checked as parameter
        // codes.
        const QStringList summary = catalogue.lstTypeParameterString.value(QStringLiteral("01")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &alarmCode : summary) {
            if (alarmCode.size() == 4)
                QVERIFY2(std::any_of(first.cbegin(), first.cend(), [&](const TCommPackInfo &x) { return x.ParamCode == alarmCode; }),
                         qPrintable(alarmCode));
        }
        // Every item of the first alert record must read as one of these states.
        const QStringList states{"Normal", "ON", "OFF", "Active", "Sleep"};
        for (const TCommPackInfo &x : first)
            QVERIFY2(states.contains(x.DestContent.trimmed()), qPrintable(x.ParamCode + x.DestContent));
        const TCommPackList second = ResolveCommPack(alerts.at(1).split(QStringLiteral("#@")).at(0), QStringLiteral("01"), catalogue);
        // The second record holds only the change, 0354 to Alert.
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.first().ParamCode, QStringLiteral("0354"));
        QCOMPARE(second.first().DestContent.trimmed(), QStringLiteral("Alert"));

        // Other separators of the client's regional settings read the same.
        const QString dotted = QString(from).replace(QLatin1Char('/'), QLatin1Char('.'));
        // Dots in place of slashes in the start date give the same two records.
        QCOMPARE(c.ask(ServerFrames::historyQuery(QStringLiteral("alice"), QStringLiteral("Dock Booster"), dotted, to),
                       QStringLiteral("18")).split(QStringLiteral(";@")).size(), 2);
        // A range before the readings, an unreadable date, an unknown booster: nothing.
        QCOMPARE(c.ask(ServerFrames::historyQuery(QStringLiteral("alice"), QStringLiteral("Dock Booster"),
                                                  clientTime(now.addDays(-3)), clientTime(now.addDays(-2))),
                       QStringLiteral("18")),
                 QString());
        // Month 13 cannot be parsed, so the answer is an empty 18 reply rather than a refusal.
        QCOMPARE(c.ask(ServerFrames::historyQuery(QStringLiteral("alice"), QStringLiteral("Dock Booster"), QStringLiteral("13/45/2024 10:00:00"), to),
                       QStringLiteral("18")),
                 QString());
        // An unknown booster name on the alert command also gives an empty reply.
        QCOMPARE(c.ask(ServerFrames::historyAlert(QStringLiteral("alice"), QStringLiteral("Nothing"), from, to), QStringLiteral("17")),
                 QString());
        // Another user's booster.
        c.send(ServerFrames::historyQuery(QStringLiteral("bob"), QStringLiteral("Shop 12"), from, to));
        // Asking about another user's booster draws a refusal notice and no 18 reply at all.
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        QVERIFY(!c.has(QStringLiteral("18")));
    }

#ifdef ORVANE_HAVE_SIM_UNIT
    // Builds its own server instead of using the fixture: a temporary database, the fixture's
    // catalogue, and the stored units hosted on the engine.
    void relayThroughUnitEngine()
    {
        // The unit simulator's engine hosted in-process: a query of the model's own
        // parameters comes back complete and without error marks.
        QTemporaryDir dir;
        ServerSimOptions options;
        options.databasePath = dir.filePath(QStringLiteral("server.db"));
        options.cataloguePath = SimServerFixture::catalogue();
        options.pollIntervalMs = 0;
        options.lineStateIntervalMs = 0;
        ServerSim server(options);
        QVERIFY(server.seedDemo());
        QVERIFY(server.start(0, QHostAddress::LocalHost));
        // hostStoredUnits returns how many units it hosted, and the wait lasts until that many are
        // on line.
        const int hosted = server.hostStoredUnits();
        QTRY_COMPARE(server.units().onlineCodes().size(), hosted);

        SimClient c;
        QVERIFY(c.connectTo(server.port()));
        QVERIFY(c.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
        // The type, the ID code and the first few parameters of the model.
        QByteArray objects;
        // Takes the first six poll objects of type 03 and skips 0x0003 and 0x0022, so the query
        // does not repeat objects that its fixed prefix already carries.
        for (const UnitFrame::Object &o : UnitFrame::objects(server.units().pollObjects(QStringLiteral("03"))).mid(0, 6))
            if (o.code != 0x0003 && o.code != 0x0022)
                objects += UnitFrame::object(o.code, o.value);
        c.send(ServerFrames::deviceRequest(QStringLiteral("ORV2000001"), QStringLiteral("02"),
                                           QStringLiteral("04030000") + idObject(QString()) + BytesToHex(objects),
                                           QStringLiteral("Shop 12")));
        const Relayed r = splitRelay(c.payload(QStringLiteral("01")));
        QVERIFY(r.crcOk);
        // ResponseFlag 00, as in the hosted relay above.
        QCOMPARE(r.record.ResponseFlag, QStringLiteral("00"));
        const TCommPackList items = ResolveCommPack(r.record.ObjStr, QStringLiteral("03"), *server.catalogue());
        QVERIFY(items.size() >= 4);
        for (const TCommPackInfo &x : items)
            QVERIFY2(x.ErrorHint.isEmpty(), qPrintable(x.ParamCode));
        QCOMPARE(items.at(0).ParamCode, QStringLiteral("0003"));
        // The reply opens with the type object, then the ID object holding "ORV2000001".
        QVERIFY(r.record.ObjStr.startsWith(QLatin1String("04030003") + idObject(QStringLiteral("ORV2000001"))));
    }
#endif
};

// Runs the tests under a QCoreApplication, with no GUI needed, so event loops for sockets and
// timers work.
QTEST_GUILESS_MAIN(TestSimServerDevice)
#include "tst_simserver_device.moc"
