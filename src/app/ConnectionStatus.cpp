/*
 * Shows the connection state in a permanent status bar label and reacts, through ConnectionUpkeep,
 * to losing and regaining the server. On loss it marks every booster offline and disables the
 * query and set buttons. On reconnect, reloadTree saves the selected node, the expanded nodes and
 * the values typed on the shown panel, then requests the tree; restoreView puts them back after
 * the model reset. Kept values last until the user chooses another booster, presses the panel's
 * Refresh or Apply, or the booster cannot be found again; endKeeping drops both the values and the
 * button watches.
 */
#include "app/ConnectionStatus.h"

#include "app/KeptEdits.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/tree/TreeController.h"
#include "app/tree/TreePanels.h"
#include "core/NetD.h"
#include "protocol/equipmentlists.h"
#include "serverlink/ConnectionUpkeep.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

ConnectionStatus::ConnectionStatus(TfrmMain *main, TreeController *tree, TreePanels *panels)
    : QObject(main)
    , m_main(main)
    , m_tree(tree)
    , m_panels(panels)
    , m_upkeep(new ConnectionUpkeep(main->connection(), main->timTryConnect, main->timKeepConnect, this))
    , m_label(new QLabel)
    , m_edits(std::make_unique<KeptEdits>())
{
    m_label->setObjectName(QStringLiteral("lblConnectionState"));
    m_label->setContentsMargins(6, 0, 6, 0);
    // The label is created without a parent; addPermanentWidget reparents it to the status bar,
    // which then owns it.
    main->statusBar()->addPermanentWidget(m_label);

    m_upkeep->setLogCallback([main](const QString &text, quint32 colour) { main->CommInfoHint(text, colour); });
    m_upkeep->setMarkOffline([this] { markOffline(); });
    m_upkeep->setRequestTree([this] { reloadTree(); });
    connect(m_upkeep, &ConnectionUpkeep::stateChanged, this, &ConnectionStatus::showState);
    // The pieces of a split command still waiting belong to the lost connection: sent
    // after a reply on the next one, they would apply half a command nobody asked for
    // again. The user's typed values stay (see reloadTree) for a new Apply.
    connect(m_upkeep, &ConnectionUpkeep::stateChanged, this, [this] {
        // Only a state change into Reconnecting clears the waiting pieces; other state changes
        // leave them alone.
        if (m_upkeep->state() != ConnectionUpkeep::State::Reconnecting)
            return;
        for (TSendDataInfo &info : netD().lstSendData)
            info.lstValue.clear();
    });
    // Local mode keeps no server session; the field shows the serial link instead.
    connect(m_main, &TfrmMain::loginDone, this, [this] {
        // The upkeep is stopped only in local mode; a remote login leaves it running.
        if (!netD().RemoteMode)
            m_upkeep->stop();
        showState();
    });
    connect(m_main, &TfrmMain::localUnitChanged, this, &ConnectionStatus::showState);

    // The reload's list reply rebuilds the tree; what the user had comes back once
    // the reply's handler is through.
    connect(m_tree->model(), &QAbstractItemModel::modelReset, this, [this] {
        // Only a reset that follows reloadTree, while m_restorePending is set, schedules a
        // restore. The zero-delay timer runs restoreView after the current handling returns.
        if (m_restorePending)
            QTimer::singleShot(0, this, &ConnectionStatus::restoreView);
    });
    // Choosing another booster ends the keeping of typed values.
    connect(m_main->TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Selection changes are ignored while a restore is pending. Otherwise the values are
        // dropped only when the booster now operated differs from the one they were typed for.
        if (!m_restorePending && !m_edits->isEmpty() && netD().OperateEquipmentCode != m_selectedCode)
            endKeeping();
    });
    showState();
}

ConnectionStatus::~ConnectionStatus() = default;

QString ConnectionStatus::localText() const
{
    const NetD &d = netD();
    // With no login gate, the port part of the text is empty.
    const QString port = m_main->loginGate() ? m_main->loginGate()->comName() : QString();
    // Type "00" or an empty code counts as not yet identified.
    const bool identified = d.OperateEquipmentType != QLatin1String("00") && !d.OperateEquipmentCode.isEmpty();
    return QStringLiteral("Local ") + port
           + (identified ? QStringLiteral(": unit ") + d.OperateEquipmentCode + QStringLiteral(" identified")
                         : QStringLiteral(": searching for the unit"));
}

void ConnectionStatus::showState()
{
    if (m_main->loggedIn() && !netD().RemoteMode) {
        // Identified unless the text ends with "unit", the last word of the searching text. For
        // example, "Local COM3: unit 12 identified" ends with "identified".
        const bool identified = !localText().endsWith(QLatin1String("unit"));
        m_label->setText(localText());
        m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                   .arg(QLatin1String(identified ? "#006400" : "#a05a00")));
        return;
    }
    using State = ConnectionUpkeep::State;
    const State s = m_upkeep->state();
    m_label->setText(m_upkeep->statusText());
    // Green when connected, the normal text colour when idle and red otherwise; a reconnect not
    // yet marked offline shows amber instead of red.
    const char *colour = s == State::Connected ? "#006400" : s == State::Idle ? "palette(window-text)" : "#b00000";
    if (s == State::Reconnecting && !m_upkeep->markedOffline())
        colour = "#a05a00";
    m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QLatin1String(colour)));
}

