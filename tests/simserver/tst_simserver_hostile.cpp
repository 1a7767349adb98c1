// Malformed and hostile input never crashes the server or disturbs other sessions:
// endless text without stars, oversized frames, binary noise, half frames, abrupt
// disconnects, device-frame noise posing as a unit.

#include "simserver_fixture.h"

#include "protocol/serverframes.h"

#include <QRandomGenerator>
#include <QtTest>

class TestSimServerHostile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fx = std::make_unique<SimServerFixture>();
        ServerSimOptions options;
        options.requestTimeoutMs = 200;
        QVERIFY(m_fx->start(options));
        m_bystander = std::make_unique<SimClient>();
        QVERIFY(m_bystander->connectTo(m_fx->port()));
        QVERIFY(m_bystander->login(QStringLiteral("alice"), QStringLiteral("alice1234")));
    }
    void cleanup()
    {
        // Whatever happened, the other session is served as before.
        QVERIFY(m_bystander->sync());
        QCOMPARE(listRecords(m_bystander->ask(ServerFrames::loadUserEquipment(QStringLiteral("alice")), QStringLiteral("10"))).size(), 7);
        m_bystander.reset();
        m_fx.reset();
    }

    void garbage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("dropped");
        QRandomGenerator rng(4242);
        QByteArray noise(256 * 1024, '\0');
        for (char &b : noise)
            b = char(rng.bounded(256));
        noise[0] = '*'; // a client, not a unit
        QTest::newRow("no star, 2 MB") << QByteArray(2 * 1024 * 1024, 'A') << true;
        QTest::newRow("open frame, 1.1 MB") << "*41" + QByteArray(1100 * 1024, 'B') << true;
        QTest::newRow("binary noise") << noise << false;
        QTest::newRow("control characters") << QByteArray("*09\0\0;@\x01\x02*\r\n**x**ZZpayload*\n\t*", 27) << false;
        QTest::newRow("empty frames") << QByteArray(100000, '*') << false;
        QTest::newRow("codes not hex") << QByteArray("*GGhello**-1x**  **\xff\xfe*") << false;
    }
    void garbage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, dropped);
        SimClient attacker;
        QVERIFY(attacker.connectTo(m_fx->port()));
        QSignalSpy gone(attacker.socket(), &QTcpSocket::disconnected);
        attacker.sendRaw(bytes);
        if (dropped) {
            QVERIFY(gone.wait(10000));
        } else {
            // Still a working session afterwards. A lone star first closes whatever
            // frame the noise left open, as a client's next frame would.
            attacker.sendRaw("*");
            QVERIFY(attacker.sync());
            QCOMPARE(gone.size(), 0);
        }
    }

    void bigFrameIsHandled()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        const QString payload(900 * 1024, QLatin1Char('C'));
        c.send(QStringLiteral("*41%1*").arg(payload));
        const auto echo = c.next(QStringLiteral("41"), 10000);
        QVERIFY(echo);
        QCOMPARE(echo->payload.size(), payload.size());
    }

    void halfFrames()
    {
        // One byte per segment, with pauses: the frame is whole when its star comes.
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        const QByteArray frame = "  noise *09alice;@alice1234*\r\n*41split*";
        for (char b : frame) {
            c.sendRaw(QByteArray(1, b));
            QTest::qWait(1);
        }
        QCOMPARE(c.payload(QStringLiteral("09")), QStringLiteral("00"));
        QCOMPARE(c.payload(QStringLiteral("41")), QStringLiteral("split"));
    }

    void abruptDisconnects()
    {
        for (int i = 0; i < 20; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), m_fx->port());
            QVERIFY(s.waitForConnected(5000));
            if (i % 3 == 0)
                s.write("*09alice;@al"); // mid-frame
            else if (i % 3 == 1)
                s.write("*10alice*" "*01ORV1000004@0204030000#Garage*"); // replies to nobody
            s.flush();
            s.abort();
        }
        // Every one of them is let go.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->server->sessions().size(), 1, 5000);
    }

    void unitNoise()
    {
        // Bytes that start like a device frame make a unit link; noise and frames with
        // bad check codes are skipped, and a link that never identifies is closed.
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), m_fx->port());
        QVERIFY(s.waitForConnected(5000));
        QRandomGenerator rng(7);
        QByteArray noise(64 * 1024, '\0');
        for (char &b : noise)
            b = char(rng.bounded(256));
        noise[0] = char(0x7E);
        s.write(noise);
        s.write(QByteArray::fromHex("7E0101785634120100800102FF0000007E")); // bad CRC
        s.flush();
        QSignalSpy gone(&s, &QTcpSocket::disconnected);
        QVERIFY(gone.wait(10000) || s.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(m_fx->server->units().onlineCodes().size(), 11);
    }

private:
    std::unique_ptr<SimServerFixture> m_fx;
    std::unique_ptr<SimClient> m_bystander;
};

QTEST_GUILESS_MAIN(TestSimServerHostile)
#include "tst_simserver_hostile.moc"
