// A simulated unit on a real pseudo-terminal, talked to through QSerialPort the way
// the client's local link does.

#include "simunit_client.h"

#include "FrameReassembler.h"
#include "UnitEngine.h"
#include "UnitSerialLink.h"
#include "UnitSimulator.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs a UnitSimulator in this process and reaches it through its pty as the client's local link
// does; init builds a fresh unit per test, so the unit's own serial counting starts over and tests
// can expect serial 1.
class tst_simunit_pty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fixedFramesOverSerial();
    void frameSplitAcrossChunks();
    void noiseBetweenFrames();
    void alarmReportRepeatsUntilAcknowledged();
    void reportsGoOutOnceAClientIsOnTheLine();
    void rebootKeepsTheUnitSilent();
    void linkPathHandling();

private:
    void write(const QByteArray &bytes);

    Catalogue m_catalogue;
    QTemporaryDir m_dir;
    std::unique_ptr<UnitSimulator> m_sim;
    std::unique_ptr<QSerialPort> m_port;
    FrameReassembler m_cutter;
    // Fed by the port's readyRead, so it grows only while the event loop runs, e.g. inside the
    // QTRY macros.
    QList<QByteArray> m_frames; // what the unit wrote, un-escaped
};

void tst_simunit_pty::initTestCase()
{
    QVERIFY(loadTestCatalogue(m_catalogue));
    QVERIFY(m_dir.isValid());
}

void tst_simunit_pty::init()
{
    UnitSimulator::Options options;
    options.heartbeatMs = 0;
    options.tickMs = 0;
    // 300 ms for alarm repeat and reboot keeps those waits far below the 3 s limits used below.
    options.alarmRepeatMs = 300;
    options.rebootMs = 300;
    // Site 0x00C0FFEE is checked later as item 0101 in reversed byte order, "EEFFC000".
    m_sim = std::make_unique<UnitSimulator>(new UnitEngine(1, QStringLiteral("PTY0001"), 0x00C0FFEE, m_catalogue),
                                            options);
    const QString link = m_dir.filePath(QStringLiteral("ttyUnit"));
    QString error;
    // The simulator creates the symlink at this path; its error text is shown if it cannot.
    QVERIFY2(m_sim->openSerial(link, &error), qPrintable(error));

    m_port = std::make_unique<QSerialPort>(link);
    m_port->setBaudRate(9600);
    QVERIFY2(m_port->open(QIODevice::ReadWrite), qPrintable(m_port->errorString()));
    m_frames.clear();
    m_cutter.reset();
    // A fresh cutter and frame list per test, so no bytes of one test's frames leak into the next.
    connect(m_port.get(), &QSerialPort::readyRead, this, [this] { m_frames += m_cutter.feed(m_port->readAll()); });
}

void tst_simunit_pty::cleanup()
{
    // The port is closed first, then the simulator, which owns the link.
    m_port.reset();
    m_sim.reset();
}

void tst_simunit_pty::write(const QByteArray &bytes)
{
    QCOMPARE(m_port->write(bytes), qint64(bytes.size()));
    // waitForBytesWritten can return false when everything was already flushed, so an empty write
    // buffer also counts.
    QVERIFY(m_port->waitForBytesWritten(1000) || m_port->bytesToWrite() == 0);
}

