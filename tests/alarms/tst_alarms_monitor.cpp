// The alarm log (and its file), notifications and acknowledgement against the real
// main window, tree and line-state handling. Writes build/window-shots/alarm-log.png.
#include "ScriptedDialogs.h"
#include "app/IniFile.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmLogStore.h"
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
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// With this declaration, QSignalSpy can store Notification arguments; initTestCase registers the
// type as well.
Q_DECLARE_METATYPE(alarmstate::Notification)

namespace {

// Builds one reading from a parameter code, the text shown in the panel and an alert level.
TCommPackInfo item(const QString &code, const QString &shown, quint8 alertLevel)
{
    TCommPackInfo i;
    i.ParamCode = code;
    i.DestContent = shown;
    i.AlertLevel = alertLevel;
    return i;
}

// For example, readings(true) gives {"0301", "  Alert", 1} followed by {"0401", "OFF", 1}, and
// readings(false) changes only the first item to "  Normal" with level 0.
TCommPackList readings(bool alert, const QString &code = QStringLiteral("0301"))
{
    // An OFF band is red in the panel but no alarm.
    return {item(code, alert ? QStringLiteral("  Alert") : QStringLiteral("  Normal"), alert ? 1 : 0),
            item(QStringLiteral("0401"), QStringLiteral("OFF"), 1)};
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
    // This fixed start time in milliseconds is the monitor's clock, through setClock. Tests move
    // it forward by hand to cross the throttle windows.
    qint64 m_now = 1'700'000'000'000;
    bool m_keepFile = false;   // the next init() starts with the file as it is

    // Seeds one folder "Warehouse, North" at the top level (-1) with Dock 1 to Dock 5 under it
    // (parent 0, the first seed), and Office at the top level. The comma in the folder name is
    // what makes the CSV export quote that field.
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
    // Returns the cell texts from column 0 to To. Tests compare mid(1), which drops column 0, the
    // time column by the export's header.
    QStringList logRow(int row) const
    {
        QStringList out;
        for (int c = 0; c <= AlarmLogModel::To; ++c)
            out << m_alarms->log()->cellText(row, c);
        return out;
    }
    QString storePath() const { return m_dir.filePath(QStringLiteral("alarm-log.sqlite")); }
    // The rows of the log file as another program reads them.
    int fileRows(const QString &where = QString())
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(storePath());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM alarm_log") + where) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return n;
    }
    // Emitting aboutToShow lets the menu update its actions without being shown. The note is
    // queued before trigger so that the scripted input box returns it.
    void acknowledgeFromPopup(const QString &code, const QString &note)
    {
        m_tree->selectNode(m_tree->model()->firstBoosterWithCode(code));
        emit m_main->PopupMenu1->aboutToShow();
        QAction *ack = m_main->PopupMenu1->findChild<QAction *>(QStringLiteral("miAcknowledge"));
        QVERIFY(ack && ack->isVisible() && ack->isEnabled());
        m_dialogs->inputAnswers.enqueue(note);
        ack->trigger();
    }

private slots:
    void initTestCase() { qRegisterMetaType<alarmstate::Notification>(); }
    // Each test gets a new window, tree, line state and monitor, all parented to m_main.
    // ClientConfig.ini is deleted so that a mute saved by an earlier test does not carry over.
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
        // The monitor reads time only from m_now, so every logged time and throttle window is
        // predictable.
        m_alarms->setClock([this] { return m_now; });
        // The SQLite file and its -wal and -shm companions are removed, except when the previous
        // test asked to keep them.
        if (!m_keepFile)
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(storePath() + QLatin1String(suffix));
        // The flag applies to one init only.
        m_keepFile = false;
        m_alarms->setStorePath(storePath());
        // The line state holds flashing while the selected booster is acknowledged.
        m_lineState->setFlashHeld([a = m_alarms] { return a->selectedAcknowledged(); });
        // After each line-state report is applied, the monitor flushes what it collected while
        // handling the report.
        connect(m_lineState, &LineState::reportApplied, m_alarms, &AlarmMonitor::flushPending);
        loadTree();
    }
    // The window goes first, and the tree, line state and monitor go with it as its children. The
    // scripted dialogs still exist while that happens.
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
        // Five seconds later, A2 reporting 00 becomes one change, from Normal to Off line.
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
        // The first report only sets the baseline, so the alarm below is the first change.
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true));
        QCOMPARE(int(m_alarms->states().state("B1")), int(alarmstate::State::Alarm));
        QCOMPARE(told.size(), 1);
        // Office's folder cell is empty because Office sits at the top level of the tree.
        QCOMPARE(logRow(0).mid(1), (QStringList{"Office", "", "Normal", "Alarm"}));

        // Acknowledge from the tree's pop-up menu, with a note.
        acknowledgeFromPopup(QStringLiteral("B1"), QStringLiteral("  on my way "));
        QVERIFY(m_alarms->selectedAcknowledged());
        QAction *ack = m_main->PopupMenu1->findChild<QAction *>(QStringLiteral("miAcknowledge"));
        // The menu is refreshed again: once the booster is acknowledged, Acknowledge is disabled.
        emit m_main->PopupMenu1->aboutToShow();
        QVERIFY(!ack->isEnabled());
        // The note "  on my way " is stored trimmed.
        QCOMPARE(m_alarms->log()->entryAt(0).ackNote, QStringLiteral("on my way"));
        // The acknowledgement time comes from the injected clock.
        QCOMPARE(m_alarms->log()->entryAt(0).ackAt, m_now);

        // The alarm ends: the acknowledgement goes with it.
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(false));
        QVERIFY(!m_alarms->selectedAcknowledged());
        QCOMPARE(int(m_alarms->states().state("B1")), int(alarmstate::State::Normal));
        // An OFF band alone is no alarm.
        QCOMPARE(m_alarms->states().alarmCount(), 0);
    }

    void acknowledgeHoldsUntilANewAlarmCode()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true, QStringLiteral("0301")));
        // An empty note is still an acknowledgement.
        acknowledgeFromPopup(QStringLiteral("B1"), QString());
        QVERIFY(m_alarms->selectedAcknowledged());
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        const int rows = m_alarms->log()->rowCount();

        // The same alarm read again: still acknowledged, nothing new.
        m_now += 120000;
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true, QStringLiteral("0301")));
        QVERIFY(m_alarms->selectedAcknowledged());
        QCOMPARE(m_alarms->log()->rowCount(), rows);
        QCOMPARE(told.size(), 0);

        // A second alarm code on the booster already in alarm: flashes, logged, told.
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true, QStringLiteral("0302")));
        QVERIFY(!m_alarms->selectedAcknowledged());
        QCOMPARE(m_alarms->log()->rowCount(), rows + 1);
        // The change goes from Alarm to Alarm, and the Alarms column below shows only the new
        // code.
        QCOMPARE(logRow(0).mid(1), (QStringList{"Office", "", "Alarm", "Alarm"}));
        QCOMPARE(m_alarms->log()->cellText(0, AlarmLogModel::Alarms), QStringLiteral("0302"));
        QCOMPARE(told.size(), 1);
        const auto note = told.first().first().value<alarmstate::Notification>();
        QCOMPARE(note.text, QStringLiteral("Office has a new alarm (0302)"));
        QVERIFY(note.alarm);
        QCOMPARE(m_alarms->states().alarmCount(), 1);
    }

    // Going by the rows, text ending in "!" counts as an alarm at any level, and so does "  Alert"
    // at level 1. "OFF" at level 1 and "Sleep" at level 2 do not.
    void deviceErrorsCountAsAlarms_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("alert") << "  Alert" << 1 << true;
        QTest::newRow("alert, device error") << "Alert!" << 1 << true;
        QTest::newRow("normal, device error") << "  Normal!" << 0 << true;
        QTest::newRow("number, device error") << "-52!" << 0 << true;
        QTest::newRow("normal") << "  Normal" << 0 << false;
        QTest::newRow("band off") << "OFF" << 1 << false;
        QTest::newRow("sleeping") << "Sleep" << 2 << false;
    }
    void deviceErrorsCountAsAlarms()
    {
        QFETCH(QString, shown);
        QFETCH(int, level);
        QFETCH(bool, alarm);
        // Only A1 is on line, so the alarm count is either 0 or 1.
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        m_alarms->readingsResolved(QStringLiteral("A1"), {item(QStringLiteral("0308"), shown, quint8(level))});
        QCOMPARE(m_alarms->states().state(QStringLiteral("A1")) == alarmstate::State::Alarm, alarm);
        QCOMPARE(m_alarms->states().alarmCount(), alarm ? 1 : 0);
        QVERIFY(m_alarms->tray()->toolTip().contains(QStringLiteral("%1 in alarm").arg(alarm ? 1 : 0)));
    }

    void aClickSelectsTheBoosterOfItsMessage()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        // A2 is selected first, so the clicks below visibly change the selection.
        m_tree->selectNode(m_tree->model()->firstBoosterWithCode(QStringLiteral("A2")));
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true));
        m_alarms->readingsResolved(QStringLiteral("A1"), readings(true));
        // One message at a time: the first is on display, the second waits for it.
        QCOMPARE(m_alarms->shownNote().code, QStringLiteral("B1"));
        // The signal is emitted as the tray would emit it when a user clicks the message.
        emit m_alarms->tray()->messageClicked();
        QCOMPARE(m_tree->model()->text(m_tree->selectedNode()), QStringLiteral("Office"));
        QCOMPARE(m_alarms->shownNote().code, QStringLiteral("A1"));
        emit m_alarms->tray()->messageClicked();
        QCOMPARE(m_tree->model()->text(m_tree->selectedNode()), QStringLiteral("Dock 1"));
        // After both messages have been clicked, none is left on display.
        QVERIFY(m_alarms->shownNote().code.isEmpty());
    }

    void aGroupWithAnAlarmWarns()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,A3@01&01,A4@01&01,A5@01&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        // Five boosters going off line at once give one message, and that message is not an alarm.
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,A2@01&00,A3@01&00,A4@01&00,A5@01&00,#500"));
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.last().first().value<alarmstate::Notification>().alarm);
        // Within the minute four come back and one comes back in alarm: held, then
        // released together as one message that holds the alarm.
        m_now += 1000;
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,A3@01&01,A4@01&01,#500"));
        m_alarms->readingsResolved(QStringLiteral("A5"), readings(true));
        QCOMPARE(told.size(), 1);
        // Moving past the throttle window and calling releaseDue sends what was held.
        m_now += alarmstate::NotificationThrottle::PerBoosterMsecs;
        m_alarms->releaseDue();
        QCOMPARE(told.size(), 2);
        const auto group = told.last().first().value<alarmstate::Notification>();
        // The grouped message has no single booster, so its code is empty.
        QCOMPARE(group.title, QStringLiteral("5 boosters changed"));
        QCOMPARE(group.text, QStringLiteral("1 in alarm, 4 back to normal"));
        QVERIFY(group.alarm);
        QVERIFY(group.code.isEmpty());
    }

    void heldWhileMutedIsNoNewsAfterUnmuting()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        // A1 going off line is told at once.
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,#500"));
        QCOMPARE(told.size(), 1);
        // Held by the minute, then muted; meanwhile more happens.
        m_now += 1000;
        // A1 returning within the minute is held.
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        QAction *mute = m_main->findChild<QAction *>(QStringLiteral("miMuteNotifications"));
        mute->trigger();
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true));
        // Two throttle windows pass while muted; releaseDue must still tell nothing.
        m_now += 2 * alarmstate::NotificationThrottle::PerBoosterMsecs;
        m_alarms->releaseDue();
        QCOMPARE(told.size(), 1);
        // Unmuted: what happened meanwhile is in the log and the tray, not told as news.
        mute->trigger();
        QVERIFY(!m_alarms->muted());
        // After unmuting, releaseDue must not release what was held during the mute.
        m_alarms->releaseDue();
        QCOMPARE(told.size(), 1);
        // The three rows are A1 off line, A1 back on line and B1 in alarm.
        QCOMPARE(m_alarms->log()->rowCount(), 3);
        QVERIFY(m_alarms->tray()->toolTip().contains(QLatin1String("1 in alarm")));
        // What happens after unmuting is told again.
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(false));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last().first().value<alarmstate::Notification>().text,
                 QStringLiteral("Office is back to normal (was alarm)"));
    }

    void manyAtOnceOneNotificationAndMuteIsKept()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,A3@01&01,A4@01&01,A5@01&01,#500"));
        QSignalSpy told(m_alarms, &AlarmMonitor::notified);
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,A2@01&00,A3@01&00,A4@01&00,A5@01&00,#500"));
        // Five changes give five rows but only one message.
        QCOMPARE(m_alarms->log()->rowCount(), 5);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().value<alarmstate::Notification>().title, QStringLiteral("5 boosters changed"));

        QAction *mute = m_main->findChild<QAction *>(QStringLiteral("miMuteNotifications"));
        QVERIFY(mute);
        mute->trigger();
        QVERIFY(m_alarms->muted());
        // The mute is saved to ClientConfig.ini under Set/MuteNotifications.
        QVERIFY(IniFile(m_dir.filePath(QStringLiteral("ClientConfig.ini"))).readBool("Set", "MuteNotifications", false));
        m_now += 120000;
        // A1 returning is logged as the sixth row but not told.
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        QCOMPARE(told.size(), 1);                  // muted: logged, not told
        QCOMPARE(m_alarms->log()->rowCount(), 6);
    }

    void theLogIsBounded()
    {
        // This log is bounded at 3 rows. B0 and B1 give [B1, B0]; adding B2, B3 and B4 keeps the
        // newest three, B4, B3 and B2.
        AlarmLogModel log(3);
        QList<AlarmLogModel::Entry> batch;
        for (int i = 0; i < 5; ++i) {
            AlarmLogModel::Entry e;
            e.msecs = i;
            e.booster = QStringLiteral("B%1").arg(i);
            e.from = alarmstate::State::Normal;
            e.to = alarmstate::State::Offline;
            batch.append(e);
        }
        log.append(batch.mid(0, 2));
        log.append(batch.mid(2));
        QCOMPARE(log.rowCount(), 3);
        QCOMPARE(log.cellText(0, AlarmLogModel::Booster), QStringLiteral("B4"));   // newest first
        QCOMPARE(log.cellText(2, AlarmLogModel::Booster), QStringLiteral("B2"));
        // Appending all five again also ends with B4, B3 and B2, so B2 stays at row 2.
        log.append(batch);   // a batch larger than the bound keeps its newest
        QCOMPARE(log.rowCount(), 3);
        QCOMPARE(log.cellText(2, AlarmLogModel::Booster), QStringLiteral("B2"));
    }

    void logWindowFiltersAndExports()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        // A1 and B1 going off line give the two rows the window shows.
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
        // The filter ignores case: "warehouse" matches only Dock 1's folder, because B1 (Office)
        // has none.
        QTest::keyClicks(w->edtFilter, QStringLiteral("warehouse"));
        QCOMPARE(w->grdLog->model()->rowCount(), 1);
        QVERIFY(w->lblCount->text().startsWith(QLatin1String("1 of 2")));
        // Enter in the filter box presses no button.
        QTest::keyClick(w->edtFilter, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(m_dialogs->shown.isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("log"));
        // The answer has no extension; the file is read back with ".csv" added.
        m_dialogs->fileAnswers.enqueue(path);
        QTest::mouseClick(w->btnExport, Qt::LeftButton);
        QFile f(path + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray csv = f.readAll();
        // The export starts with a UTF-8 byte order mark and the header, with CRLF line ends.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF" "Time,Booster,Folder,From,To,Alarms,Acknowledged by,Acknowledged at,Note\r\n"));
        // The folder is quoted because of its comma, and the alarm and acknowledgement fields are
        // empty.
        QVERIFY2(csv.endsWith(",Dock 1,\"Warehouse, North\",Normal,Off line,,,,\r\n"), csv.constData());
        // The two newlines are the header and one row, so the export holds only the filtered rows.
        QCOMPARE(csv.count('\n'), 2);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Exported 1 changes."));

        // The filter is cleared so that the screenshot shows every row.
        w->edtFilter->clear();
        const QString dir = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(dir);
        w->grab().save(dir + QStringLiteral("/alarm-log.png"));
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void acknowledgedInTheWindowAndKeptInTheFile()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,B1@03&01,#500"));
        m_alarms->readingsResolved(QStringLiteral("B1"), readings(true));
        m_lineState->SiteLineState(QStringLiteral("A2@01&00,#500"));
        // This user name becomes the acknowledging user.
        netD().OperateUserName = QStringLiteral("alice");
        m_main->findChild<QAction *>(QStringLiteral("miAlarmLog"))->trigger();
        TfrmAlarmLog *w = m_alarms->logWindow();
        QVERIFY(w->isVisible());
        // Row 0 is A2 going off line, the newest change, and row 1 is B1's alarm.
        QCOMPARE(w->grdLog->model()->rowCount(), 2);
        // The off-line row is no alarm: nothing to acknowledge.
        const auto click = [w](int row) {
            const QRect cell = w->grdLog->visualRect(w->grdLog->model()->index(row, AlarmLogModel::Booster));
            QTest::mouseClick(w->grdLog->viewport(), Qt::LeftButton, {}, cell.center());
        };
        click(0);
        QVERIFY(!w->btnAcknowledge->isEnabled());
        click(1);
        QVERIFY(w->btnAcknowledge->isEnabled());
        // Cancelled: nothing changes.
        QTest::mouseClick(w->btnAcknowledge, Qt::LeftButton);
        QVERIFY(w->btnAcknowledge->isEnabled());
        QVERIFY(!m_alarms->states().isAcknowledged(QStringLiteral("B1")));
        // The note starts like a formula and contains a comma and quotes, which exercises the CSV
        // quoting.
        m_dialogs->inputAnswers.enqueue(QStringLiteral("=cmd|' /C calc'!A0, called \"Bob\""));
        m_now += 5000;
        QTest::mouseClick(w->btnAcknowledge, Qt::LeftButton);
        QVERIFY(!w->btnAcknowledge->isEnabled());
        QVERIFY(m_alarms->states().isAcknowledged(QStringLiteral("B1")));
        QCOMPARE(w->grdLog->model()->index(1, AlarmLogModel::AckBy).data().toString(), QStringLiteral("alice"));
        // The acknowledgement time is shown in the same format that timeText gives for m_now.
        QCOMPARE(w->grdLog->model()->index(1, AlarmLogModel::AckAt).data().toString(), AlarmLogModel::timeText(m_now));
        // Found by the note, exported with it.
        QTest::keyClicks(w->edtFilter, QStringLiteral("BOB"));
        QCOMPARE(w->grdLog->model()->rowCount(), 1);
        // (a note that looks like a formula stays text for the spreadsheet)
        QVERIFY(w->csvText().contains(QStringLiteral(",alice,%1,\"'=cmd|' /C calc'!A0, called \"\"Bob\"\"\"\r\n")
                                          .arg(AlarmLogModel::timeText(m_now))));

        // Written in a batch, not at once; then the file holds rows and acknowledgement.
        QVERIFY(m_alarms->store() && m_alarms->store()->isOpen());
        // A non-zero count shows the rows are queued and not yet written to the file.
        QVERIFY(m_alarms->store()->waiting() > 0);
        // Waits up to five batch periods for the queue to empty.
        QTRY_COMPARE_WITH_TIMEOUT(m_alarms->store()->waiting(), qsizetype(0), 5 * AlarmLogStore::BatchMsecs);
        QCOMPARE(fileRows(), 2);
        // The columns ack_by and ack_note are queried directly through SQL.
        QCOMPARE(fileRows(QStringLiteral(" WHERE ack_by = 'alice' AND ack_note LIKE '%Bob%'")), 1);

        // A new monitor (the next start) reads them back, newest first, ids going on.
        cleanup();
        m_keepFile = true;
        init();
        m_main->findChild<QAction *>(QStringLiteral("miAlarmLog"))->trigger();
        // Once the window is open, both rows are read back from the file, newest first.
        QCOMPARE(m_alarms->log()->rowCount(), 2);
        QCOMPARE(m_alarms->log()->entryAt(0).booster, QStringLiteral("Dock 2"));
        QCOMPARE(m_alarms->log()->entryAt(1).ackBy, QStringLiteral("alice"));
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,#500"));
        QCOMPARE(m_alarms->log()->rowCount(), 3);
        // The new row's id is larger than any id read back from the file.
        QVERIFY(m_alarms->log()->entryAt(0).id > m_alarms->log()->entryAt(1).id);
    }

    void theFileIsBounded()
    {
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,#500"));   // opens the file
        QVERIFY(m_alarms->store()->isOpen());
        // The row limit is set only after the first off-line change has opened the file.
        m_alarms->store()->setRowLimit(3);
        // Three more off and on cycles add 6 rows, so memory holds 1 + 6 = 7.
        for (int i = 0; i < 3; ++i) {
            m_lineState->SiteLineState(QStringLiteral("A1@01&01,#500"));
            m_lineState->SiteLineState(QStringLiteral("A1@01&00,#500"));
        }
        // Writing is forced now instead of waiting for the batch timer.
        QVERIFY(m_alarms->store()->flush());
        QCOMPARE(m_alarms->log()->rowCount(), 7);
        QCOMPARE(fileRows(), 3);
        // The three rows left in the file are the newest three: every id is at least that of row
        // 2.
        QCOMPARE(fileRows(QStringLiteral(" WHERE id >= %1").arg(m_alarms->log()->entryAt(2).id)), 3);
    }

    void anUnusableFileLeavesTheLogInMemory_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("locked") << "locked";
        QTest::newRow("folder in the way") << "folder";
    }
    void anUnusableFileLeavesTheLogInMemory()
    {
        QFETCH(QString, trouble);
        const QString name = QStringLiteral("holder");
        if (trouble == QLatin1String("damaged")) {
            QFile f(storePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file starts with SQLite's header string followed by 4096 filler bytes, so it is
            // 16 + 4096 bytes long and is not a usable database.
            f.write(QByteArray("SQLite format 3").append('\0').append(QByteArray(4096, '\x5a')));
        } else if (trouble == QLatin1String("folder")) {
            // A folder at the file's path stops the file from being created.
            QVERIFY(QDir().mkpath(storePath()));
        } else {
            // A second connection holds an exclusive transaction. The connection stays registered
            // under its name, and open, until removeDatabase at the end.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE other (x)")));
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
        }
        m_lineState->SiteLineState(QStringLiteral("A1@01&01,A2@01&01,#500"));
        // The first off-line change tries to open the file, and that attempt fails.
        m_lineState->SiteLineState(QStringLiteral("A1@01&00,#500"));
        QVERIFY(m_alarms->store() && !m_alarms->store()->isOpen());
        const QString message = m_alarms->store()->errorString();
        QVERIFY2(message.startsWith(QStringLiteral("The alarm log file \"%1\" cannot be used: ")
                                        .arg(QDir::toNativeSeparators(storePath()))), qPrintable(message));
        QVERIFY(message.endsWith(QLatin1String("The alarm log is kept in memory until the program ends.")));
        // Said once in a box after the report's handling, and in the log window.
        QVERIFY(m_dialogs->shown.isEmpty());
        // The box appears only later, after the report has been handled, and only once.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->shown.size(), qsizetype(1), 5000);
        QCOMPARE(int(m_dialogs->shown.first().kind), int(Dialogs::Kind::Warning));
        QCOMPARE(m_dialogs->lastText(), message);
        m_main->findChild<QAction *>(QStringLiteral("miAlarmLog"))->trigger();
        QVERIFY(m_alarms->logWindow()->lblStore->isVisible());
        QCOMPARE(m_alarms->logWindow()->lblStore->text(), message);
        // The log goes on in memory.
        m_lineState->SiteLineState(QStringLiteral("A2@01&00,#500"));
        QCOMPARE(m_alarms->log()->rowCount(), 2);
        QCOMPARE(m_alarms->states().offlineCount(), 2);
        QCOMPARE(m_dialogs->shown.size(), qsizetype(1));
        if (trouble == QLatin1String("damaged")) {
            QFile f(storePath());   // the damaged file is left as it was for the user
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The damaged file keeps its original size, 16 + 4096 bytes.
            QCOMPARE(f.size(), qint64(16 + 4096));
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QTEST_MAIN(TestAlarmMonitor)
#include "tst_alarms_monitor.moc"
