// The orvane-server-sim program itself: options, the store kept across runs, and a
// real client socket against it.

#include "simserver_fixture.h"

#include "protocol/serverframes.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The path is joined at compile time from the ORVANE_BIN_DIR macro, so these tests run the program
// built alongside them.
const QString kProgram = QStringLiteral(ORVANE_BIN_DIR "/orvane-server-sim");

// Starts the program and reads the port from its first line.
quint16 startServer(QProcess &p, const QStringList &args)
{
    // Returns 0 in three cases: the program cannot be started, it exits before printing its port,
    // or nothing matching appears within 10 seconds. With "--port 0" the real port is known only
    // from this printed line, so "listening on port 41234" yields 41234.
    p.start(kProgram, args);
    if (!p.waitForStarted(5000))
        return 0;
    static const QRegularExpression re(QStringLiteral("listening on port (\\d+)"));
    QByteArray out;
    (void)QTest::qWaitFor([&] {
        // Standard output can arrive in pieces, so it is collected and the whole text is matched
        // on each poll.
        out += p.readAllStandardOutput();
        // A process that has already ended stops the wait at once instead of after the full 10
        // seconds.
        return re.match(QString::fromLatin1(out)).hasMatch() || p.state() == QProcess::NotRunning;
    }, 10000);
    // The wait's own result is ignored; only a match in the collected text counts.
    const auto m = re.match(QString::fromLatin1(out));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

void stop(QProcess &p)
{
    // Kill follows only if the program is still running 5 seconds after terminate. The waits make
    // sure the first run has ended before the second run opens the same store file.
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

class TestSimServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void servesAndKeepsItsStore()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("demo.db"));
        {
            QProcess p;
            const quint16 port = startServer(p, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                                                 QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--poll"),
                                                 QStringLiteral("0")});
            // On failure, the program's error output becomes the test message.
            QVERIFY2(port, p.readAllStandardError().constData());
            SimClient c;
            QVERIFY(c.connectTo(port));
            QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
            // The demo boosters come on line with their hosted units.
            QVERIFY(QTest::qWaitFor([&] {
                // Hosted units come on line some time after start, so the list is polled until
                // five boosters read "&01,".
                return c.ask(ServerFrames::listShown(QStringLiteral("alice")), QStringLiteral("12")).count(QLatin1String("&01,")) == 5;
            }, 10000));
            c.send(ServerFrames::deviceRequest(QStringLiteral("ORV1000004"), QStringLiteral("02"), QStringLiteral("04030000"),
                                               QStringLiteral("Garage")));
            QVERIFY(c.payload(QStringLiteral("01")).startsWith(QLatin1String("ORV1000004@127.0.0.1&")));
            // The first run expects "00Kept" for a new folder. The second run expects "01Kept" for
            // the same name, which shows the folder was written to the file.
            QCOMPARE(c.ask(ServerFrames::createFolder(QStringLiteral("alice"), QStringLiteral("Kept")), QStringLiteral("07")),
                     QStringLiteral("00Kept"));
            stop(p);
        }
        {
            // A second run on the same store, without seeding: what was written is there.
            QProcess p;
            // No "--seed" here, so everything the second run knows comes from the database file.
            const quint16 port = startServer(p, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                                                 QStringLiteral("--no-units")});
            QVERIFY(port);
            SimClient c;
            QVERIFY(c.connectTo(port));
            QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
            QCOMPARE(c.ask(ServerFrames::createFolder(QStringLiteral("alice"), QStringLiteral("Kept")), QStringLiteral("07")),
                     QStringLiteral("01Kept"));
            // No hosted units this time: every booster is off line.
            QCOMPARE(c.ask(ServerFrames::listShown(QStringLiteral("alice")), QStringLiteral("12")).count(QLatin1String("&00,")), 5);
            stop(p);
        }
    }

    // Each row is an option the program must reject with exit code 2.
    void badOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("port") << QStringList{"--port", "70000"};
        QTest::newRow("seed") << QStringList{"--seed", "everything"};
        QTest::newRow("unit") << QStringList{"--unit", "NOTYPE"};
    }
    void badOptions()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QProcess p;
        // The database goes to a fresh temporary directory, so a refused run cannot touch any
        // other store.
        p.start(kProgram, args << QStringLiteral("--db") << dir.filePath(QStringLiteral("x.db")));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSimServerProgram)
#include "tst_simserver_program.moc"
