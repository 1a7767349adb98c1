// Keeping the server connection: losses, reconnect attempts with the automatic
// re-login, the off-line marking of an outage, the re-login reply, the keep-alive,
// and fifty outages in a row without a leak. A real server socket on the loopback
// plays the server and goes away and comes back on the same port.
#include "core/NetD.h"
#include "platform/Waits.h"
#include "serverlink/ConnectionUpkeep.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// The server side: listens, keeps what it received, answers the re-login if told to.
class Peer : public QObject
{
public:
    QTcpServer server;
    quint16 port = 0;
    QList<QPointer<QTcpSocket>> conns;
    QByteArray received;
    QList<QByteArray> perConnection; // what each connection received, in connection order
    QByteArray reloginAnswer; // empty: no answer
    int connections = 0;

    bool up()
    {
        if (!server.listen(QHostAddress::LocalHost, port))
            return false;
        port = server.serverPort();
        if (m_hooked)
            return true;
        m_hooked = true;
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                conns << s;
                perConnection.append(QByteArray());
                const qsizetype index = perConnection.size() - 1;
                connect(s, &QTcpSocket::readyRead, this, [this, s, index] {
                    const QByteArray bytes = s->readAll();
                    received += bytes;
                    perConnection[index] += bytes;
                    if (bytes.contains("*16") && !reloginAnswer.isEmpty())
                        s->write("*16" + reloginAnswer + "*");
                });
            }
        });
        return true;
    }
    // The server goes away: no listener, every connection dropped.
    void down()
    {
        server.close();
        dropConnections();
    }
    void dropConnections()
    {
        for (const QPointer<QTcpSocket> &s : std::as_const(conns))
            if (s)
                s->abort();
        conns.clear();
    }
    QTcpSocket *last() const { return conns.isEmpty() ? nullptr : conns.last().data(); }

private:
    bool m_hooked = false;
};

// The client's side as the main window has it: link, connection, the two timers.
struct Client
{
    ServerLink link;
    ServerConnection conn{&link};
    QTimer tryConnect;
    QTimer keepConnect;
    ConnectionUpkeep upkeep{&conn, &tryConnect, &keepConnect};
    QTimer cutter; // cuts quickly, so fifty outages take seconds
    int offlineMarks = 0;
    int treeRequests = 0;

