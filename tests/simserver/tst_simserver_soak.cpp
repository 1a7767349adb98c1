// A bounded soak: 50 concurrent clients, each sending 1,000 frames (keep-alive echoes,
// list requests and device traffic to hosted units) back to back, against a server
// running in its own thread; every reply arrives, in order, and the server is still
// serving afterwards.

#include "simserver_fixture.h"

#include "protocol/serverframes.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

// The server lives and works on its own thread; the test talks to it only by socket
// (and by blocking calls into that thread).
class ServerThread
{
public:
    // The thread starts before the context object moves to it, so every functor queued on the
    // context runs on the server thread.
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    // The server is destroyed on its own thread, and only then is the thread stopped and joined.
    ~ServerThread()
    {
        run([this] { m_server.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    template<typename F>
    void run(F f)
    {
        // BlockingQueuedConnection makes the caller wait until f has run, so lambdas may safely
        // capture locals by reference. Calling this from the server thread itself would deadlock.
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }
    // True only if three things hold: seeding succeeds, listening on localhost with a free port
    // succeeds, and within 5 seconds as many units are on line as were hosted.
    bool start()
    {
        bool ok = false;
        run([&] {
            ServerSimOptions options;
            options.databasePath = m_dir.filePath(QStringLiteral("server.db"));
            options.cataloguePath = SimServerFixture::catalogue();
            options.pollIntervalMs = 0;
            options.lineStateIntervalMs = 0;
            options.unitFactory = [](const QString &code, const QString &type, const Catalogue *) {
                // Every unit is a ZeroUnitBackend whose type is the stored type read as
                // hexadecimal, so "1A" gives 26.
                return std::unique_ptr<UnitBackend>(std::make_unique<ZeroUnitBackend>(code, quint8(type.toUInt(nullptr, 16))));
            };
            m_server = std::make_unique<ServerSim>(options);
            ok = m_server->seedDemo() && m_server->start(0, QHostAddress::LocalHost);
            m_hosted = m_server->hostStoredUnits();
            m_port = m_server->port();
        });
        // Each poll is a blocking call into the server thread; the && skips the wait entirely when
        // start failed.
        return ok && QTest::qWaitFor([&] {
            int online = 0;
            run([&] { online = int(m_server->units().onlineCodes().size()); });
            return online == m_hosted;
        }, 5000);
    }
    quint16 port() const { return m_port; }
    int sessions()
    {
        int n = 0;
        run([&] { n = int(m_server->sessions().size()); });
        return n;
    }

private:
    // Declared first, so it is destroyed last, after the server and its thread are gone.
    QTemporaryDir m_dir;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<ServerSim> m_server;
    quint16 m_port = 0;
    int m_hosted = 0;
};

} // namespace

class TestSimServerSoak : public QObject
{
    Q_OBJECT

private slots:
    // Fifty clients log in round-robin as alice, bob and dave, giving 17, 17 and 16 clients each.
    // Each client sends one burst of 1,000 frames, then every reply is checked for its kind, its
    // content and its order.
    void fiftyClientsThousandFrames()
    {
        constexpr int kClients = 50;
        constexpr int kFrames = 1000;
        ServerThread fx;
        QVERIFY(fx.start());

        struct Who { QString user, code, name; };
        const Who who[] = {{"alice", "ORV1000004", "Garage"}, {"bob", "ORV2000001", "Shop 12"}, {"dave", "ORV4000001", "Boat"}};
        std::vector<std::unique_ptr<SimClient>> clients;
        QHash<QString, QString> lists;
        for (int k = 0; k < kClients; ++k) {
            auto c = std::make_unique<SimClient>();
            QVERIFY(c->connectTo(fx.port()));
            const Who &w = who[k % 3];
            QVERIFY(c->login(w.user, w.user + QStringLiteral("1234")));
            // The first client of each user records that user's equipment list, and every later
            // list reply must equal it.
            if (!lists.contains(w.user))
                lists.insert(w.user, c->ask(ServerFrames::loadUserEquipment(w.user), QStringLiteral("10")));
            clients.push_back(std::move(c));
        }

        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < kClients; ++k) {
            const Who &w = who[k % 3];
            QString burst;
            for (int i = 0; i < kFrames; ++i) {
                // Indices 25, 75, ..., 975 send device requests, 20 in all. Other indices ending
                // in 9 send list requests, 100 in all. The two never clash, because i % 50 == 25
                // means i ends in 5. The remaining 880 indices are echoes.
                if (i % 50 == 25)
                    burst += ServerFrames::deviceRequest(w.code, QStringLiteral("02"), QStringLiteral("04030000"), w.name);
                else if (i % 10 == 9)
                    burst += ServerFrames::loadUserEquipment(w.user);
                else
                    burst += QStringLiteral("*41c%1-%2*").arg(k).arg(i);
            }
            // The whole burst goes out in one send, so the server receives the frames back to
            // back.
            clients[k]->send(burst);
        }
        const auto all = [&] {
            for (const auto &c : clients)
                if (c->frames().size() < kFrames)
                    return false;
            return true;
        };
        // Done once every client holds at least 1,000 frames; the test fails after 30 seconds.
        QVERIFY(QTest::qWaitFor(all, 30000));
        qInfo("50 x 1000 frames answered in %lld ms", timer.elapsed());

        for (int k = 0; k < kClients; ++k) {
            const Who &w = who[k % 3];
            const QList<ServerCut> &frames = clients[k]->frames();
            QCOMPARE(frames.size(), kFrames);
            int echo = 0, echoes = 0, list = 0, device = 0;
            for (int i = 0; i < kFrames; ++i) {
                const ServerCut &f = frames.at(i);
                if (f.code == QLatin1String("41")) {
                    // Echoes come back in the order they were sent, none missing.
                    while (echo % 10 == 9 || echo % 50 == 25)
                        ++echo;
                    // The loop above skips indices taken by other frames. After echo 8 the next
                    // expected echo is index 10; after 24 it is 26.
                    QCOMPARE(f.payload, QStringLiteral("c%1-%2").arg(k).arg(echo));
                    ++echo;
                    ++echoes;
                } else if (f.code == QLatin1String("10")) {
                    QCOMPARE(f.payload, lists.value(w.user));
                    ++list;
                } else if (f.code == QLatin1String("01")) {
                    // A device reply carries the unit code before '@' and the booster name after
                    // '#'.
                    QVERIFY(f.payload.startsWith(w.code + QLatin1Char('@')));
                    QVERIFY(f.payload.endsWith(QLatin1Char('#') + w.name));
                    ++device;
                } else {
                    QFAIL(qPrintable(QStringLiteral("unexpected frame %1%2").arg(f.code, f.payload.left(40))));
                }
            }
            // Each client gets 20 device replies, 100 list replies and 880 echoes.
            QCOMPARE(device, kFrames / 50);
            QCOMPARE(list, kFrames / 10);
            QCOMPARE(echoes, kFrames - kFrames / 50 - kFrames / 10);
        }
        // No session was dropped under the load.
        QCOMPARE(fx.sessions(), kClients);

        // Still serving.
        SimClient late;
        QVERIFY(late.connectTo(fx.port()));
        // A fresh login after the soak shows the server still answers new clients.
        QVERIFY(late.login(QStringLiteral("super"), QStringLiteral("super1234")));
    }
};

QTEST_GUILESS_MAIN(TestSimServerSoak)
#include "tst_simserver_soak.moc"
