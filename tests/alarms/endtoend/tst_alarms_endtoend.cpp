// Alarm watch of the whole client as ClientApp wires it, against the simulated
// monitoring server over a real socket: the roll-call asks every on-line booster once
// a period, alarms of a booster that is neither selected nor of the selected model
// reach the log and the tray, and the log with its acknowledgements survives a
// restart of the client.
#include "../../support/ClientLogin.h"
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "app/ClientApp.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmLogStore.h"
#include "app/alarms/AlarmMonitor.h"
#include "app/alarms/AlarmRollCall.h"
#include "app/query/QueryController.h"
#include "core/NetD.h"
#include "platform/Waits.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#ifdef ORVANE_HAVE_SIM_UNIT
#include "UnitEngine.h"

// A hosted unit run by the unit simulator's engine; the test raises its alarms.
class AlarmUnit : public UnitBackend
{
public:
    // The engine receives the type read as hexadecimal, so "05" gives 5 and "10" gives 16, and
    // text that is not hex gives 0. It also receives the code and a number built from the code's
    // hash: the hash's low 16 bits added to 0x00030000. That number always lies between 0x00030000
    // and 0x0003FFFF and depends only on the code.
    AlarmUnit(const QString &type, const QString &code, const Catalogue &catalogue)
        : engine(int(type.toUInt(nullptr, 16)), code, 0x00030000u + quint32(qHash(code) & 0xFFFF), catalogue)
    {
    }
    // Each frame the simulated server passes to this unit is counted before the engine answers it.
    // rollCallFindsAlarmsOfAnotherModel later checks the count to prove that the roll-call's asks
    // reached the wire.
    QByteArray handleFrame(const QByteArray &request) override
    {
        ++requests;
        return engine.handleFrame(request);
    }
    // The test calls setAlarm on the engine directly to raise and clear alarms, without going
    // through the wire.
    UnitEngine engine;
    // This counter is read only by rollCallFindsAlarmsOfAnotherModel, after the first round of
    // asks.
    int requests = 0;
};
#endif

// With this declaration, QSignalSpy can store the Notification argument of AlarmMonitor::notified
// and give it back through value<>(). The qRegisterMetaType call in initTestCase is also needed
// for the spy.
Q_DECLARE_METATYPE(alarmstate::Notification)

class TestAlarmsEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // One simulated server serves every test function. It is started once in initTestCase, in the
    // temporary folder.
    SimServer m_sim;
    // The gate is kept as a member so that it outlives loginAndShow. Each login replaces it, which
    // ends the previous gate.
    std::unique_ptr<AlreadyLoggedIn> m_gate;
#ifdef ORVANE_HAVE_SIM_UNIT
    // These are raw pointers to units that the server owns, keyed by booster code. The factory in
    // initTestCase fills the hash as the server creates each unit.
    QHash<QString, AlarmUnit *> m_units;
#endif

    // The poll period must be in ClientConfig.ini before app.start reads the configuration. The
    // method returns false if start fails or if the login window is still visible after 10 s.
    bool loginAndShow(ClientApp &app, double pollMinutes)
    {
        // netD() is one object shared by every ClientApp in this process. Resetting it stops the
        // second run in logSurvivesRestart from inheriting the first run's state.
        netD().reset();
        IniFile ini(m_dir.filePath("ClientConfig.ini"));
        // The period is stored as text; for example, 0.1 is written as "0.1" and 0 as "0".
        ini.writeString("Set", "AlarmPollMinutes", QString::number(pollMinutes));
        QString error;
        if (!app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error))
            return false;
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        // The port comes from the simulated server and is set after start but before the login
        // click.
        netD().ServerPort = m_sim.port();
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText("alice");
        login->edtPassword->setText("alice1234");
        login->show();
        // The login slot is called directly rather than through a mouse click on the button.
        login->btnLoginClick();
        // A hidden login window is taken as the sign that the login succeeded.
        if (!QTest::qWaitFor([login] { return !login->isVisible(); }, 10000))
            return false;
        m_gate = std::make_unique<AlreadyLoggedIn>(login);
        showAfterLogin(*main, *m_gate);
        return true;
    }

    // The whole tree is expanded so that the node has a visual rectangle, and scrolled into view
    // before its centre is clicked as a user would click it. If the text is not found, QVERIFY
    // returns from this helper only.
    static void clickTreeText(TfrmMain *main, const QString &text)
    {
        QAbstractItemModel *model = main->TreeView->model();
        main->TreeView->expandAll();
        const QModelIndex index = findTreeText(model, text);
        QVERIFY(index.isValid());
        main->TreeView->scrollTo(index);
        QTest::mouseClick(main->TreeView->viewport(), Qt::LeftButton, {}, main->TreeView->visualRect(index).center());
    }

    // Scans from row 0 and returns the first row whose booster and target state match. The log is
    // kept newest first, so this is the newest such change. Returns -1 if there is none.
    static int rowOf(const AlarmLogModel *log, const QString &booster, alarmstate::State to)
    {
        for (int r = 0; r < log->rowCount(); ++r)
            if (log->entryAt(r).booster == booster && log->entryAt(r).to == to)
                return r;
        return -1;
    }

