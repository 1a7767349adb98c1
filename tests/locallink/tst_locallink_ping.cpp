// ICMP echo through the platform layer. A raw socket needs root (or CAP_NET_RAW); where
// neither a raw nor a datagram ICMP socket is allowed, the result says so cleanly.

#include "platform/Ping.h"

#include <QList>
#include <QTest>

#include <latch>
#include <thread>

class TestLocalLinkPing : public QObject
{
    Q_OBJECT

private slots:
    void loopbackAnswers()
    {
        Ping ping;
        ping.setHost(QStringLiteral("127.0.0.1"));
        ping.setTimeoutMs(2000);
        const Ping::Result r = ping.echo();
        if (r == Ping::Result::NotPermitted)
            QSKIP("no ICMP socket allowed for this user");
        QCOMPARE(r, Ping::Result::Reply);
        QVERIFY(ping.errorString().isEmpty());
        // Twice in a row: the second request must not take the first one's reply.
        QCOMPARE(ping.echo(), Ping::Result::Reply);
    }

    // Two pingers at once, in two threads released together: each gets a reply to every
    // one of its requests while the other's replies arrive on its socket too.
    void separatePingersDoNotMix()
    {
        {
            Ping probe;
            probe.setHost(QStringLiteral("127.0.0.1"));
            if (probe.echo() == Ping::Result::NotPermitted)
                QSKIP("no ICMP socket allowed for this user");
        }
        constexpr int rounds = 10;
        std::latch start(2);
        const auto pinger = [&start](const QString &host, QList<Ping::Result> *results) {
            Ping p;
            p.setHost(host);
            p.setTimeoutMs(3000);
            start.arrive_and_wait();
            for (int i = 0; i < rounds; ++i)
                results->append(p.echo());
        };
        QList<Ping::Result> a, b;
        std::thread ta(pinger, QStringLiteral("127.0.0.1"), &a);
        std::thread tb(pinger, QStringLiteral("127.0.0.2"), &b);
        ta.join();
        tb.join();
        QCOMPARE(a.size(), rounds);
        QCOMPARE(a.count(Ping::Result::Reply), rounds);
        QCOMPARE(b.size(), rounds);
        QCOMPARE(b.count(Ping::Result::Reply), rounds);
    }

    void badHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << QString();
        QTest::newRow("name") << QStringLiteral("unit.example");
        QTest::newRow("ipv6") << QStringLiteral("::1");
        QTest::newRow("bad octet") << QStringLiteral("10.0.0.300");
    }

    void badHosts()
    {
        QFETCH(QString, host);
        Ping ping;
        ping.setHost(host);
        QCOMPARE(ping.echo(), Ping::Result::Failed);
        QVERIFY(!ping.errorString().isEmpty());
    }

    // An address nobody answers for ends with the time-out (or a send failure where the
    // network is unreachable). Where a router answers "destination unreachable" instead,
    // that message is no echo reply either.
    void silentHostTimesOut()
    {
        Ping ping;
        ping.setHost(QStringLiteral("10.255.255.1"));
        ping.setTimeoutMs(200);
        const Ping::Result r = ping.echo();
        if (r == Ping::Result::NotPermitted)
            QSKIP("no ICMP socket allowed for this user");
        if (r == Ping::Result::Reply)
            QSKIP("this network answers for 10.255.255.1");
        QVERIFY(r == Ping::Result::Timeout || r == Ping::Result::Failed);
        QVERIFY(!ping.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalLinkPing)
#include "tst_locallink_ping.moc"
