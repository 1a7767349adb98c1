// The network test of the local link: reprogramming the unit over the cable, the TCP
// listener the unit connects to, the counters, the ping fallback and the repeat thread.

#include "locallink/TRepeatQueryThread.h"
#include "platform/Waits.h"

#include "LocalLinkFixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace fixture;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString portHex(quint16 port)
{
    return ByteToHex(quint8(port & 0xFF)) + ByteToHex(quint8(port >> 8));
}

// The unit's network settings as the cable side sees them: it takes a new server address
// from the set frame and reports its settings to the network query.
struct NetworkUnit
{
    QString serverIpHex = QStringLiteral("C0A80102");
    QString serverPortHex = QStringLiteral("5C14");
    QString ownIpHex = QStringLiteral("7F000001");
    bool answers = true;
    int lateAnswerMs = 0; // > 0: each poll is answered this much later, after the next poll
    int lateAnswers = 0;  // such answers sent
    int polls = 0;
    QList<Received> sets;
    QObject context; // the late answers' timers

    void attach(UnitPlayer &unit)
    {
        unit.onFrame = [this, &unit](const Received &r) {
            if (r.record.OperateFlag == QLatin1String("03")) {
                sets << r;
                const QString o = r.record.ObjStr; // 073001 ip 053101 port
                serverIpHex = o.mid(6, 8);
                serverPortHex = o.mid(20, 4);
                unit.reply(r, o);
            } else if (r.raw == QByteArray::fromHex(TLocalCom::NetworkQueryFrame)) {
                ++polls;
                const QString objects = obj("0130", serverIpHex) + obj("0131", serverPortHex) + obj("0133", ownIpHex);
                if (answers && lateAnswerMs == 0)
                    unit.reply(r, objects);
                if (answers && lateAnswerMs > 0)
                    QTimer::singleShot(lateAnswerMs, &context, [this, &unit, r, objects] {
                        unit.reply(r, objects);
                        ++lateAnswers;
                    });
            }
        };
    }
};

// The unit's TCP side: connects to the listener and answers every frame it gets.
class TcpUnit
{
public:
    QTcpSocket socket;
    QList<Received> frames;
    bool answers = true;
    bool splitAnswers = false;

    TcpUnit()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            for (const Received &r : m_stream.feed(socket.readAll())) {
                frames << r;
                if (answers)
                    answer(r);
            }
        });
    }

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }

private:
    void answer(const Received &r)
    {
        const QByteArray bytes = wire(replyFrame(r, obj("0410", "0B")));
        if (!splitAnswers) {
            socket.write(bytes);
            return;
        }
        socket.write(bytes.left(9));
        socket.flush();
        QTimer::singleShot(30, &socket, [this, bytes] { socket.write(bytes.mid(9)); });
    }

    FrameStream m_stream;
};

// Prepares the network test and waits until every answer the unit gave on the cable
// meanwhile has reached the link. An answer to a poll that comes in late is no reply:
// nothing reaches the panels.
bool prepare(TLocalCom &link, UnitPlayer &unit, Calls &c)
{
    QSignalSpy chunks(link.FComm, &SerialChunkPort::chunkReceived);
    const qsizetype before = unit.sentBytes;
    if (!link.SetOpenSocket([&c](const QString &s) { c.counts << s; }))
        return false;
    const auto handedOver = [&] {
        qsizetype n = 0;
        for (const QList<QVariant> &args : std::as_const(chunks))
            n += args.at(0).toByteArray().size();
        return n;
    };
    if (!QTest::qWaitFor([&] { return handedOver() >= unit.sentBytes - before; }, 5000))
        return false;
    return c.packs.isEmpty();
}

TCommPackList::size_type itemCount(const Calls &c)
{
    return c.packs.isEmpty() ? 0 : c.packs.last().second.size();
}

} // namespace

