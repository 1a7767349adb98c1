// The orvane-unit-sim program as a user runs it: a pseudo-terminal for local mode, a
// TCP connection to a server, the control lines on standard input.

#include "simunit_client.h"

#include "FrameReassembler.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Frames arriving on one connection or port, gathered as they come.
struct FrameSink
{
    // Holds the unfinished tail of a frame between feed calls, so a frame split across several
    // readyRead signals still comes out once, whole.
    FrameReassembler cutter;
    QList<QByteArray> frames;
    // Only the complete frames the reassembler returns are appended; bytes of a frame still in
    // progress stay in cutter until later input completes it.
    void feed(const QByteArray &bytes) { frames += cutter.feed(bytes); }
    // Re-read on every pass of the QTRY macros, so the count grows as the event loop delivers more
    // bytes into frames.
    int count(const std::function<bool(const QByteArray &)> &match) const
    {
        return int(std::count_if(frames.cbegin(), frames.cend(), match));
    }
};

// Report frames of one type (first object 04 41 01 type).
auto reportOfType(int type)
{
    // The type is captured by value, so the predicate outlives the call; reportOfType(7) matches a
    // frame whose byte 12 is 0x01 and whose bytes 14 to 17 are 04 41 01 07.
    return [type](const QByteArray &f) {
        return quint8(f.at(12)) == 0x01 && f.mid(14, 4) == QByteArray::fromHex("044101") + char(type);
    };
}

} // namespace

// Drives the built program as a child process: each test starts it through start(), talks to it
// over stdin, TCP and the pty link, and cleanup() stops whatever is left.
class tst_simunit_program : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void endToEnd();
    void terminationRemovesTheLink();

private:
    bool start(const QStringList &args);
    bool waitForOutput(const QString &text, int timeoutMs = 5000);
    QTcpSocket *accept(QTcpServer &server, FrameSink &sink);

    // Loaded once in initTestCase and used by every decode of a frame the unit sends.
    Catalogue m_catalogue;
    // Holds the pty symlinks the program is told to create; a fresh name is used per test.
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_proc;
    // All standard output since the last start(), never trimmed during a test, so waitForOutput
    // finds a text whenever it was printed, including before the wait began.
    QString m_output;
};

void tst_simunit_program::initTestCase()
{
    // Failing here stops the run before any test depends on a missing catalogue, folder or binary.
    QVERIFY(loadTestCatalogue(m_catalogue));
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo::exists(QStringLiteral(ORVANE_BIN_DIR "/orvane-unit-sim")));
}

void tst_simunit_program::cleanup()
{
    // Runs after every test, failed ones included; kill then wait up to 3 s so no program outlives
    // its test.
    if (m_proc && m_proc->state() != QProcess::NotRunning) {
        m_proc->kill();
        m_proc->waitForFinished(3000);
    }
    // Dropping the QProcess also drops its output connection; clearing m_output keeps one test's
    // lines from satisfying the next test's waits.
    m_proc.reset();
    m_output.clear();
}

bool tst_simunit_program::start(const QStringList &args)
{
    m_proc = std::make_unique<QProcess>();
    // Standard error goes straight to the test's own stderr; only standard output lands in
    // m_output.
    m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_proc.get(), &QProcess::readyReadStandardOutput, this,
            [this] { m_output += QString::fromLocal8Bit(m_proc->readAllStandardOutput()); });
    // Every run gets the database from the build folder first, then the test's own options.
    m_proc->start(QStringLiteral(ORVANE_BIN_DIR "/orvane-unit-sim"),
                  QStringList{"--db", ORVANE_BIN_DIR "/LocalData.mdb"} + args);
    // Succeeds only once the program has printed "ready" and a newline within 5 s, after which
    // control lines, the link and the connection can be relied on.
    return m_proc->waitForStarted(5000) && waitForOutput(QStringLiteral("ready\n"));
}

bool tst_simunit_program::waitForOutput(const QString &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // qWait keeps the event loop turning so the output lambda can append; a program that has
    // exited ends the wait early instead of using up the timeout.
    while (!m_output.contains(text) && !deadline.hasExpired() && m_proc->state() == QProcess::Running)
        QTest::qWait(10);
    // Checked again after the loop, so text printed just before the program exited still counts.
    return m_output.contains(text);
}

QTcpSocket *tst_simunit_program::accept(QTcpServer &server, FrameSink &sink)
{
    // Takes an already queued connection at once, otherwise waits up to 5 s and returns null on
    // timeout.
    if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
        return nullptr;
    QTcpSocket *s = server.nextPendingConnection();
    // The sink is captured by reference, so it must outlive the socket's signals.
    connect(s, &QTcpSocket::readyRead, this, [s, &sink] { sink.feed(s->readAll()); });
    // Bytes that arrived before the connection was hooked up get no later readyRead, so they are
    // fed here.
    sink.feed(s->readAll());
    return s;
}

