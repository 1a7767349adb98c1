/*
 * Connects the equipment tree, resolved readings and user actions to alarm state, the alarm log, a
 * tray icon and notifications. Tree dataChanged spans become line-state changes that gather in
 * m_pending. They are recorded on a zero-delay timer, or just before the next readings are
 * applied. Each readings call yields at most one change. record turns changes into log entries,
 * queues them to the store once it exists, and offers them to the throttle, whose notifications
 * wait in m_queue and are shown one at a time for ShowMsecs, while m_due releases the ones held
 * back. The store is opened on the first record, acknowledgement or opening of the log window, and
 * is flushed when this object is destroyed.
 */
#include "app/alarms/AlarmMonitor.h"

#include "app/IniFile.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmLogStore.h"
#include "app/tree/EquipmentTreeModel.h"
#include "app/tree/TreeController.h"
#include "core/Dialogs.h"
#include "core/NetD.h"
#include "protocol/equipmentlists.h"
#include "serverlink/ServerLink.h"
#include "tools/LogoPlacement.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTcpSocket>
#include <QTimer>

using alarmstate::Change;

namespace {

const QString kSet = QStringLiteral("Set");
const QString kMuteKey = QStringLiteral("MuteNotifications");

// Returns the first menu the action is attached to, or null for a null action or one that sits in
// no menu; the Tools menu is found through one of its existing items this way.
QMenu *menuOf(QAction *item)
{
    if (!item)
        return nullptr;
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            return menu;
    return nullptr;
}

} // namespace

AlarmMonitor::AlarmMonitor(TfrmMain *main, TreeController *tree)
    : QObject(main), m_main(main), m_tree(tree), m_log(new AlarmLogModel(100000, this)), m_due(new QTimer(this)), m_flush(new QTimer(this)),
      m_showing(new QTimer(this)), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setObjectName(QStringLiteral("AlarmMonitor"));
    m_due->setSingleShot(true);
    connect(m_due, &QTimer::timeout, this, &AlarmMonitor::releaseDue);
    // Changes that come without a report (all off line after a lost connection)
    // are recorded when the event loop next runs.
    m_flush->setSingleShot(true);
    // With a zero interval the timeout runs once control returns to the event loop, so several
    // dataChanged spans delivered in one pass share a single record call.
    m_flush->setInterval(0);
    connect(m_flush, &QTimer::timeout, this, &AlarmMonitor::flushPending);
    // One notification on display at a time, so a click answers the message shown.
    m_showing->setSingleShot(true);
    m_showing->setInterval(ShowMsecs);
    connect(m_showing, &QTimer::timeout, this, &AlarmMonitor::showNext);

    EquipmentTreeModel *model = tree->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmMonitor::treeChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &AlarmMonitor::treeReset);

    m_window = new TfrmAlarmLog(m_log, main);
    connect(m_window, &TfrmAlarmLog::acknowledgeRequested, this, &AlarmMonitor::acknowledgeEntry);

    // Tools menu: the log and the mute switch, kept in ClientConfig.ini.
    if (QMenu *tools = menuOf(main->menuItem(QStringLiteral("miAlarmFlash")))) {
        QAction *logItem = tools->addAction(QStringLiteral("Alarm Log"));
        logItem->setObjectName(QStringLiteral("miAlarmLog"));
        connect(logItem, &QAction::triggered, this, [this] {
            ensureStore();
            m_window->show();
            m_window->raise();
        });
        m_mute = tools->addAction(QStringLiteral("Mute notifications"));
        m_mute->setObjectName(QStringLiteral("miMuteNotifications"));
        m_mute->setCheckable(true);
        // The mute setting is read only when the Tools menu was found; otherwise m_mute stays null
        // and m_muted starts false.
        if (IniFile *ini = netD().FParamIni)
            m_muted = ini->readBool(kSet, kMuteKey, false);
        m_mute->setChecked(m_muted);
        connect(m_mute, &QAction::toggled, this, &AlarmMonitor::setMuted);
    }
    // The tree's pop-up: acknowledge the selected booster's alarm.
    m_acknowledge = main->PopupMenu1->addAction(QStringLiteral("Acknowledge"));
    m_acknowledge->setObjectName(QStringLiteral("miAcknowledge"));
    connect(m_acknowledge, &QAction::triggered, this, &AlarmMonitor::acknowledgeSelected);
    // Recomputed each time the pop-up opens. The item is hidden when no booster with data is
    // selected, and greyed when the selected booster is not in alarm or its alarm is already
    // acknowledged. These are the same tests acknowledgeSelected makes.
    connect(main->PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const QString code = selectedCode();
        m_acknowledge->setVisible(!code.isEmpty());
        m_acknowledge->setEnabled(m_states.state(code) == alarmstate::State::Alarm && !m_states.isAcknowledged(code));
    });

    m_tray = new QSystemTrayIcon(QIcon(LogoPlacement::designLogo(32)), this);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        // The code is taken before showNext replaces m_shown. A note with an empty code brings the
        // main window forward instead of selecting a booster.
        const QString code = m_shown.code;
        showNext();
        if (code.isEmpty()) {
            m_main->showNormal();
            m_main->raise();
        } else {
            selectBooster(code);
        }
    });
    connect(m_tray, &QSystemTrayIcon::activated, this, [this] { m_main->showNormal(); m_main->raise(); });
    // Only the server link's socket feeds m_connected, and updateTray reads that flag only in
    // remote mode.
    if (QTcpSocket *socket = main->serverLink()->clientSocket())
        connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            m_connected = s == QAbstractSocket::ConnectedState;
            updateTray();
        });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    updateTray();
}

