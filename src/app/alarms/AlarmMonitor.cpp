#include "app/alarms/AlarmMonitor.h"

#include "app/IniFile.h"
#include "app/MainF.h"
#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"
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
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_due->setSingleShot(true);
    connect(m_due, &QTimer::timeout, this, &AlarmMonitor::releaseDue);
    // Changes that come without a report (all off line after a lost connection)
    // are recorded when the event loop next runs.
    m_flush->setSingleShot(true);
    m_flush->setInterval(0);
    connect(m_flush, &QTimer::timeout, this, &AlarmMonitor::flushPending);

    EquipmentTreeModel *model = tree->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmMonitor::treeChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &AlarmMonitor::treeReset);

    m_window = new TfrmAlarmLog(m_log, main);

    // Tools menu: the log and the mute switch, kept in ClientConfig.ini.
    if (QMenu *tools = menuOf(main->menuItem(QStringLiteral("miAlarmFlash")))) {
        QAction *logItem = tools->addAction(QStringLiteral("Alarm Log"));
        logItem->setObjectName(QStringLiteral("miAlarmLog"));
        connect(logItem, &QAction::triggered, this, [this] { m_window->show(); m_window->raise(); });
        m_mute = tools->addAction(QStringLiteral("Mute notifications"));
        m_mute->setObjectName(QStringLiteral("miMuteNotifications"));
        m_mute->setCheckable(true);
        if (IniFile *ini = netD().FParamIni)
            m_muted = ini->readBool(kSet, kMuteKey, false);
        m_mute->setChecked(m_muted);
        connect(m_mute, &QAction::toggled, this, &AlarmMonitor::setMuted);
    }
    // The tree's pop-up: acknowledge the selected booster's alarm.
    m_acknowledge = main->PopupMenu1->addAction(QStringLiteral("Acknowledge"));
    m_acknowledge->setObjectName(QStringLiteral("miAcknowledge"));
    connect(m_acknowledge, &QAction::triggered, this, &AlarmMonitor::acknowledgeSelected);
    connect(main->PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const QString code = selectedCode();
        m_acknowledge->setVisible(!code.isEmpty());
        m_acknowledge->setEnabled(m_states.state(code) == alarmstate::State::Alarm && !m_states.isAcknowledged(code));
    });

    m_tray = new QSystemTrayIcon(QIcon(LogoPlacement::designLogo(32)), this);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { selectBooster(m_lastNoted); });
    connect(m_tray, &QSystemTrayIcon::activated, this, [this] { m_main->showNormal(); m_main->raise(); });
    if (QTcpSocket *socket = main->serverLink()->clientSocket())
        connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            m_connected = s == QAbstractSocket::ConnectedState;
            updateTray();
        });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    updateTray();
}

AlarmMonitor::~AlarmMonitor() = default;

QString AlarmMonitor::nameOf(const QString &code) const
{
    const EquipmentTreeModel *model = m_tree->model();
    const auto node = model->firstBoosterWithCode(code);
    return node == EquipmentTreeModel::None ? code : model->text(node);
}

QString AlarmMonitor::selectedCode() const
{
    const EquipmentTreeModel *model = m_tree->model();
    const auto node = m_tree->selectedNode();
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
    m_states.retainOnly(codes);
    updateTray();
}

void AlarmMonitor::treeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const EquipmentTreeModel *model = m_tree->model();
    const QModelIndex parent = topLeft.parent();
    const qint64 now = m_clock();
    const qsizetype before = m_pending.size();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const auto id = model->nodeOf(model->index(row, 0, parent));
        if (!model->isValid(id) || !model->isBooster(id) || !model->hasData(id))
            continue;
        const QString code = equipmentlists::codeOf(model->nodeData(id)).toString();
        const bool online = EquipmentTreeModel::isReachablePicture(model->image(id));
        if (const auto change = m_states.setOnline(code, online, now))
            m_pending.append(*change);
    }
    if (m_pending.size() > before && !m_flush->isActive())
        m_flush->start();
}