void tst_simunit_program::endToEnd()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString link = m_dir.filePath(QStringLiteral("ttyProgram"));
    // Loopback port from the listener; 0.2 s heartbeat and 0.3 s alarm repeat and reboot keep
    // every step well inside the 5 s waits.
    QVERIFY(start({"--type", "3", "--id", "PROG0003", "--site", "0x01020304", "--pty", link, "--connect",
                   QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), "--heartbeat", "0.2",
                   "--alarm-repeat", "0.3", "--tick", "0", "--reboot-seconds", "0.3"}));
    // By the time "ready" is printed the link path must already be a symlink.
    QVERIFY(QFileInfo(link).isSymLink());

    // The server side: the unit announces itself, then keeps the link alive.
    FrameSink tcp;
    QTcpSocket *unit = accept(server, tcp);
    QVERIFY(unit);
    QTRY_VERIFY(!tcp.frames.isEmpty());
    // The first frame on the server link must pass every acceptance rule, and its item 0022
    // carries the id given with --id.
    const ClientView login = clientViewOfFrame(tcp.frames.first(), m_catalogue);
    QCOMPARE(login.acceptance.firstFailure(), AcceptanceRule::None);
    QCOMPARE(login.objectHex(0), QStringLiteral("04410106"));
    QCOMPARE(resolvedItems(login.record.ObjStr, "03", m_catalogue).value("0022").DestContent, QStringLiteral("PROG0003"));
    QTRY_VERIFY_WITH_TIMEOUT(tcp.count(reportOfType(7)) >= 2, 5000);
    // Every frame so far, the first one included, must carry a serial in 0x8000 to 0x8FFF, each
    // one above the previous, e.g. 0x8010 then 0x8011.
    QList<int> serials;
    for (const QByteArray &f : tcp.frames)
        serials << clientViewOfFrame(f, m_catalogue).record.SerialId;
    for (int i = 0; i < serials.size(); ++i) {
        QVERIFY(serials.at(i) >= 0x8000 && serials.at(i) <= 0x8FFF);
        if (i > 0)
            QCOMPARE(serials.at(i), serials.at(i - 1) + 1);
    }

    // The serial side: the client's identification poll.
    QSerialPort port(link);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    FrameSink serial;
    // Both port and sink are locals that live to the end of the test, so capturing by reference
    // holds.
    connect(&port, &QSerialPort::readyRead, this, [&] { serial.feed(port.readAll()); });
    port.write(bytesOfHex(fixed::kIdentify));
    QTRY_COMPARE(serial.frames.size(), 1);
    // The identify answer reports the type given with --type and, in items 0130 and 0131, the
    // address and port given with --connect.
    auto items = resolvedItems(clientViewOfFrame(serial.frames.at(0), m_catalogue).record.ObjStr, "01", m_catalogue);
    QCOMPARE(items.value("0003").SourceContent, QStringLiteral("03"));
    QCOMPARE(items.value("0022").DestContent, QStringLiteral("PROG0003"));
    QCOMPARE(items.value("0130").DestContent, QStringLiteral("127.0.0.1"));
    QCOMPARE(items.value("0131").DestContent, QString::number(server.serverPort()));

    // A reading changed at the console shows in the next query.
    m_proc->write("set 0562 -80\n");
    // The console answers each accepted control line with an OK line echoing code and value.
    QVERIFY(waitForOutput(QStringLiteral("OK 0562 = -80\n")));
    ClientComposer client;
    // The composer addresses the unit with the site and equipment numbers read from the identify
    // answer.
    client.link.OperateSiteNumber = items.value("0101").SourceContent;
    client.link.OperateEquipmentNumber = items.value("0102").SourceContent;
    port.write(client.wire("02", "04620500"));
    QTRY_COMPARE(serial.frames.size(), 2);
    QCOMPARE(resolvedItems(clientViewOfFrame(serial.frames.at(1), m_catalogue).record.ObjStr, "03", m_catalogue)
                 .value("0562").DestContent,
             QStringLiteral("-80"));
    m_proc->write("set 0562 loud\n");
    // The search covers all output since start, so any ERROR line satisfies it.
    QVERIFY(waitForOutput(QStringLiteral("ERROR")));

    // An alarm raised at the console reaches the server and is repeated until the
    // server acknowledges it.
    m_proc->write("alarm 0374 on\n");
    QVERIFY(waitForOutput(QStringLiteral("OK alarm 0374 on\n")));
    QTRY_VERIFY_WITH_TIMEOUT(tcp.count(reportOfType(1)) >= 2, 5000);
    const auto firstAlarm = std::find_if(tcp.frames.cbegin(), tcp.frames.cend(), reportOfType(1));
    // The repeat must equal the first alarm report byte for byte, serial included: the same frame
    // is sent again rather than a new one.
    QCOMPARE(*std::find_if(firstAlarm + 1, tcp.frames.cend(), reportOfType(1)), *firstAlarm);
    const ClientView alarm = clientViewOfFrame(*firstAlarm, m_catalogue);
    QCOMPARE(alarm.objectHex(1), QStringLiteral("04740301"));
    // The server's acknowledgement carries the four hex digits at offset 16 of alarm.truly.
    unit->write(client.wire("01", alarm.truly.mid(16, 4)));
    // The whole text is upper-cased after the serial is filled in as four hex digits, e.g. serial
    // 0x8005 gives "REPORT 8005 ACKNOWLEDGED".
    QVERIFY(waitForOutput(QStringLiteral("report %1 acknowledged").arg(alarm.record.SerialId, 4, 16).toUpper()));

    // Reboot over the server link: answered, then the unit drops the link and comes back.
    const int before = int(tcp.frames.size());
    unit->write(client.wire("03", "04800101"));
    QTRY_VERIFY(tcp.frames.size() > before
                && std::any_of(tcp.frames.cbegin() + before, tcp.frames.cend(),
                               [](const QByteArray &f) { return quint8(f.at(12)) == 0x03; }));
    QTRY_COMPARE(unit->state(), QAbstractSocket::UnconnectedState);
    // A fresh sink for the new connection, so leftover bytes in the old cutter cannot join its
    // frames.
    FrameSink again;
    QTcpSocket *unit2 = accept(server, again);
    QVERIFY(unit2);
    // Waits for the count of type-6 reports on the new connection to be exactly 1.
    QTRY_VERIFY(again.count(reportOfType(6)) == 1);
    QVERIFY(waitForOutput(QStringLiteral("back after reboot\n")));

    // The network test: reprogrammed over the serial link, the unit leaves its server
    // for the client's listener.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // Address and port are encoded through the catalogue with the parameters shown, then placed
    // after their object headers in the body below.
    const QString ip = FromNormalToASC("0130", "127.0.0.1", 0x23, 4, "00", m_catalogue);
    const QString newPort = FromNormalToASC("0131", QString::number(listener.serverPort()), 0x16, 2, "00", m_catalogue);
    port.write(ClientComposer::wireOfBody("0101" + items.value("0101").SourceContent
                                          + items.value("0102").SourceContent + "0200800103FF" + "073001" + ip
                                          + "053101" + newPort));
    const auto isSetReply = [](const QByteArray &f) { return quint8(f.at(12)) == 0x03; };
    // Exactly one frame with byte 12 equal to 0x03 on the serial side, with response flag "00".
    QTRY_COMPARE(serial.count(isSetReply), 1);
    QCOMPARE(clientViewOfFrame(*std::find_if(serial.frames.cbegin(), serial.frames.cend(), isSetReply), m_catalogue)
                 .record.ResponseFlag,
             QStringLiteral("00"));
    FrameSink test;
    QTcpSocket *tested = accept(listener, test);
    QVERIFY(tested);
    // Moving to the new listener also closes the connection to the first server.
    QTRY_COMPARE(unit2->state(), QAbstractSocket::UnconnectedState);
    // The listener's frames are answered on the new connection.
    tested->write(client.wire("02", "04700400"));
    QTRY_VERIFY(test.count([](const QByteArray &f) { return quint8(f.at(12)) == 0x02; }) == 1);

    // It reconnects when the server drops it.
    tested->abort();
    FrameSink third;
    QVERIFY(accept(listener, third));

    m_proc->write("quit\n");
    // After quit the program must exit normally with code 0 and have removed its symlink.
    QVERIFY(m_proc->waitForFinished(5000));
    QCOMPARE(m_proc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_proc->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void tst_simunit_program::terminationRemovesTheLink()
{
    const QString link = m_dir.filePath(QStringLiteral("ttyTerm"));
    // Only a pty link, no server: enough to check the link's life cycle.
    QVERIFY(start({"--type", "1", "--pty", link}));
    QVERIFY(QFileInfo(link).isSymLink());
    // terminate asks the program to stop rather than killing it, so it can still remove its link
    // and exit with 0.
    m_proc->terminate();
    QVERIFY(m_proc->waitForFinished(5000));
    QCOMPARE(m_proc->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());

    // Bad options are refused with a reason.
    QProcess bad;
    // No --db here: an invalid type must be refused before anything else, with exit code 2 and the
    // option named on standard error.
    bad.start(QStringLiteral(ORVANE_BIN_DIR "/orvane-unit-sim"), {"--type", "21"});
    QVERIFY(bad.waitForFinished(5000));
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY(bad.readAllStandardError().contains("--type"));
}

QTEST_GUILESS_MAIN(tst_simunit_program)
#include "tst_simunit_program.moc"