AlarmMonitor::~AlarmMonitor()
{
    // Writes the rows and acknowledgements still waiting in the store's batch; the store is a
    // child of this object, so it is still alive in this destructor body.
    if (m_store)
        m_store->flush();
}

void AlarmMonitor::ensureStore()
{
    // Makes opening a single attempt: m_store stays set even when open fails, and no later call
    // tries again.
    if (m_storeTried)
        return;
    m_storeTried = true;
    m_store = new AlarmLogStore(this);
    connect(m_store, &AlarmLogStore::failed, this, [this](const QString &message) {
        m_window->setStoreProblem(message);
        m_main->CommInfoHint(message, 0x0000FF);
        // Told once the handling at hand is over: a box must not stop a reply midway.
        QTimer::singleShot(0, this, [this, message] { dialogs().warning(m_main, message); });
    });
    if (!m_store->open(m_storePath.isEmpty() ? AlarmLogStore::defaultPath() : m_storePath))
        return;
    // What the file holds comes before anything logged since the start.
    QList<AlarmLogModel::Entry> rows = m_store->readNewest(m_log->limit());
    if (rows.isEmpty())
        return;
    // Rows logged before the store opened are given ids that follow the file's newest id, then
    // queued to the store so the file gets them too.
    const qint64 newest = rows.last().id;
    if (m_log->rowCount() > 0) {
        QList<AlarmLogModel::Entry> since;
        for (int row = m_log->rowCount() - 1; row >= 0; --row) {
            AlarmLogModel::Entry e = m_log->entryAt(row);
            // Trace: with newest 50 and three rows in the log, row 2 gets 51, row 1 gets 52 and
            // row 0 gets 53, and they are appended after the file's rows in that order.
            e.id = newest + (m_log->rowCount() - row);
            since.append(e);
        }
        rows.append(since);
        m_store->add(since);
    }
    m_log->load(rows);
}

QString AlarmMonitor::nameOf(const QString &code) const
{
    const EquipmentTreeModel *model = m_tree->model();
    const auto node = model->firstBoosterWithCode(code);
    // Falls back to the raw code when no booster in the tree carries it.
    return node == EquipmentTreeModel::None ? code : model->text(node);
}

QString AlarmMonitor::selectedCode() const
{
    const EquipmentTreeModel *model = m_tree->model();
    const auto node = m_tree->selectedNode();
    // Empty when nothing valid or nothing with data is selected; every caller treats an empty code
    // as "no booster".
    if (!model->isValid(node) || !model->hasData(node))
        return {};
    return equipmentlists::codeOf(model->nodeData(node)).toString();
}

void AlarmMonitor::treeReset()
{
    // A new tree starts every booster off line until the server's report says
    // otherwise: that picture is no news. What was known of boosters still in the
    // tree stays, so a reload after an outage reports those that came back.
    const EquipmentTreeModel *model = m_tree->model();
    QSet<QString> codes;
    for (const auto id : model->treeOrder())
        if (model->isBooster(id) && model->hasData(id))
            codes.insert(equipmentlists::codeOf(model->nodeData(id)).toString());
    // Only boosters that are still in the new tree and have data keep their known state.
    m_states.retainOnly(codes);
    updateTray();
}

void AlarmMonitor::treeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const EquipmentTreeModel *model = m_tree->model();
    const QModelIndex parent = topLeft.parent();
    const qint64 now = m_clock();
    const qsizetype before = m_pending.size();
    // Only column 0 of each row under topLeft's parent is looked at, and rows that are not
    // boosters with data are skipped. A booster counts as on line when its node's picture is a
    // reachable one.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const auto id = model->nodeOf(model->index(row, 0, parent));
        if (!model->isValid(id) || !model->isBooster(id) || !model->hasData(id))
            continue;
        const QString code = equipmentlists::codeOf(model->nodeData(id)).toString();
        const bool online = EquipmentTreeModel::isReachablePicture(model->image(id));
        if (const auto change = m_states.setOnline(code, online, now))
            m_pending.append(*change);
    }
    // m_pending may already hold changes from an earlier span. The timer starts only when this
    // span added one, and it is not restarted while it is already waiting.
    if (m_pending.size() > before && !m_flush->isActive())
        m_flush->start();
}

