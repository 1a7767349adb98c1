// The alarm log, notifications and acknowledgement against the real main window,
// tree and line-state handling. Writes build/window-shots/alarm-log.png.
#include "ScriptedDialogs.h"
#include "app/IniFile.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmMonitor.h"
#include "app/tree/EquipmentTreeModel.h"
#include "app/tree/LineState.h"
#include "app/tree/TreeController.h"
#include "core/NetD.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(alarmstate::Notification)

namespace {

TCommPackList readings(bool alert)
{
    TCommPackInfo overPower;
    overPower.ParamCode = QStringLiteral("0301");
    overPower.DestContent = alert ? QStringLiteral("  Alert") : QStringLiteral("  Normal");
    overPower.AlertLevel = alert ? 1 : 0;
    TCommPackInfo band;   // an OFF band is red in the panel but no alarm
    band.ParamCode = QStringLiteral("0401");
    band.DestContent = QStringLiteral("OFF");
    band.AlertLevel = 1;
    return {overPower, band};
}

} // namespace

class TestAlarmMonitor : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmMain> m_main;
    TreeController *m_tree = nullptr;
    LineState *m_lineState = nullptr;
    AlarmMonitor *m_alarms = nullptr;
    qint64 m_now = 1'700'000'000'000;

    void loadTree()
    {
        using Seed = EquipmentTreeModel::Seed;
        std::vector<Seed> seeds;
        seeds.push_back({-1, QStringLiteral("Warehouse, North"), QString(), EquipmentTreeModel::Folder, EquipmentTreeModel::Folder});
        for (int i = 1; i <= 5; ++i)
            seeds.push_back({0, QStringLiteral("Dock %1").arg(i), QStringLiteral("A%1@01Dock street*").arg(i)});
        seeds.push_back({-1, QStringLiteral("Office"), QStringLiteral("B1@03Main street*")});
        m_tree->model()->replaceAll(seeds);
    }
    QStringList logRow(int row) const
    {
        QStringList out;
        for (int c = 0; c < AlarmLogModel::ColumnCount; ++c)
            out << m_alarms->log()->cellText(row, c);
        return out;
    }