void ConnectionStatus::markOffline()
{
    m_tree->model()->setAllBoostersOffline();
    // Panels not built yet are skipped; with no panels the loop does not run.
    for (int i = 0, n = m_panels ? m_panels->count() : 0; i < n; ++i)
        if (m_panels->isBuilt(i))   // a panel built later gets its buttons when shown
            m_panels->setButtonsEnabled(i, false);
    m_main->btnQueryParam->setEnabled(false);
    m_main->btnSetParam->setEnabled(false);
}

QStringList ConnectionStatus::pathOf(NodeId id) const
{
    const EquipmentTreeModel *model = m_tree->model();
    QStringList path;
    // Climbs from the node to the root, prepending each name, so the path runs from the root down;
    // an invalid id gives an empty list.
    for (NodeId n = id; model->isValid(n); n = model->parentOf(n))
        path.prepend(model->text(n));
    return path;
}

// Walks the path from the root, taking the first child with each name; a name that is not found
// stops the walk. The node reached counts only if its own full path equals the one asked for,
// which rejects partial matches. Otherwise the booster is found by its code, or None is returned
// when no code is given.
ConnectionStatus::NodeId ConnectionStatus::nodeAt(const QStringList &path, const QString &code) const
{
    const EquipmentTreeModel *model = m_tree->model();
    NodeId at = EquipmentTreeModel::None;
    for (const QString &name : path) {
        NodeId next = EquipmentTreeModel::None;
        for (NodeId child : model->childrenOf(at)) {
            if (model->text(child) == name) {
                next = child;
                break;
            }
        }
        if (next == EquipmentTreeModel::None)
            break;
        at = next;
    }
    if (at != EquipmentTreeModel::None && pathOf(at) == path)
        return at;
    // Moved or renamed meanwhile: the booster by its code.
    return code.isEmpty() ? EquipmentTreeModel::None : model->firstBoosterWithCode(code);
}

void ConnectionStatus::reloadTree()
{
    const EquipmentTreeModel *model = m_tree->model();
    const NodeId selected = m_tree->selectedNode();
    // The selection is saved as a name path plus, for a node with data, its booster code, because
    // the rebuild can change node ids.
    m_selectedPath = model->isValid(selected) ? pathOf(selected) : QStringList();
    m_selectedCode = model->isValid(selected) && model->hasData(selected)
                         ? equipmentlists::parseNodeData(model->nodeData(selected)).code
                         : QString();
    m_expanded.clear();
    QTreeView *view = m_main->TreeView;
    // Only expanded nodes that have children are recorded.
    for (NodeId id : model->treeOrder()) {
        if (!model->childrenOf(id).isEmpty() && view->isExpanded(model->indexOf(id)))
            m_expanded.append(pathOf(id));
    }
    // Only values typed for the booster on show are kept.
    const int shown = m_panels ? m_panels->visibleIndex() : -1;
    // Earlier kept values and button watches are dropped before new values are taken.
    endKeeping();
    // Values are taken only when a booster with a code is selected, a panel is shown and the
    // parameter area is visible.
    if (!m_selectedCode.isEmpty() && shown >= 0 && !m_main->pnParam1->isHidden())
        m_edits->take(m_panels->pnParam1(shown));
    // Set before the request, so the reset caused by the reply leads to restoreView.
    m_restorePending = true;
    m_tree->requestTree();
}

void ConnectionStatus::restoreView()
{
    if (!m_restorePending)
        return;
    m_restorePending = false;
    QTreeView *view = m_main->TreeView;
    const EquipmentTreeModel *model = m_tree->model();
    for (const QStringList &path : std::as_const(m_expanded)) {
        // Expanded nodes are matched by path only, with no code fallback, and are expanded only on
        // an exact path match.
        const NodeId id = nodeAt(path, QString());
        if (model->isValid(id) && pathOf(id) == path)
            view->expand(model->indexOf(id));
    }
    if (m_selectedPath.isEmpty())
        return;
    const NodeId id = nodeAt(m_selectedPath, m_selectedCode);
    // If the selected booster cannot be found again, the typed values cannot be put back and are
    // dropped.
    if (!model->isValid(id)) {
        endKeeping();
        return;
    }
    if (id != m_tree->selectedNode())
        m_tree->selectNode(id);
    if (m_edits->isEmpty())
        return;
    // Values are applied only if the booster now operated is the one they were typed for.
    if (netD().OperateEquipmentCode != m_selectedCode) {
        endKeeping();
        return;
    }
    m_edits->apply();
    // The user's own Refresh or Apply ends the keeping.
    const int shown = m_panels->visibleIndex();
    // The connections are stored so endKeeping can disconnect them; a button that does not exist
    // is skipped.
    for (QAbstractButton *b : {m_panels->btnQuery2(shown), m_panels->btnSet2(shown)}) {
        if (b)
            m_buttonWatches << connect(b, &QAbstractButton::clicked, this, &ConnectionStatus::endKeeping);
    }
}

void ConnectionStatus::endKeeping()
{
    for (const QMetaObject::Connection &c : std::as_const(m_buttonWatches))
        disconnect(c);
    m_buttonWatches.clear();
    m_edits->clear();
}
