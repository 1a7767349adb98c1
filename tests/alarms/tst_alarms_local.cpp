// Local mode feeds the same alarm watch as remote mode: the client as ClientApp wires
// it, logged in through its login window to orvane-unit-sim on a pseudo-terminal; a
// Refresh that reads an alarm puts the unit in alarm in the log and the tray, and
// the next Refresh after the alarm cleared brings it back to normal.
#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "../support/UnitSimProcess.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmMonitor.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "platform/Waits.h"

#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

// The login happens through the real login window, over a pseudo-terminal served by a separate
// orvane-unit-sim process.
class TestAlarmsLocal : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The unit simulator process is started in the test function and stopped in cleanupTestCase.
    UnitSimProcess m_unit;

private slots:
    void initTestCase()
    {
        // Without the built simulator, the whole class is skipped.
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        Waits::setScale(0.1);
    }
    // The local link that the login stored in netD() is deleted and cleared before the simulator
    // process is stopped.
    void cleanupTestCase()
    {
        delete netD().LocalCom;
        netD().LocalCom = nullptr;
        m_unit.stop();
    }

    void refreshReadsTheAlarmIntoTheMonitor()
    {
        const QString pty = m_dir.filePath("ttyUnit");
        // The pseudo-terminal is created inside the temporary folder, and the unit runs with tick
        // 0.
        QVERIFY(m_unit.start({"--type", "1", "--id", "LOCAL7", "--site", "0x01020304", "--pty", pty, "--tick", "0"}));
        // The pseudo-terminal is added to the port list so that the login window can offer it.
        ComPorts::addExtraPorts({pty});
        // The alarm is raised before the login, so the first Refresh already reads it.
        QVERIFY(m_unit.ask("alarm 0354 on").size() > 0);

        ScriptedDialogs boxes;
        netD().reset();
        ClientApp app;
        QString error;
        QVERIFY2(app.start(writableDatabase(m_dir.path()), m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        logInLocallyThroughWindow(*app.loginWindow(), pty);
        QTRY_VERIFY_WITH_TIMEOUT(!app.loginWindow()->isVisible(), 5000);
        AlreadyLoggedIn gate(app.loginWindow());
        showAfterLogin(*main, gate);
        // Waits up to 15 s for the login to select LOCAL7 as the booster being operated.
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, QString("LOCAL7"), 15000);
        auto *monitor = main->findChild<AlarmMonitor *>("AlarmMonitor");
        QVERIFY(monitor);

        PanelHost *host = main->panelHost();
        QTRY_VERIFY_WITH_TIMEOUT(host->visibleIndex() >= 0, 5000);
        TPanelForm *form = host->panel(host->visibleIndex());
        QVERIFY(form && form->btnQuery2);
        // Both conditions are awaited before each click on Refresh.
        QTRY_VERIFY_WITH_TIMEOUT(form->btnQuery2->isEnabled() && !main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form->btnQuery2, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(monitor->states().state("LOCAL7")), int(alarmstate::State::Alarm), 15000);
        QVERIFY(monitor->states().alarmCodes("LOCAL7").contains("0354"));
        QVERIFY(monitor->tray()->toolTip().contains("1 in alarm"));
        QVERIFY(monitor->tray()->toolTip().contains("local mode"));

        // The alarm is cleared on the unit; the client learns of it only through the next Refresh.
        QVERIFY(m_unit.ask("alarm 0354 off").size() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form->btnQuery2, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(monitor->states().state("LOCAL7")), int(alarmstate::State::Normal), 15000);
        // The newest row in the log must be LOCAL7 returning to Normal.
        QCOMPARE(monitor->log()->entryAt(0).booster, QString("LOCAL7"));
        QCOMPARE(int(monitor->log()->entryAt(0).to), int(alarmstate::State::Normal));
        QVERIFY(monitor->tray()->toolTip().contains("0 in alarm"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }
};

QTEST_MAIN(TestAlarmsLocal)
#include "tst_alarms_local.moc"