private slots:
    // Without the unit simulator, the whole class is skipped here, and both test functions compile
    // to empty bodies.
    void initTestCase()
    {
#ifndef ORVANE_HAVE_SIM_UNIT
        QSKIP("the unit simulator is not part of the build");
#else
        qRegisterMetaType<alarmstate::Notification>();
        // The user's data folder of this test: the alarm log file goes there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        // Every test in this file runs with the program's waits scaled by 0.1.
        Waits::setScale(0.1);
        SimServerSetup setup;
        // The server calls this factory for each unit it hosts. The test keeps a raw pointer
        // before handing ownership to the server.
        setup.unitFactory = [this](const QString &code, const QString &type, const Catalogue *catalogue) {
            auto unit = std::make_unique<AlarmUnit>(type, code, *catalogue);
            m_units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        // If the server cannot start, its error text becomes the failure message.
        QVERIFY2(m_sim.start(m_dir.path(), setup), qPrintable(m_sim.errorString()));
#endif
    }

    void rollCallFindsAlarmsOfAnotherModel()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        ScriptedDialogs boxes;
        ClientApp app;
        const double minutes = 0.1;   // a period of 6 s
        // 0.1 min × 60000 = 6000 ms. The roll-call must report exactly this period.
        const qint64 period = qint64(minutes * 60000);
        QVERIFY(loginAndShow(app, minutes));
        TfrmMain *main = app.mainWindow();
        auto *monitor = main->findChild<AlarmMonitor *>("AlarmMonitor");
        auto *rollCall = main->findChild<AlarmRollCall *>("AlarmRollCall");
        QVERIFY(monitor && rollCall);
        QCOMPARE(rollCall->periodMsecs(), period);

        // Who is asked when, and that nobody is asked while an answer is awaited.
        QElapsedTimer clock;
        // The clock timestamps each ask for the spacing checks and supplies the times passed to
        // setAlarm.
        clock.start();
        QList<QPair<QString, qint64>> asked;
        QString awaited;
        bool overlapped = false;
        // An ask that arrives while the previous code still awaits its readings sets overlapped. A
        // readingsResolved for the awaited code clears that code.
        connect(rollCall, &AlarmRollCall::asked, this, [&](const QString &code) {
            overlapped = overlapped || !awaited.isEmpty();
            awaited = code;
            asked.append({code, clock.elapsed()});
        });
        connect(QueryController::of(main), &QueryController::readingsResolved, this, [&](const QString &code) {
            if (code == awaited)
                awaited.clear();
        });

        // Waits until five entries are on line. The first-round check below compares the asks
        // against these five codes.
        QTRY_COMPARE_WITH_TIMEOUT(netD().lstAlertImage.size(), 5, 10000);
        // The user looks at Front Desk (model 05) ...
        clickTreeText(main, "Front Desk");
        // Clicking the tree node is what makes Front Desk the booster being operated.
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, QString("ORV1000003"), 5000);
        QCOMPARE(netD().OperateEquipmentType, QString("05"));
        // ... while Cold Store (model 02) raises an alarm that model 05 does not have.
        AlarmUnit *cold = m_units.value("ORV1000002");
        QVERIFY(cold);
        // The alarm is raised on the unit itself; only a roll-call ask can bring it to the client.
        QVERIFY(!cold->engine.setAlarm("0364", true, clock.elapsed()).isEmpty());

        // The spy starts after the alarm is raised, so only notifications from the roll-call's
        // discovery count.
        QSignalSpy told(monitor, &AlarmMonitor::notified);
        // Four periods (24 s) leave room for the roll-call to reach Cold Store.
        QTRY_COMPARE_WITH_TIMEOUT(int(monitor->states().state("ORV1000002")), int(alarmstate::State::Alarm), 4 * period);
        const int row = rowOf(monitor->log(), "Cold Store", alarmstate::State::Alarm);
        QVERIFY(row >= 0);
        QCOMPARE(monitor->log()->entryAt(row).folder, QString("Warehouse"));
        QVERIFY(monitor->log()->entryAt(row).alarms.contains("0364"));
        QCOMPARE(monitor->states().alarmCount(), 1);
        QVERIFY2(monitor->tray()->toolTip().contains("1 in alarm"), qPrintable(monitor->tray()->toolTip()));
        QVERIFY(!told.isEmpty());
        QVERIFY(told.last().first().value<alarmstate::Notification>().text.startsWith("Cold Store is in alarm"));
        // The panel on screen stays Front Desk's; the roll-call's reply fills no cache.
        QCOMPARE(netD().OperateEquipmentCode, QString("ORV1000003"));
        // No history-query entry may start with Cold Store's code, so the roll-call's reply
        // reaches the alarm watch only.
        for (const QString &entry : main->lstHistoryQueryPack)
            QVERIFY2(!entry.startsWith("ORV1000002"), qPrintable(entry));

        // Within one round every on-line booster is asked once, spread over the period.
        QTRY_VERIFY_WITH_TIMEOUT(asked.size() >= 5, 3 * period);
        // The first five asks must name exactly the five on-line codes, so each is asked once in
        // the round.
        QSet<QString> firstRound;
        for (int i = 0; i < 5; ++i)
            firstRound.insert(asked.at(i).first);
        QSet<QString> online;
        // The code is the text before '#'. An entry without '#' gives indexOf -1, and left(-1)
        // then returns the whole entry.
        for (const QString &entry : std::as_const(netD().lstAlertImage))
            online.insert(entry.left(entry.indexOf('#')));
        QCOMPARE(firstRound, online);
        // The first and fifth asks must be less than 6000 ms apart, so the round fits in one
        // period.
        QVERIFY2(asked.at(4).second - asked.at(0).second < period,
                 qPrintable(QString::number(asked.at(4).second - asked.at(0).second)));
        // Spread, not in one burst: the last of the round comes after half the period.
        QVERIFY(asked.at(4).second - asked.at(0).second >= period / 2);
        // No ask was sent while an answer was still awaited.
        QVERIFY(!overlapped);
        // The wire saw them: every on-line unit got a request.
        for (const QString &code : online)
            QVERIFY2(m_units.value(code)->requests > 0, qPrintable(code));

        // The alarm clears: back to normal, the tray follows.
        told.clear();
        // Clearing uses the same clock, so the cleared time follows the raised time.
        QVERIFY(!cold->engine.setAlarm("0364", false, clock.elapsed()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(int(monitor->states().state("ORV1000002")), int(alarmstate::State::Normal), 4 * period);
        QCOMPARE(monitor->states().alarmCount(), 0);
        QVERIFY(monitor->tray()->toolTip().contains("0 in alarm"));
        // Row 0 is the newest, so Cold Store's return to Normal must be the latest change in the
        // log.
        QVERIFY(rowOf(monitor->log(), "Cold Store", alarmstate::State::Normal) == 0);
        // The whole run must pass without any dialog box.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
#endif
    }

    // Slots run in declaration order, so the Cold Store alarm row from
    // rollCallFindsAlarmsOfAnotherModel is already in the file when this test starts.
    void logSurvivesRestart()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        ScriptedDialogs boxes;
        // The default path must fall under the XDG_DATA_HOME set in initTestCase, which puts the
        // log file inside the temporary folder.
        const QString file = AlarmLogStore::defaultPath();
        QVERIFY2(file.startsWith(m_dir.filePath("data")), qPrintable(file));
        AlarmUnit *garage = m_units.value("ORV1000004");   // model 10
        QVERIFY(garage);
        {
            ClientApp app;
            // A poll of 0.05 min gives a 3000 ms period for this first run.
            QVERIFY(loginAndShow(app, 0.05));
            TfrmMain *main = app.mainWindow();
            auto *monitor = main->findChild<AlarmMonitor *>("AlarmMonitor");
            QTRY_COMPARE_WITH_TIMEOUT(netD().lstAlertImage.size(), 5, 10000);
            QVERIFY(!garage->engine.setAlarm("030E", true, 0).isEmpty());
            // The alarm reaches the log only through polling, so the wait is a generous 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(monitor->log(), "Garage", alarmstate::State::Alarm) >= 0, 20000);

            // Acknowledged in the log window, with a note.
            main->findChild<QAction *>("miAlarmLog")->trigger();
            TfrmAlarmLog *w = monitor->logWindow();
            QVERIFY(w->isVisible());
            w->edtFilter->setFocus();
            // The filter "garage" must leave Garage's row as the only one.
            QTest::keyClicks(w->edtFilter, "garage");
            QTRY_COMPARE_WITH_TIMEOUT(w->grdLog->model()->rowCount(), 1, 5000);
            const QRect cell = w->grdLog->visualRect(w->grdLog->model()->index(0, AlarmLogModel::Booster));
            // Clicking the row selects it, and selecting it enables Acknowledge.
            QTest::mouseClick(w->grdLog->viewport(), Qt::LeftButton, {}, cell.center());
            QVERIFY(w->btnAcknowledge->isEnabled());
            // The note is queued before the click, so the scripted input box answers it.
            boxes.inputAnswers.enqueue("Fan replaced");
            QTest::mouseClick(w->btnAcknowledge, Qt::LeftButton);
            QVERIFY(!w->btnAcknowledge->isEnabled());
            QCOMPARE(w->grdLog->model()->index(0, AlarmLogModel::AckBy).data().toString(), QString("alice"));
            QCOMPARE(w->grdLog->model()->index(0, AlarmLogModel::Note).data().toString(), QString("Fan replaced"));
            QVERIFY(monitor->states().isAcknowledged("ORV1000004"));
            // The alarm is cleared before this ClientApp is destroyed at the end of the block.
            QVERIFY(!garage->engine.setAlarm("030E", false, 0).isEmpty());
        }
        // The file must exist after the first client has gone, so the second run can only be
        // reading what the first run left behind.
        QVERIFY(QFile::exists(file));
        {
            ClientApp app;
            // The second run uses a poll of 0 and only reads the log back.
            QVERIFY(loginAndShow(app, 0));
            TfrmMain *main = app.mainWindow();
            auto *monitor = main->findChild<AlarmMonitor *>("AlarmMonitor");
            // The window is opened here so that its csvText can be used below.
            main->findChild<QAction *>("miAlarmLog")->trigger();
            const AlarmLogModel *log = monitor->log();
            const int row = rowOf(log, "Garage", alarmstate::State::Alarm);
            QVERIFY(row >= 0);
            QCOMPARE(log->entryAt(row).ackBy, QString("alice"));
            QCOMPARE(log->entryAt(row).ackNote, QString("Fan replaced"));
            // The acknowledgement time must also survive the restart.
            QVERIFY(log->entryAt(row).ackAt > 0);
            // The first run's rows are there as well.
            QVERIFY(rowOf(log, "Cold Store", alarmstate::State::Alarm) >= 0);
            // and the export carries the acknowledgement.
            const QString csv = monitor->logWindow()->csvText();
            // The exported row must carry the user name and end with the note.
            QVERIFY2(csv.contains(",alice,") && csv.contains(",Fan replaced\r\n"), qPrintable(csv));
        }
        // Across both runs, exactly one box must appear.
        QVERIFY2(boxes.shown.size() == 1, qPrintable(boxes.texts().join('|')));   // the note's box only
#endif
    }
};

QTEST_MAIN(TestAlarmsEndToEnd)
#include "tst_alarms_endtoend.moc"