void AlarmMonitor::flushPending()
{
    // Stopping the timer lets a direct call (from readingsResolved) cancel the zero-delay run.
    // std::exchange empties m_pending before record sees the batch.
    m_flush->stop();
    record(std::exchange(m_pending, {}));
}

bool AlarmMonitor::isAlarmItem(const TCommPackInfo &item)
{
    const QStringView shown = item.DestContent.view();
    // Any value ending in '!' counts, whatever its level; otherwise only AlertLevel 1 with a
    // trimmed text of exactly "Alert". For example "OFF!" is an alarm, " Alert " at level 1 is
    // one, and "Alert" at level 0 is not.
    if (shown.endsWith(u'!'))
        return true;
    return item.AlertLevel == 1 && shown.trimmed() == QLatin1String("Alert");
}

void AlarmMonitor::readingsResolved(const QString &EquipmentCode, const TCommPackList &lst)
{
    // An empty code is ignored, so no booster state is created for it.
    if (EquipmentCode.isEmpty())
        return;
    flushPending();   // in the order they happened
    QList<QPair<QString, bool>> codes;
    codes.reserve(lst.size());
    for (const TCommPackInfo &item : lst)
        codes.append({item.ParamCode, isAlarmItem(item)});
    // Without a change the tray counts are still refreshed here; record refreshes them itself when
    // there is one.
    if (const auto change = m_states.applyReadings(EquipmentCode, codes, m_clock()))
        record({*change});
    else
        updateTray();
}

void AlarmMonitor::record(const QList<Change> &changes)
{
    if (changes.isEmpty())
        return;
    // The store is opened before the entries are appended, so the rows read from the file come
    // ahead of these.
    ensureStore();
    const EquipmentTreeModel *model = m_tree->model();
    QList<AlarmLogModel::Entry> entries;
    entries.reserve(changes.size());
    for (const Change &c : changes) {
        AlarmLogModel::Entry e;
        e.msecs = c.msecs;
        e.code = c.code;
        // The booster name falls back to the code, and the folder stays empty, when no tree node
        // carries the code; a folder is set only when the node's parent is a folder.
        e.booster = c.code;
        e.from = c.from;
        e.to = c.to;
        e.alarms = c.raised.join(u' ');
        const auto node = model->firstBoosterWithCode(c.code);
        if (node != EquipmentTreeModel::None) {
            e.booster = model->text(node);
            const auto parent = model->parentOf(node);
            if (model->isValid(parent) && model->isFolder(parent))
                e.folder = model->text(parent);
        }
        entries.append(e);
    }
    // The store is given the list that append returns, not the one built here.
    entries = m_log->append(std::move(entries));
    if (m_store)
        m_store->add(entries);
    const auto name = [this](const QString &code) { return nameOf(code); };
    // Changes made while muted are logged and counted but never offered to the throttle.
    if (!m_muted)
        notify(m_throttle.offer(changes, m_clock(), name));
    updateTray();
}

void AlarmMonitor::notify(const QList<alarmstate::Notification> &notes)
{
    for (const auto &note : notes) {
        m_queue.enqueue(note);
        emit notified(note);
    }
    // A burst beyond what anyone reads keeps its newest messages.
    while (m_queue.size() > 10)
        m_queue.dequeue();
    // A note is taken from the queue only when none is on display; otherwise the queue waits for
    // m_showing's timeout.
    if (!m_showing->isActive())
        showNext();
    const qint64 next = m_throttle.nextDue();
    // A negative nextDue means nothing is held. The delay is clamped to between 0 and
    // PerBoosterMsecs, so a due time 5000 ms ahead waits 5000 ms and a due time already passed
    // fires at once.
    if (next >= 0)
        m_due->start(int(qBound<qint64>(0, next - m_clock(), alarmstate::NotificationThrottle::PerBoosterMsecs)));
}

void AlarmMonitor::showNext()
{
    // Runs from the timer, from a message click and from notify; stopping first means a click cuts
    // the current note's time short.
    m_showing->stop();
    if (m_queue.isEmpty()) {
        // Clearing m_shown makes a later click on the message bring the main window forward
        // instead of selecting a booster.
        m_shown = {};
        return;
    }
    m_shown = m_queue.dequeue();
    // With no visible tray the note still becomes m_shown and the timer still runs, so the queue
    // keeps its pace.
    if (m_tray->isVisible())
        m_tray->showMessage(m_shown.title, m_shown.text,
                            m_shown.alarm ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, ShowMsecs);
    m_showing->start();
}