void tst_simunit_pty::fixedFramesOverSerial()
{
    write(bytesOfHex(fixed::kIdentify));
    QTRY_COMPARE(m_frames.size(), 1);
    ClientView v = clientViewOfFrame(m_frames.at(0), m_catalogue);
    QCOMPARE(v.acceptance.firstFailure(), AcceptanceRule::None);
    QCOMPARE(v.record.AgreementType, QStringLiteral("03"));
    auto items = resolvedItems(v.record.ObjStr, QStringLiteral("01"), m_catalogue);
    QCOMPARE(items.value("0003").SourceContent, QStringLiteral("01"));
    QCOMPARE(items.value("0022").DestContent, QStringLiteral("PTY0001"));
    // The site number 0x00C0FFEE appears in item 0101 byte-reversed: EE FF C0 00.
    QCOMPARE(items.value("0101").SourceContent, QStringLiteral("EEFFC000"));

    write(bytesOfHex(fixed::kNetworkQuery));
    QTRY_COMPARE(m_frames.size(), 2);
    v = clientViewOfFrame(m_frames.at(1), m_catalogue);
    // The first reply in a fresh simulator carries serial 1; the items come back in the order
    // 0130, 0131, 0133.
    QCOMPARE(v.record.SerialId, 1);
    QCOMPARE(v.rawCodes(), (QStringList{"0130", "0131", "0133"}));

    // A query as the client's local link composes it after identification.
    ClientComposer client;
    client.link.OperateSiteNumber = items.value("0101").SourceContent;
    client.link.OperateEquipmentNumber = items.value("0102").SourceContent;
    // The reply to the next query must carry 0x5FFF, one above the counter set here.
    client.counter.setValue(0x5FFE);
    // An attenuation of our choosing, checked as the unit holds it.
    QVERIFY(m_sim->execute(QStringLiteral("set 0470 13")).startsWith(QLatin1String("OK")));
    // The unit holds the value 13 as the single byte 0x0D.
    QCOMPARE(m_sim->engine()->value("0470").toHex(), QByteArray("0d"));
    // Two objects in one query; the literals join into one hex string.
    write(client.wire("02", "04700400" "04420500"));
    QTRY_COMPARE(m_frames.size(), 3);
    v = clientViewOfFrame(m_frames.at(2), m_catalogue);
    // Seen once under the sanitizers at high load: a third frame with serial 1. Say
    // what the unit wrote if it comes back.
    QVERIFY2(v.record.SerialId == 0x5FFF, qPrintable(QStringLiteral("frames: ") + QString::fromLatin1(m_frames.at(0).toHex()) + u' '
                                                     + QString::fromLatin1(m_frames.at(1).toHex()) + u' '
                                                     + QString::fromLatin1(m_frames.at(2).toHex())));
    QCOMPARE(v.record.ResponseFlag, QStringLiteral("00"));
    items = resolvedItems(v.record.ObjStr, QStringLiteral("01"), m_catalogue);
    QCOMPARE(items.value("0470").DestContent, QStringLiteral("13"));
    QCOMPARE(items.value("0470").SourceContent, QStringLiteral("0D"));
    // Item 0542 is checked only for being at most -65.
    QVERIFY(items.value("0542").DestContent.toInt() <= -65);
}

void tst_simunit_pty::frameSplitAcrossChunks()
{
    const QByteArray frame = bytesOfHex(fixed::kNetworkQuery);
    const UnitSerialLink *link = m_sim->serialLink();
    // Pieces of 3, 10 and 17 bytes, then the rest; cut points fall inside the frame, not on flags.
    const QList<QByteArray> pieces{frame.left(3), frame.mid(3, 10), frame.mid(13, 17), frame.mid(30)};
    qint64 sent = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        write(pieces.at(i));
        sent += pieces.at(i).size();
        // Each piece reaches the unit by itself; only the last completes the frame.
        QTRY_COMPARE(link->bytesReceived(), sent);
        QCOMPARE(link->framesWritten(), i == pieces.size() - 1 ? 1 : 0);
    }
    QTRY_COMPARE(m_frames.size(), 1);
    QCOMPARE(clientViewOfFrame(m_frames.at(0), m_catalogue).rawCodes(), (QStringList{"0130", "0131", "0133"}));
}

void tst_simunit_pty::noiseBetweenFrames()
{
    ClientComposer client;
    client.link.OperateSiteNumber = QStringLiteral("78563412");
    client.link.OperateEquipmentNumber = QStringLiteral("FF");
    // The noise includes 0x5E, the first byte of the escape pairs checked in the reassembler
    // tests.
    const QByteArray noise = QByteArray::fromHex("00FF5E0102");
    const QByteArray first = client.wire("02", "04700400");
    const QByteArray second = client.wire("02", "04710400");
    write(noise + first + noise + noise + second + noise);
    QTRY_COMPARE(m_frames.size(), 2);
    const ClientView a = clientViewOfFrame(m_frames.at(0), m_catalogue);
    const ClientView b = clientViewOfFrame(m_frames.at(1), m_catalogue);
    // Noise neither starts a frame nor costs a reply: two answers, serials 1 and 2, in order.
    QCOMPARE(a.record.SerialId, 1);
    QCOMPARE(a.rawCodes(), QStringList{"0470"});
    QCOMPARE(b.record.SerialId, 2);
    QCOMPARE(b.rawCodes(), QStringList{"0471"});
}