    Client()
    {
        upkeep.setMarkOffline([this] { ++offlineMarks; });
        upkeep.setRequestTree([this] { ++treeRequests; });
        QObject::connect(&cutter, &QTimer::timeout, &link, [this] { link.cutOnce(); });
        cutter.start(5);
    }
    bool connectTo(const Peer &peer) { return conn.ConnectToSocketServer(QStringLiteral("127.0.0.1"), peer.port); }
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

class TestUpkeep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.serverlink.upkeep.debug=false"));
    }

    void init()
    {
        netD().reset();
        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateUserName = QStringLiteral("alice");
        d.SuperOperateUserName = QStringLiteral("super");
        d.OperatePassword = QStringLiteral("pw1");
        // Periods of 160 ms and 2 s.
        Waits::setScale(0.02);
    }

    void blipReconnectsAndLogsInAgain_data()
    {
        QTest::addColumn<bool>("super");
        QTest::addColumn<QByteArray>("relogin");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("user") << false << QByteArray("*16alice;@pw1*") << QByteArray("00");
        QTest::newRow("super user") << true << QByteArray("*16super;@pw1*") << QByteArray("10");
    }

    void blipReconnectsAndLogsInAgain()
    {
        QFETCH(bool, super);
        QFETCH(QByteArray, relogin);
        QFETCH(QByteArray, answer);
        netD().SuperUser = super;
        // The super user operating one of the users: the re-login is still the super user's.
        netD().OperateUserName = super ? QStringLiteral("bob") : QStringLiteral("alice");
        Peer peer;
        QVERIFY(peer.up());
        Client c;
        QVERIFY(c.connectTo(peer));
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QCOMPARE(c.upkeep.statusText(), QStringLiteral("Connected"));
        peer.reloginAnswer = answer;

        // The server drops the connection but is still there.
        QTRY_VERIFY(peer.last());
        peer.dropConnections();
        QTRY_COMPARE(c.upkeep.state(), ConnectionUpkeep::State::Reconnecting);
        QCOMPARE(c.upkeep.statusText(), QStringLiteral("Reconnecting (attempt 1)"));
        QVERIFY(c.tryConnect.isActive());

        QTRY_VERIFY_WITH_TIMEOUT(peer.received.contains(relogin), 5000);
        QCOMPARE(peer.connections, 2);
        QTRY_COMPARE_WITH_TIMEOUT(c.treeRequests, 1, 5000);
        QCOMPARE(netD().SuperUser, super);
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QCOMPARE(c.upkeep.attemptTag(), 0);
        // One attempt repaired it: nothing was shown off line.
        QCOMPARE(c.offlineMarks, 0);
        QVERIFY(!c.tryConnect.isActive());
        QCOMPARE(c.conn.socketTag(), 1);
    }

    void outageShowsBoostersOffLineAfterAFailedAttempt_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("marks");
        QTest::newRow("back before the first attempt") << 0 << 0;
        QTest::newRow("one failed attempt") << 1 << 1;
        QTest::newRow("four failed attempts") << 4 << 1;
    }

    void outageShowsBoostersOffLineAfterAFailedAttempt()
    {
        QFETCH(int, failures);
        QFETCH(int, marks);
        Peer peer;
        QVERIFY(peer.up());
        peer.reloginAnswer = "00";
        Client c;
        QVERIFY(c.connectTo(peer));
        QTRY_VERIFY(peer.last());
        QSignalSpy changes(&c.upkeep, &ConnectionUpkeep::stateChanged);

        peer.down();
        QTRY_COMPARE(c.upkeep.state(), ConnectionUpkeep::State::Reconnecting);
        QTRY_VERIFY_WITH_TIMEOUT(c.upkeep.failedAttempts() >= failures, 10000);
        if (failures >= 1) {
            // The next attempt is the one that shows the outage.
            QTRY_COMPARE_WITH_TIMEOUT(c.offlineMarks, 1, 5000);
            QVERIFY2(c.upkeep.statusText().startsWith(QStringLiteral("Off line since ")
                                                      + c.upkeep.lostAt().toString(QStringLiteral("hh:mm:ss"))
                                                      + QStringLiteral(", reconnecting (attempt ")),
                     qPrintable(c.upkeep.statusText()));
            QVERIFY(c.upkeep.attemptTag() >= 2);
            QVERIFY(c.upkeep.attemptTag() <= ConnectionUpkeep::MaxAttemptTag);
        }
        QVERIFY(peer.up());
        QTRY_COMPARE_WITH_TIMEOUT(c.treeRequests, 1, 5000);
        QCOMPARE(c.offlineMarks, marks);
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QCOMPARE(c.upkeep.attemptTag(), 0);
        QVERIFY(c.upkeep.lostAt().isNull());
        QVERIFY(changes.count() >= 2);
    }

    void refusedReloginKeepsConnectionAndTree_data()
    {
        QTest::addColumn<QByteArray>("answer");
        for (const char *a : {"01", "02", "03", "04"})
            QTest::newRow(a) << QByteArray(a);
    }

    void refusedReloginKeepsConnectionAndTree()
    {
        QFETCH(QByteArray, answer);
        netD().SuperUser = true;
        Peer peer;
        QVERIFY(peer.up());
        peer.reloginAnswer = answer;
        Client c;
        QVERIFY(c.connectTo(peer));
        QTRY_VERIFY(peer.last());
        peer.dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(c.upkeep.state(), ConnectionUpkeep::State::Refused, 5000);
        QCOMPARE(c.upkeep.statusText(), QStringLiteral("Connected, re-login refused"));
        QCOMPARE(c.treeRequests, 0);
        QVERIFY(netD().SuperUser);
        // The connection stays; nothing tries again.
        QVERIFY(c.link.isConnected());
        QVERIFY(!c.tryConnect.isActive());
        const int seen = peer.connections;
        QTest::qWait(3 * c.tryConnect.interval());
        QCOMPARE(peer.connections, seen);
        QVERIFY(c.link.isConnected());
    }

    void unansweredReloginIsClosedAndRetried()
    {
        Peer peer;
        QVERIFY(peer.up());
        Client c;
        QStringList texts;
        QObject::connect(&c.upkeep, &ConnectionUpkeep::stateChanged, &c.upkeep,
                         [&] { texts << c.upkeep.statusText(); });
        QVERIFY(c.connectTo(peer));
        QTRY_VERIFY(peer.last());

        // The server takes every re-connection and never answers the re-login.
        peer.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(peer.connections >= 4, 10000);
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Reconnecting);
        QTRY_VERIFY_WITH_TIMEOUT(texts.contains(QStringLiteral("Reconnecting (attempt 1)")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(c.upkeep.attempt() >= 3, 5000);
        QVERIFY2(c.upkeep.statusText().contains(QStringLiteral("reconnecting (attempt %1)").arg(c.upkeep.attempt())),
                 qPrintable(c.upkeep.statusText()));
        QCOMPARE(c.offlineMarks, 1);
        QCOMPARE(c.treeRequests, 0);

        // Then it answers: the next attempt logs in again.
        peer.reloginAnswer = "00";
        QTRY_COMPARE_WITH_TIMEOUT(c.treeRequests, 1, 10000);
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QVERIFY(!c.upkeep.awaitingRelogin());
        // One re-login on each re-connection, none on the first.
        QCOMPARE(peer.perConnection.first().count("*16"), 0);
        for (qsizetype i = 1; i < peer.perConnection.size(); ++i)
            QVERIFY2(peer.perConnection.at(i).count("*16alice;@pw1*") == 1,
                     qPrintable(QStringLiteral("connection %1: ").arg(i) + QString::fromLatin1(peer.perConnection.at(i))));
    }

    void keepAliveAfterAQuietPeriod()
    {
        Waits::setScale(0.005); // 500 ms
        Peer peer;
        QVERIFY(peer.up());
        Client c;
        QVERIFY(c.connectTo(peer));
        QCOMPARE(c.keepConnect.interval(), 500);
        c.keepConnect.start();
        QTRY_VERIFY_WITH_TIMEOUT(peer.received.contains("*417E123456787E*"), 5000);
        QCOMPARE(peer.received, QByteArray("*417E123456787E*"));
        // It goes on running after the frame.
        QVERIFY(c.keepConnect.isActive());
    }

    void ownClosesAndLocalModeAreNoLoss()
    {
        Peer peer;
        QVERIFY(peer.up());
        Client c;
        QVERIFY(c.connectTo(peer));
        // A new login connects again: the old connection's end is no loss.
        QVERIFY(c.connectTo(peer));
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        c.link.close();
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QVERIFY(!c.tryConnect.isActive());

        // A loss in local mode starts nothing.
        QVERIFY(c.connectTo(peer));
        netD().RemoteMode = false;
        QTRY_VERIFY(peer.last());
        peer.dropConnections();
        QTRY_VERIFY(!c.link.isConnected());
        QTest::qWait(2 * c.tryConnect.interval());
        QVERIFY(!c.tryConnect.isActive());
        QCOMPARE(peer.connections, 3);

        // Nor does a server that is gone before the first connect of a login.
        netD().RemoteMode = true;
        peer.down();
        QVERIFY(!c.connectTo(peer));
        QCOMPARE(c.conn.socketTag(), 0);
        QVERIFY(!c.tryConnect.isActive());
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Idle);
        QCOMPARE(c.upkeep.statusText(), QString());
    }

    void fiftyOutagesLeakNothing()
    {
        Waits::setScale(0.005); // 40 ms between attempts
        Peer peer;
        QVERIFY(peer.up());
        peer.reloginAnswer = "00";
        Client c;
        QVERIFY(c.connectTo(peer));
        QTRY_VERIFY(peer.last());

        // One outage first, so everything made once exists before counting.
        peer.dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(c.treeRequests, 1, 5000);
        QTest::qWait(20);
        const int fds = openDescriptors();
        const auto linkChildren = c.link.findChildren<QObject *>().size();
        const auto upkeepChildren = c.upkeep.findChildren<QObject *>().size();
        const auto connChildren = c.conn.findChildren<QObject *>().size();
        const int handlers16 = c.link.handlerCount(0x16);

        for (int i = 0; i < 50; ++i) {
            // Every fifth outage the server is really gone for an attempt.
            if (i % 5 == 4) {
                peer.down();
                QTRY_VERIFY_WITH_TIMEOUT(c.upkeep.failedAttempts() >= 1, 5000);
                QVERIFY(peer.up());
            } else {
                peer.dropConnections();
            }
            QTRY_COMPARE_WITH_TIMEOUT(c.treeRequests, i + 2, 5000);
        }
        QCOMPARE(c.upkeep.state(), ConnectionUpkeep::State::Connected);
        QCOMPARE(c.offlineMarks, 10);
        QTest::qWait(20);
        QCOMPARE(c.link.findChildren<QObject *>().size(), linkChildren);
        QCOMPARE(c.link.findChildren<QTcpSocket *>().size(), 1);
        QCOMPARE(c.upkeep.findChildren<QObject *>().size(), upkeepChildren);
        QCOMPARE(c.conn.findChildren<QObject *>().size(), connChildren);
        QCOMPARE(c.link.handlerCount(0x16), handlers16);
        QCOMPARE(handlers16, 1);
        QVERIFY(!c.tryConnect.isActive());
        // The server side's sockets are gone too; only the client's one is open.
        peer.conns.clear();
        if (QDir(QStringLiteral("/proc/self/fd")).exists())
            QVERIFY2(openDescriptors() <= fds + 1, qPrintable(QString::number(openDescriptors() - fds)));
    }
};

QTEST_GUILESS_MAIN(TestUpkeep)
#include "tst_serverlink_upkeep.moc"
