// The TCP test strip of local mode against the simulated unit program: the unit on a
// pseudo-terminal is pointed at the client's test listener, the panel's query is
// repeated on the test thread, the strip counts what goes out and comes back, and
// stopping it shows the rate. Driven with clicks and keys as a user does.
#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "app/ClientApp.h"
#include "app/DmNet.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/MessagePane.h"
#include "app/TcpTestStrip.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "panels/PanelHost.h"
#include "platform/Waits.h"
#include "protocol/deviceframe.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// "…Send:12  Receive:11…" -> {12, 11}; {-1, -1} when the text has no counters.
QPair<int, int> counters(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("Send:(\\d+)  Receive:(\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? qMakePair(m.captured(1).toInt(), m.captured(2).toInt()) : qMakePair(-1, -1);
}

} // namespace

class TestTcpTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_unit;
    QByteArray m_unitOut;
    QByteArray m_unitErr; // with --verbose, one "<- HEX" line per frame the unit received
    QString m_pty;

    // Frames the unit received so far (on the cable and on TCP), as hex text.
    QStringList unitReceived() const
    {
        QStringList out;
        for (const QByteArray &line : m_unitErr.split('\n')) {
            const qsizetype at = line.indexOf("<- ");
            if (at >= 0)
                out << QString::fromLatin1(line.mid(at + 3).trimmed());
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        Waits::setScale(0.1);
        const QString program = ORVANE_BIN_DIR "/orvane-unit-sim";
        if (!QFile::exists(program))
            QSKIP("orvane-unit-sim is not built");
        m_pty = m_dir.filePath("ttyUnit");
        connect(&m_unit, &QProcess::readyReadStandardOutput, this, [this] { m_unitOut += m_unit.readAllStandardOutput(); });
        connect(&m_unit, &QProcess::readyReadStandardError, this, [this] { m_unitErr += m_unit.readAllStandardError(); });
        // The unit's frame log is debug output; the test run may switch debug off.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false\norvane.sim.unit.debug=true"));
        m_unit.setProcessEnvironment(env);
        m_unit.start(program, {"--type", "1", "--id", "TCP0001", "--site", "0x01020304", "--pty", m_pty, "--db",
                               ORVANE_BIN_DIR "/LocalData.mdb", "--tick", "0", "--heartbeat", "0", "--verbose"});
        QVERIFY(m_unit.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_unitOut.contains("ready"), 10000);
        ComPorts::addExtraPorts({m_pty});
    }

    void cleanupTestCase()
    {
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.terminate();
            m_unit.waitForFinished(3000);
        }
    }

    void packets_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("packets");
        QTest::newRow("nothing stored still pauses one interval") << 0 << 250 << 1;
        QTest::newRow("fits one") << 466 << 250 << 1;
        QTest::newRow("one over") << 467 << 250 << 2;
        QTest::newRow("exactly two") << 932 << 250 << 2;
        QTest::newRow("limit below the header") << 100 << 17 << 1;
    }

    void packets()
    {
        QFETCH(int, length);
        QFETCH(int, limit);
        QFETCH(int, packets);
        QCOMPARE(TcpTestStrip::packetsFor(length, limit), packets);
    }

    void countsAgainstTheUnit()
    {
        ScriptedDialogs boxes;
        netD().reset();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 listenPort = probe.serverPort();
        probe.close();

        ClientApp app;
        QString error;
        const QString db = writableDatabase(m_dir.path());
        QVERIFY(!db.isEmpty());
        QVERIFY2(app.start(db, m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        // The link as the login window makes it, on a free listener port, reporting the
        // loopback as this PC's address.
        login->rdoLocal->click();
        netD().catalogue.LoadLocalParameterList(*app.dataModule()->database());
        auto *link = new TLocalCom(
            [](quint8 result) { if (TfrmLogin *l = frmLogin()) l->OnChannelOpen(result); },
            [](const QString &type, const QString &code) { if (TfrmMain *m = frmMain()) m->OnComEquipmentWin(type, code); },
            [](const QString &code, const TCommPackList &items) { if (TfrmMain *m = frmMain()) m->OnRecQueryPack(code, items); },
            [](const QString &text, quint32 colour) { if (TfrmMain *m = frmMain()) m->CommInfoHint(text, colour); },
            listenPort, this);
        link->setLocalAddressProvider([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        netD().LocalCom = link;
        login->cboComDropDown();
        login->cboCom->setCurrentText(m_pty);
        login->show();
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!login->isVisible(), 10000);
        AlreadyLoggedIn gate(login);
        showAfterLogin(*main, gate, QSize(1100, 700));
        PanelHost *panels = main->panelHost();
        QTRY_VERIFY_WITH_TIMEOUT(panels->visibleIndex() >= 0, 15000);

        // The diagnostic view shows the strip.
        QVERIFY(main->pnTcpTest->isHidden());
        QTest::mouseDClick(main->Panel3, Qt::LeftButton);
        QVERIFY(main->pnTcpTest->isVisible());
        QCOMPARE(main->btnTcpTest->text(), QString("Tcp Test Start"));
        QCOMPARE(main->cboIntervalSeconds->currentText(), QString("500"));
        main->cboIntervalSeconds->setFocus();
        QTest::keyClicks(main->cboIntervalSeconds, "200");
        QCOMPARE(main->cboIntervalSeconds->currentText(), QString("200"));
        QCOMPARE(main->ComIntervalTime, 200);
        QCOMPARE(main->timRepeatQuery->interval(), 200);
        // Starting the test switches the automatic refresh off.
        main->menuItem("miOpenQuery")->setChecked(true);
        main->timRepeatQuery->start();

        QTest::mouseClick(main->btnTcpTest, Qt::LeftButton);
        QCOMPARE(main->btnTcpTest->text(), QString("Stop Tcp Test"));
        QCOMPARE(main->btnTcpTest->property("tag").toInt(), 1);
        QVERIFY(main->btnTcpTest->isEnabled());
        QVERIFY(!main->menuItem("miOpenQuery")->isChecked());
        QVERIFY(!main->timRepeatQuery->isActive());
        QVERIFY(!main->RepeatQueryStr.isEmpty());
        QVERIFY(netD().RepeatQueryThread);
        QCOMPARE(netD().RepeatQueryThread->FIntervalTime,
                 quint32(200 * TcpTestStrip::packetsFor(main->RepeatQueryStr.size(), netD().MaxPackageLen)));
        QTRY_VERIFY_WITH_TIMEOUT(!link->activeConnections().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->lblTcpCount->text().startsWith("Data Send:")
                                     && counters(main->lblTcpCount->text()).first >= 4
                                     && counters(main->lblTcpCount->text()).second >= 3,
                                 15000);
        QVERIFY(m_unitOut.contains("server: 127.0.0.1:" + QByteArray::number(listenPort)));
        const QString shots = windowShotsDir();
        QVERIFY(main->grab().save(shots + "/tcp-test-running.png"));

        QTest::mouseClick(main->btnTcpTest, Qt::LeftButton);
        const QString stopped = main->lblTcpCount->text();
        QVERIFY2(QRegularExpression("^Send:\\d+  Receive:\\d+  CorrectRate:[0-9.]+%$").match(stopped).hasMatch(),
                 qPrintable(stopped));
        QVERIFY(counters(stopped).first >= 4);
        QCOMPARE(main->btnTcpTest->text(), QString("Tcp Test Start"));
        QCOMPARE(main->btnTcpTest->property("tag").toInt(), 0);
        QVERIFY(!netD().RepeatQueryThread);
        QVERIFY(!link->isListening());
        const QString log = main->mmoCommInfo->toPlainText();
        for (const char *line : {"Check Network......", "Start Network Tcp Test......", "Stop Network Tcp Test"})
            QVERIFY2(log.contains(line), line);
        // Nothing more is sent once it stopped: two probe queries go out over the cable,
        // three and six periods after the stop (what was on its way at the stop has
        // arrived by the first), and the unit gets nothing between them.
        const int period = 200 * TcpTestStrip::packetsFor(main->RepeatQueryStr.size(), netD().MaxPackageLen);
        const QString probeA = QStringLiteral("04030000"); // 0003
        const QString probeB = QStringLiteral("04020100"); // 0102
        QTimer::singleShot(3 * period, link, [link, probeA] { link->SendToEquipment("02", probeA); });
        QTimer::singleShot(6 * period, link, [link, probeB] { link->SendToEquipment("02", probeB); });
        const auto objectsOf = [](const QString &hex) { return ResolveOnePackRecord(hex, nullptr).ObjStr; };
        QTRY_VERIFY_WITH_TIMEOUT(!unitReceived().isEmpty() && objectsOf(unitReceived().constLast()) == probeB, 10000);
        QStringList objects;
        for (const QString &frame : unitReceived())
            objects << objectsOf(frame);
        const qsizetype at = objects.lastIndexOf(probeA);
        QVERIFY(at >= 0);
        QCOMPARE(objects.size() - at, 2);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));

        // The status field shows the serial link, not a server's state.
        auto *state = main->findChild<QLabel *>(QStringLiteral("lblConnectionState"));
        QVERIFY(state);
        QCOMPARE(state->text(), QStringLiteral("Local ") + m_pty + QStringLiteral(": unit TCP0001 identified"));

        // A change of user ends a running test as its own button does.
        QTest::mouseClick(main->btnTcpTest, Qt::LeftButton);
        QCOMPARE(main->btnTcpTest->property("tag").toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!link->activeConnections().isEmpty(), 10000);
        boxes.confirmAnswers.enqueue(true);
        main->menuItem("miChangeUser")->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("Do you want to quit of the current user and log in again?"));
        QCOMPARE(main->btnTcpTest->text(), QString("Tcp Test Start"));
        QCOMPARE(main->btnTcpTest->property("tag").toInt(), 0);
        QVERIFY(!netD().RepeatQueryThread);
        QVERIFY(!link->isListening());
        QCOMPARE(link->OperateMode, quint8(1));
        QVERIFY(main->mmoCommInfo->toPlainText().endsWith(QStringLiteral("Stop Network Tcp Test")));
        link->CloseCom();
        netD().LocalCom = nullptr;
        delete link;
    }
};

QTEST_MAIN(TestTcpTest)
#include "tst_app_tcptest.moc"