void AlarmMonitor::flushPending()
{
    m_flush->stop();
    record(std::exchange(m_pending, {}));
}

void AlarmMonitor::readingsResolved(const QString &EquipmentCode, const TCommPackList &lst)
{
    flushPending();   // in the order they happened
    QList<QPair<QString, bool>> codes;
    codes.reserve(lst.size());
    for (const TCommPackInfo &item : lst)
        codes.append({item.ParamCode, item.AlertLevel == 1 && item.DestContent.trimmed() == QLatin1String("Alert")});
    if (const auto change = m_states.applyReadings(EquipmentCode, codes, m_clock()))
        record({*change});
    else
        updateTray();
}

void AlarmMonitor::record(const QList<Change> &changes)
{
    if (changes.isEmpty())
        return;
    const EquipmentTreeModel *model = m_tree->model();
    QList<AlarmLogModel::Entry> entries;
    entries.reserve(changes.size());
    for (const Change &c : changes) {
        AlarmLogModel::Entry e{c.msecs, c.code, QString(), c.from, c.to};
        const auto node = model->firstBoosterWithCode(c.code);
        if (node != EquipmentTreeModel::None) {
            e.booster = model->text(node);
            const auto parent = model->parentOf(node);
            if (model->isValid(parent) && model->isFolder(parent))
                e.folder = model->text(parent);
        }
        entries.append(e);
    }
    m_log->append(entries);
    const auto name = [this](const QString &code) { return nameOf(code); };
    if (!m_muted)
        notify(m_throttle.offer(changes, m_clock(), name));
    updateTray();
}

void AlarmMonitor::notify(const QList<alarmstate::Notification> &notes)
{
    for (const auto &note : notes) {
        m_lastNoted = note.code;
        if (m_tray->isVisible())
            m_tray->showMessage(note.title, note.text,
                                note.title.contains(QLatin1String("alarm")) ? QSystemTrayIcon::Warning
                                                                             : QSystemTrayIcon::Information, 8000);
        emit notified(note);
    }
    const qint64 next = m_throttle.nextDue();
    if (next >= 0)
        m_due->start(int(qBound<qint64>(0, next - m_clock(), alarmstate::NotificationThrottle::PerBoosterMsecs)));
}

void AlarmMonitor::releaseDue()
{
    if (m_muted)
        return;
    notify(m_throttle.due(m_clock(), [this](const QString &code) { return nameOf(code); }));
}

void AlarmMonitor::updateTray()
{
    const QString connection = netD().RemoteMode ? (m_connected ? QStringLiteral("connected") : QStringLiteral("not connected"))
                                                 : QStringLiteral("local mode");
    m_tray->setToolTip(QStringLiteral("Orvane: %1 \u00B7 %2 in alarm \u00B7 %3 off line")
                           .arg(connection)
                           .arg(m_states.alarmCount())
                           .arg(m_states.offlineCount()));
}

void AlarmMonitor::acknowledgeSelected()
{
    const QString code = selectedCode();
    if (!code.isEmpty())
        m_states.acknowledge(code);
}

bool AlarmMonitor::selectedAcknowledged() const
{
    const QString code = selectedCode();
    return !code.isEmpty() && m_states.isAcknowledged(code);
}

void AlarmMonitor::setMuted(bool muted)
{
    m_muted = muted;
    if (m_mute && m_mute->isChecked() != muted)
        m_mute->setChecked(muted);
    if (IniFile *ini = netD().FParamIni)
        ini->writeBool(kSet, kMuteKey, muted);
}

void AlarmMonitor::selectBooster(const QString &code)
{
    if (code.isEmpty())
        return;
    const auto node = m_tree->model()->firstBoosterWithCode(code);
    if (node == EquipmentTreeModel::None)
        return;
    m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    m_tree->selectNode(node);
}