void AlarmMonitor::releaseDue()
{
    // While muted, due notes stay in the throttle; setMuted discards them when the user unmutes.
    if (m_muted)
        return;
    notify(m_throttle.due(m_clock(), [this](const QString &code) { return nameOf(code); }));
}

void AlarmMonitor::updateTray()
{
    // The connection part of the tooltip depends on the socket only in remote mode; the alarm and
    // off-line counts come from m_states.
    const QString connection = netD().RemoteMode ? (m_connected ? QStringLiteral("connected") : QStringLiteral("not connected"))
                                                 : QStringLiteral("local mode");
    m_tray->setToolTip(QStringLiteral("Orvane: %1 \u00B7 %2 in alarm \u00B7 %3 off line")
                           .arg(connection)
                           .arg(m_states.alarmCount())
                           .arg(m_states.offlineCount()));
}

bool AlarmMonitor::askNote(QString &note)
{
    note.clear();
    // False when the dialog is cancelled. An accepted empty note is allowed and is trimmed.
    if (!dialogs().input(m_main, QStringLiteral("Acknowledge"), QStringLiteral("Note (optional):"), note))
        return false;
    note = note.trimmed();
    return true;
}

void AlarmMonitor::acknowledgeRow(int row, const QString &note)
{
    // newestAlarmRow gives a negative row when the booster has no alarm row in the log; the
    // booster state has already been acknowledged by then.
    if (row < 0)
        return;
    const AlarmLogModel::Entry &e = m_log->entryAt(row);
    const QString by = netD().OperateUserName.isEmpty() ? QStringLiteral("local user") : netD().OperateUserName;
    const qint64 id = e.id;
    // The store is written only when the model accepted the acknowledgement. It gets the values
    // the model kept, read back through rowOfId, not the arguments passed here.
    if (m_log->acknowledge(id, by, m_clock(), note) && m_store) {
        const AlarmLogModel::Entry &now = m_log->entryAt(m_log->rowOfId(id));
        m_store->acknowledge(id, now.ackBy, now.ackAt, now.ackNote);
    }
}

void AlarmMonitor::acknowledgeSelected()
{
    const QString code = selectedCode();
    // Repeats the tests the pop-up used to enable the item.
    if (code.isEmpty() || m_states.state(code) != alarmstate::State::Alarm || m_states.isAcknowledged(code))
        return;
    QString note;
    if (!askNote(note))
        return;
    // Opens the store so that the acknowledgement also reaches the file.
    ensureStore();
    m_states.acknowledge(code);
    acknowledgeRow(m_log->newestAlarmRow(code), note);
}

void AlarmMonitor::acknowledgeEntry(qint64 id)
{
    int row = m_log->rowOfId(id);
    // Only alarm rows not yet acknowledged (ackAt 0) go on to ask for a note.
    if (row < 0 || m_log->entryAt(row).to != alarmstate::State::Alarm || m_log->entryAt(row).ackAt > 0)
        return;
    QString note;
    if (!askNote(note))
        return;
    row = m_log->rowOfId(id);   // the log may have moved while the box was open
    if (row < 0)
        return;
    const QString code = m_log->entryAt(row).code;
    // The booster's current alarm is held still when this is its newest alarm row.
    if (m_log->newestAlarmRow(code) == row && m_states.state(code) == alarmstate::State::Alarm)
        m_states.acknowledge(code);
    acknowledgeRow(row, note);
}

bool AlarmMonitor::selectedAcknowledged() const
{
    const QString code = selectedCode();
    return !code.isEmpty() && m_states.isAcknowledged(code);
}

void AlarmMonitor::setMuted(bool muted)
{
    // What was held back while muted is old news by now: the tray and the log tell it.
    if (m_muted && !muted) {
        // Held notifications are discarded only on the change from muted to unmuted; muting leaves
        // the throttle as it is.
        m_throttle.discardHeld();
        m_due->stop();
    }
    m_muted = muted;
    // Syncs the menu check when the call did not come from the action, so that toggled does not
    // set the same value a second time.
    if (m_mute && m_mute->isChecked() != muted)
        m_mute->setChecked(muted);
    // The setting is saved even when no menu item exists.
    if (IniFile *ini = netD().FParamIni)
        ini->writeBool(kSet, kMuteKey, muted);
}

void AlarmMonitor::selectBooster(const QString &code)
{
    if (code.isEmpty())
        return;
    const auto node = m_tree->model()->firstBoosterWithCode(code);
    // Nothing happens for a code that names no booster in the tree.
    if (node == EquipmentTreeModel::None)
        return;
    m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    m_tree->selectNode(node);
}