private slots:
    void initTestCase() { qRegisterMetaType<alarmstate::Notification>(); }
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        netD().reset();
        netD().RemoteMode = true;
        QFile::remove(m_dir.filePath(QStringLiteral("ClientConfig.ini")));
        m_main = std::make_unique<TfrmMain>(m_dir.path());
        m_tree = new TreeController(m_main.get());
        m_lineState = new LineState(m_main.get(), m_tree);
        m_alarms = new AlarmMonitor(m_main.get(), m_tree);
        m_alarms->setClock([this] { return m_now; });
        m_lineState->setFlashHeld([a = m_alarms] { return a->selectedAcknowledged(); });
        connect(m_lineState, &LineState::reportApplied, m_alarms, &AlarmMonitor::flushPending);
        loadTree();
    }
    void cleanup()
    {
        m_main.reset();
        m_dialogs.reset();
    }

    void lineStatesAreLoggedAndTold()
    {
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        // The first report after a login is no news.
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        QCOMPARE(m_alarms->log()->rowCount(), 0);
        QCOMPARE(told.size(), 0);

        m_now += 5000;
        m_lineState->SiteLineState(QStringLiteral("A2@01&00,#500"));
        QCOMPARE(m_alarms->log()->rowCount(), 1);
        QCOMPARE(logRow(0).mid(1), (QStringList{"Dock 2", "Warehouse, North", "Normal", "Off line"}));
        QCOMPARE(told.size(), 1);
        const auto note = told.first().first().value<alarmstate::Notification>();
        QCOMPARE(note.text, QStringLiteral("Dock 2 went off line (was normal)"));
        QCOMPARE(m_alarms->states().offlineCount(), 1);
        QVERIFY(m_alarms->tray()->toolTip().contains(QLatin1String("1 off line")));

        // Clicking the notification selects the booster.
        m_alarms->selectBooster(note.code);
        QCOMPARE(m_tree->model()->text(m_tree->selectedNode()), QStringLiteral("Dock 2"));
    }

    void readingsBringAlarmsAndAcknowledgeHoldsTheMarks()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true));
        QCOMPARE(int(m_alarms->states().state("B1")), int(alarmstate::State::Alarm));
        QCOMPARE(told.size(), 1);
        QCOMPARE(logRow(0).mid(1), (QStringList{"Office", "", "Normal", "Alarm"}));

        // Acknowledge from the tree's pop-up menu.
        m_tree->selectNode(m_tree->model()->firstBoosterWithCode(QStringLiteral("B1")));
        emit m_main->PopupMenu1->aboutToShow();
        QAction *ack = m_main->PopupMenu1->findChild<QAction *>(QStringLiteral("miAcknowledge"));
        QVERIFY(ack && ack->isVisible() && ack->isEnabled());
        ack->trigger();
        QVERIFY(m_alarms->selectedAcknowledged());
        emit m_main->PopupMenu1->aboutToShow();
        QVERIFY(!ack->isEnabled());

        // The alarm ends: the acknowledgement goes with it.
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(false));
        QVERIFY(!m_alarms->selectedAcknowledged());
        QCOMPARE(int(m_alarms->states().state("B1")), int(alarmstate::State::Normal));
        // An OFF band alone is no alarm.
        QCOMPARE(m_alarms->states().alarmCount(), 0);
    }

    void manyAtOnceOneNotificationAndMuteIsKept()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,A3@01&01,A4@01&01,A5@01&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,A2@01&00,A3@01&00,A4@01&00,A5@01&00,#500"));
        QCOMPARE(m_alarms->log()->rowCount(), 5);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().value<alarmstate::Notification>().title, QStringLiteral("5 boosters changed"));

        QAction *mute = m_main->findChild<QAction *>(QStringLiteral("miMuteNotifications"));
        QVERIFY(mute);
        mute->trigger();
        QVERIFY(m_alarms->muted());
        QVERIFY(IniFile(m_dir.filePath(QStringLiteral("ClientConfig.ini"))).readBool("Set", "MuteNotifications", false));
        m_now += 120000;
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        QCOMPARE(told.size(), 1);                  // muted: logged, not told
        QCOMPARE(m_alarms->log()->rowCount(), 6);
    }

    void theLogIsBounded()
    {
        AlarmLogModel log(3);
        QList<AlarmLogModel::Entry> batch;
        for (int i = 0; i < 5; ++i)
            batch.append({i, QStringLiteral("B%1").arg(i), QString(), alarmstate::State::Normal, alarmstate::State::Offline});
        log.append(batch.mid(0, 2));
        log.append(batch.mid(2));
        QCOMPARE(log.rowCount(), 3);
        QCOMPARE(log.cellText(0, AlarmLogModel::Booster), QStringLiteral("B4"));   // newest first
        QCOMPARE(log.cellText(2, AlarmLogModel::Booster), QStringLiteral("B2"));
        log.append(batch);   // a batch larger than the bound keeps its newest
        QCOMPARE(log.rowCount(), 3);
        QCOMPARE(log.cellText(2, AlarmLogModel::Booster), QStringLiteral("B2"));
    }

    void logWindowFiltersAndExports()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,B1@03&00,#500"));
        QMenu *tools = nullptr;
        QAction *open = m_main->findChild<QAction *>(QStringLiteral("miAlarmLog"));
        QVERIFY(open);
        Q_UNUSED(tools);
        open->trigger();
        TfrmAlarmLog *w = m_alarms->logWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->grdLog->model()->rowCount(), 2);

        w->edtFilter->setFocus();
        QTest::keyClicks(w->edtFilter, QStringLiteral("warehouse"));
        QCOMPARE(w->grdLog->model()->rowCount(), 1);
        QVERIFY(w->lblCount->text().startsWith(QLatin1String("1 of 2")));
        // Enter in the filter box presses no button.
        QTest::keyClick(w->edtFilter, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(m_dialogs->shown.isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("log"));
        m_dialogs->fileAnswers.enqueue(path);
        QTest::mouseClick(w->btnExport, Qt::LeftButton);
        QFile f(path + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray csv = f.readAll();
        QVERIFY(csv.startsWith("\xEF\xBB\xBF" "Time,Booster,Folder,From,To\r\n"));
        QVERIFY2(csv.endsWith(",Dock 1,\"Warehouse, North\",Normal,Off line\r\n"), csv.constData());
        QCOMPARE(csv.count('\n'), 2);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Exported 1 changes."));

        w->edtFilter->clear();
        const QString dir = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(dir);
        w->grab().save(dir + QStringLiteral("/alarm-log.png"));
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestAlarmMonitor)
#include "tst_alarms_monitor.moc"