void tst_simunit_pty::alarmReportRepeatsUntilAcknowledged()
{
    // The client talks to the unit first (reports go out only to a listening client).
    write(bytesOfHex(fixed::kNetworkQuery));
    QTRY_COMPARE(m_frames.size(), 1);

    QCOMPARE(m_sim->execute(QStringLiteral("alarm 0354 on")), QStringLiteral("OK alarm 0354 on"));
    QTRY_COMPARE(m_frames.size(), 2);
    const ClientView report = clientViewOfFrame(m_frames.at(1), m_catalogue);
    QCOMPARE(report.acceptance.firstFailure(), AcceptanceRule::None);
    QCOMPARE(report.record.OperateFlag, QStringLiteral("01"));
    QVERIFY(report.record.SerialId >= 0x8000 && report.record.SerialId <= 0x8FFF);
    QCOMPARE(report.record.ObjStr.mid(6, 2), QStringLiteral("01")); // the client acknowledges type 1
    // The value starts with two spaces; the comparison is exact.
    QCOMPARE(resolvedItems(report.record.ObjStr, "01", m_catalogue).value("0354").DestContent,
             QStringLiteral("  Alert"));

    // Unacknowledged: the same report again.
    QTRY_COMPARE_WITH_TIMEOUT(m_frames.size(), 3, 3000);
    QCOMPARE(m_frames.at(2), m_frames.at(1));

    // The client's acknowledgement stops it.
    ClientComposer client;
    client.link.OperateSiteNumber = QStringLiteral("EEFFC000");
    // The acknowledgement carries the four hex digits at offset 16 of report.truly, addressed to
    // site EEFFC000.
    write(client.wire("01", report.truly.mid(16, 4)));
    QTRY_COMPARE(m_sim->engine()->unacknowledgedAlarms(), 0);
}

void tst_simunit_pty::reportsGoOutOnceAClientIsOnTheLine()
{
    // Nobody has spoken on the line yet: a report would wait in the terminal for
    // whoever opens it next.
    QVERIFY(m_sim->execute(QStringLiteral("alarm 0354 on")).startsWith("OK"));
    // The alarm is raised yet nothing was written, as no client has spoken on the line.
    QCOMPARE(m_sim->serialLink()->framesWritten(), 0);

    // A client that identifies the unit is on the line: reports are not held back from
    // it, whatever it is doing.
    write(bytesOfHex(fixed::kIdentify));
    QTRY_COMPARE(m_frames.size(), 1);
    QVERIFY(m_sim->execute(QStringLiteral("alarm 0358 on")).startsWith("OK"));
    QTRY_COMPARE(m_frames.size(), 2);
    // Byte 12 equal to 0x01, as in the alarm reports above.
    QCOMPARE(quint8(m_frames.at(1).at(12)), quint8(0x01));
    QVERIFY(m_sim->execute(QStringLiteral("report 0358")).startsWith("OK"));
    QTRY_COMPARE(m_frames.size(), 3);
    QCOMPARE(quint8(m_frames.at(2).at(12)), quint8(0x01));
    // 0470 is accepted by set but refused for report.
    QVERIFY(m_sim->execute(QStringLiteral("report 0470")).startsWith("ERROR"));
}

void tst_simunit_pty::rebootKeepsTheUnitSilent()
{
    ClientComposer client;
    client.link.OperateSiteNumber = QStringLiteral("78563412");
    client.link.OperateEquipmentNumber = QStringLiteral("FF");
    // A reboot request; the unit answers it with response flag "00" before it goes quiet.
    write(client.wire("03", "04800101"));
    QTRY_COMPARE(m_frames.size(), 1);
    QCOMPARE(clientViewOfFrame(m_frames.at(0), m_catalogue).record.ResponseFlag, QStringLiteral("00"));
    QTRY_VERIFY(m_sim->isRebooting());

    const qint64 before = m_sim->serialLink()->bytesReceived();
    write(client.wire("02", "04700400"));
    // The query reaches the unit, shown by the growing byte count, yet frames written stays at the
    // one reboot answer.
    QTRY_VERIFY(m_sim->serialLink()->bytesReceived() > before);
    QCOMPARE(m_sim->serialLink()->framesWritten(), 1); // not answered while restarting

    // The spy exists before waiting, so a rebooted signal sent during the wait is counted.
    QSignalSpy back(m_sim.get(), &UnitSimulator::rebooted);
    QVERIFY(back.wait(3000));
    write(client.wire("02", "04700400"));
    // After rebooting the same query is answered again.
    QTRY_COMPARE(m_frames.size(), 2);
}

void tst_simunit_pty::linkPathHandling()
{
    // A file that is not a link is never replaced.
    const QString plain = m_dir.filePath(QStringLiteral("notalink"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // A link of its own, outside any simulator, to test path rules alone.
    UnitSerialLink link;
    QString error;
    QVERIFY(!link.open(plain, &error));
    QVERIFY(error.contains(plain));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The refused open left the file's content untouched.
    QCOMPARE(f.readAll(), QByteArray("keep"));

    // A stale link is replaced, and removed again on close.
    const QString stale = m_dir.filePath(QStringLiteral("stale"));
    // A symlink to a path that does not exist, as a crashed run might leave behind.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/pts"), stale));
    QVERIFY2(link.open(stale, &error), qPrintable(error));
    // The replaced link now points at the link's pty device.
    QCOMPARE(QFileInfo(stale).symLinkTarget(), link.deviceName());
    link.close();
    QVERIFY(!QFileInfo(stale).isSymLink());
}

QTEST_GUILESS_MAIN(tst_simunit_pty)
#include "tst_simunit_pty.moc"