class TestLocalLinkNetwork : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        netD().reset();
        loadCatalogue(netD().catalogue);
        // The polls of the test preparation must stay longer apart than the 100 ms of
        // silence that ends a received chunk, or the answers run together into one chunk.
        Waits::setScale(0.3);
    }

    void localAddressesLeaveOutLoopback()
    {
        const QStringList list = TLocalCom::localIPv4Addresses();
        QVERIFY(!list.contains(QStringLiteral("127.0.0.1")));
        for (const QString &a : list)
            QVERIFY2(QHostAddress(a).protocol() == QAbstractSocket::IPv4Protocol, qPrintable(a));
    }

    void startCountAndStop_data()
    {
        QTest::addColumn<bool>("alreadyThisPc");
        QTest::newRow("unit reprogrammed") << false;
        QTest::newRow("unit already reports this PC") << true;
    }

    void startCountAndStop()
    {
        QFETCH(bool, alreadyThisPc);
        const quint16 port = freePort();
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("10.1.1.1")}; });
        QVERIFY(identify(*link, unit, c,
                         alreadyThisPc ? identityObjects("85", "7F000001", portHex(port)) : identityObjects()));
        NetworkUnit net;
        if (alreadyThisPc) {
            net.serverIpHex = QStringLiteral("7F000001");
            net.serverPortHex = portHex(port);
        }
        net.attach(unit);
        c.log.clear();

        QVERIFY(prepare(*link, unit, c));
        QCOMPARE(link->OperateMode, quint8(2));
        QVERIFY(link->isListening());
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QCOMPARE(link->FcmpClient.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(link->OperateEquipmentIp, QStringLiteral("127.0.0.1"));
        QCOMPARE(link->OperateServerIp, QStringLiteral("127.0.0.1"));
        QCOMPARE(link->OperateServerPort, int(port));
        QVERIFY(net.polls >= 1);
        if (alreadyThisPc) {
            QVERIFY(net.sets.isEmpty());
            QVERIFY(!c.log.contains(QStringLiteral("Modify orvane serverip")));
        } else {
            QCOMPARE(net.sets.size(), 1);
            Header h;
            h.serial = QStringLiteral("0200");
            h.np = QStringLiteral("80");
            h.command = QStringLiteral("03");
            h.response = QStringLiteral("FF");
            QCOMPARE(net.sets.first().truly,
                     frame(h, QStringLiteral("0730017F000001053101") + portHex(port)));
            QCOMPARE(c.log.first(), QStringLiteral("Modify orvane serverip"));
        }
        QVERIFY(c.counts.isEmpty());

        // The unit connects as it would after the reprogramming.
        TcpUnit tcp;
        QVERIFY(tcp.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(link->activeConnections().size(), 1, 3000);
        QVERIFY(c.log.contains(QStringLiteral("TcpServer connected")));

        const int serialFramesBefore = unit.frames.size();
        for (int i = 1; i <= 3; ++i) {
            link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
            QCOMPARE(c.counts.last(), QStringLiteral("Data Send:%1  Receive:%2").arg(i).arg(i - 1));
            QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), i, 3000);
            QCOMPARE(c.counts.last(), QStringLiteral("Data Send:%1  Receive:%1").arg(i));
        }
        QCOMPARE(itemCount(c), 1);
        QCOMPARE(c.packs.last().second.first().DestContent, QStringLiteral("11"));
        QCOMPARE(tcp.frames.size(), 3);
        QCOMPARE(tcp.frames.last().record.ObjStr, obj("0410", "00"));
        QCOMPARE(unit.frames.size(), serialFramesBefore); // nothing went over the cable
        QVERIFY(c.log.last().startsWith(QStringLiteral("Equipment->Client")));

        link->StopCloseSocket();
        QCOMPARE(c.counts.last(), QStringLiteral("Send:3  Receive:3  CorrectRate:100%"));
        QCOMPARE(link->OperateMode, quint8(1));
        QVERIFY(!link->isListening());
        QTRY_COMPARE_WITH_TIMEOUT(tcp.socket.state(), QAbstractSocket::UnconnectedState, 3000);

        // Back on the cable.
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(unit.frames.size(), serialFramesBefore + 1, 3000);
    }

    // The unit never reports this PC: 100 polls, then the test does not start.
    // The unit answers each poll of the preparation only after the link has sent the next
    // one: the answer to the last comes after the preparation ended, and is no query
    // reply; it reaches no panel.
    void latePollAnswerIsNoReply()
    {
        const quint16 port = freePort();
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, unit, c));
        NetworkUnit net;
        net.lateAnswerMs = 250; // polls go 150 ms apart here
        net.attach(unit);
        QSignalSpy chunks(link->FComm, &SerialChunkPort::chunkReceived);
        const qsizetype before = unit.sentBytes;
        QVERIFY(link->SetOpenSocket([&c](const QString &s) { c.counts << s; }));
        const int polls = net.polls;
        QVERIFY(polls >= 2);
        QVERIFY(net.lateAnswers < polls);
        // Every answer, the late ones included, has come in.
        QTRY_COMPARE_WITH_TIMEOUT(net.lateAnswers, polls, 5000);
        const auto handedOver = [&] {
            qsizetype n = 0;
            for (const QList<QVariant> &args : std::as_const(chunks))
                n += args.at(0).toByteArray().size();
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(handedOver() >= unit.sentBytes - before, 5000);
        QVERIFY(c.packs.isEmpty());
        // A real reply afterwards is shown as ever.
        link->StopCloseSocket();
        unit.onFrame = [&unit](const Received &r) {
            if (r.record.OperateFlag == QLatin1String("02") && r.raw != QByteArray::fromHex(TLocalCom::NetworkQueryFrame))
                unit.reply(r, obj("0410", "0B"));
        };
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        QCOMPARE(c.packs.first().second.first().DestContent, QStringLiteral("11"));
    }

    void networkCheckFails()
    {
        Waits::setScale(0.01);
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, freePort());
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, unit, c));
        NetworkUnit net;
        net.answers = false;
        net.attach(unit);

        QVERIFY(!link->SetOpenSocket([&c](const QString &s) { c.counts << s; }));
        QCOMPARE(c.counts, QStringList{QStringLiteral("Network check fail")});
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QCOMPARE(link->OperateMode, quint8(1));
        QVERIFY(!link->isListening());
        QCOMPARE(net.sets.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(net.polls, 100, 3000);
    }

    void noNetworkAddress()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, freePort());
        link->setLocalAddressProvider([] { return QStringList(); });
        QVERIFY(identify(*link, unit, c));
        const int frames = unit.frames.size();
        c.log.clear();
        c.colours.clear();

        QVERIFY(!link->SetOpenSocket([&c](const QString &s) { c.counts << s; }));
        QCOMPARE(c.log, QStringList{QStringLiteral("Network error, please check network connection.")});
        QCOMPARE(c.colours, QList<quint32>{0x0000FF});
        QVERIFY(c.counts.isEmpty());
        QCOMPARE(link->OperateMode, quint8(1));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QCOMPARE(unit.frames.size(), frames);
    }

    // Without a TCP connection each send is one ping of the unit. The reply to the very
    // first ping is counted before the send is, and the first send resets the replies.
    void pingsWithoutAConnection()
    {
        {
            Ping probe;
            probe.setHost(QStringLiteral("127.0.0.1"));
            if (probe.echo() == Ping::Result::NotPermitted)
                QSKIP("no ICMP socket allowed for this user");
        }
        Calls c;
        auto link = makeLink(c);
        link->OperateMode = 2;
        link->FTcpCount = [&c](const QString &s) { c.counts << s; };
        link->OperateEquipmentIp = QStringLiteral("127.0.0.1");
        link->FcmpClient.setHost(QStringLiteral("127.0.0.1"));

        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QCOMPARE(c.counts, (QStringList{QStringLiteral("Ping Send:0  Receive:1"), QStringLiteral("Ping Send:1  Receive:0")}));
        QCOMPARE(c.log, QStringList{QStringLiteral("Ping 127.0.0.1")});
        c.counts.clear();
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QCOMPARE(c.counts, (QStringList{QStringLiteral("Ping Send:1  Receive:1"), QStringLiteral("Ping Send:2  Receive:1")}));
        link->StopCloseSocket();
        QCOMPARE(c.counts.last(), QStringLiteral("Send:2  Receive:2  CorrectRate:100%"));

        // No unit address known: nothing is sent, counted or logged.
        c.counts.clear();
        c.log.clear();
        link->OperateMode = 2;
        link->FcmpClient.setHost(QString());
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QVERIFY(c.counts.isEmpty());
        QVERIFY(c.log.isEmpty());
    }

    void stopReportsTheRate_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("received");
        QTest::addColumn<QString>("line");
        QTest::newRow("10 sent 9 back") << 10 << 9 << "Send:10  Receive:10  CorrectRate:100%";
        QTest::newRow("3 sent 1 back") << 3 << 1 << "Send:3  Receive:2  CorrectRate:66.67%";
        QTest::newRow("6 sent 1 back") << 6 << 1 << "Send:6  Receive:2  CorrectRate:33.33%";
        QTest::newRow("8 sent 2 back") << 8 << 2 << "Send:8  Receive:3  CorrectRate:37.5%";
        QTest::newRow("all back") << 4 << 4 << "Send:4  Receive:4  CorrectRate:100%";
        QTest::newRow("more back than sent") << 3 << 5 << "Send:3  Receive:5  CorrectRate:166.67%";
        QTest::newRow("nothing sent") << 0 << 0 << "Send:0  Receive:0  CorrectRate:0%";
    }

    void stopReportsTheRate()
    {
        QFETCH(int, sent);
        QFETCH(int, received);
        QFETCH(QString, line);
        Calls c;
        auto link = makeLink(c);
        link->FTcpCount = [&c](const QString &s) { c.counts << s; };
        link->OperateMode = 2;
        link->FSendSum = sent;
        link->FReceiveSum = received;
        link->StopCloseSocket();
        QCOMPARE(c.counts, QStringList{line});
        QCOMPARE(link->OperateMode, quint8(1));
    }

    // TCP segments are gathered like serial chunks; a chunk without a frame counts nothing;
    // a new connection starts the counters again.
    void tcpReceptions()
    {
        const quint16 port = freePort();
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, unit, c));
        NetworkUnit net;
        net.attach(unit);
        QVERIFY(prepare(*link, unit, c));
        // Room for the pause between the two pieces of each answer, also on a busy machine.
        link->setTcpSilenceMs(2000);
        link->FSendSum = 5;
        link->FReceiveSum = 4;

        TcpUnit tcp;
        tcp.splitAnswers = true;
        QVERIFY(tcp.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(link->activeConnections().size(), 1, 3000);
        QCOMPARE(link->FSendSum, 0);
        QCOMPARE(link->FReceiveSum, 0);

        tcp.socket.write(QByteArray::fromHex("0102037E0405"));
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 8000);
        QCOMPARE(link->FReceiveSum, 1);
        QCOMPARE(c.counts.last(), QStringLiteral("Data Send:1  Receive:1"));

        // A second unit connection: frames go to both, in connection order.
        TcpUnit second;
        second.answers = false;
        QVERIFY(second.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(link->activeConnections().size(), 2, 3000);
        QCOMPARE(link->FSendSum, 0);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(second.frames.size(), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(tcp.frames.size(), 2, 3000);

        // A unit that drops its connection leaves the other one working.
        tcp.socket.abort();
        QTRY_COMPARE_WITH_TIMEOUT(link->activeConnections().size(), 1, 3000);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(second.frames.size(), 2, 3000);
        link->StopCloseSocket();
    }

    // A test listener that cannot open (its port taken by another program) fails the
    // preparation as the unit's silence does: "Network check fail", nothing listening,
    // frames stay on the cable.
    void listenerPortInUse()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::Any, 0));
        const quint16 port = other.serverPort();
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, unit, c));
        NetworkUnit net;
        net.attach(unit);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("test listener on port"));
        QVERIFY(!link->SetOpenSocket([&c](const QString &s) { c.counts << s; }));
        QCOMPARE(c.counts, QStringList{QStringLiteral("Network check fail")});
        QVERIFY(!link->isListening());
        QCOMPARE(link->OperateMode, quint8(1));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QVERIFY(other.isListening());

        const int serialFrames = unit.frames.size();
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(unit.frames.size(), serialFrames + 1, 3000);
        QVERIFY(c.counts.size() == 1);
    }

    // While frames go over TCP, a failing serial port does not reset the identity.
    void hangupIgnoredInTcpMode()
    {
        const quint16 port = freePort();
        auto unit = std::make_unique<UnitPlayer>();
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, *unit, c));
        NetworkUnit net;
        net.attach(*unit);
        QVERIFY(prepare(*link, *unit, c));

        unit->onFrame = nullptr;
        unit->pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!link->FComm->isOpen(), 3000);
        QCOMPARE(c.equipment.size(), 1);
        QCOMPARE(netD().OperateEquipmentCode, kIdCode);
        QCOMPARE(link->OperateMode, quint8(2));
        link->StopCloseSocket();
    }

    // The repeat thread drives the sends of a running test from its own thread.
    void repeatThreadDrivesTheTest()
    {
        const quint16 port = freePort();
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c, port);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        QVERIFY(identify(*link, unit, c));
        NetworkUnit net;
        net.attach(unit);
        QVERIFY(prepare(*link, unit, c));
        TcpUnit tcp;
        QVERIFY(tcp.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(link->activeConnections().size(), 1, 3000);

        // Each run sends once and lets events run (as the query sender does between pieces).
        TLocalCom *l = link.get();
        QPointer<TRepeatQueryThread> thread = new TRepeatQueryThread(150, [l] {
            l->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(link->FReceiveSum >= 4, 10000);
        thread->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 5000);
        // Let the answer to the last send in flight come in.
        QTRY_COMPARE_WITH_TIMEOUT(link->FReceiveSum, link->FSendSum, 3000);
        link->StopCloseSocket();
        QCOMPARE(c.counts.last(),
                 QStringLiteral("Send:%1  Receive:%1  CorrectRate:100%").arg(tcp.frames.size()));
    }
};

QTEST_GUILESS_MAIN(TestLocalLinkNetwork)
#include "tst_locallink_network.moc"
