#include "app/ClientApp.h"
#include "app/ConnectionStatus.h"
#include "app/HiddenRestart.h"
#include "app/TcpTestStrip.h"

#include "accounts/AccountDeletion.h"
#include "accounts/FindPasswordF.h"
#include "accounts/ModifyPasswordF.h"
#include "accounts/RegistF.h"
#include "app/AccountWiring.h"
#include "app/DmNet.h"
#include "app/IniFile.h"
#include "app/CompareWiring.h"
#include "app/EquipmentWiring.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/Dialogs.h"
#include "core/NetD.h"
#include "app/alarms/AlarmMonitor.h"
#include "app/alarms/AlarmRollCall.h"
#include "app/query/QueryController.h"
#include "app/tree/EquipmentTreeModel.h"
#include "app/tree/LineState.h"
#include "app/tree/NodeCommands.h"
#include "app/tree/PanelHostPanels.h"
#include "app/tree/RepeatQuery.h"
#include "app/tree/TreeController.h"
#include "equipment/EquipmentWindows.h"
#include "history/HistoryWindows.h"
#include "panels/PanelHost.h"
#include "panels/PanelSearch.h"
#include "panels/PanelWalkers.h"
#include "paramsets/ParameterSets.h"
#include "protocol/equipmentlists.h"
#include "tools/LogoPlacement.h"
#include "tools/RouterOperateF.h"
#include "tools/RouterStore.h"
#include "tools/MapDataResolveF.h"
#include "tools/ResolveF.h"
#include "tools/RssiPositionF.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

ClientApp::ClientApp() = default;

ClientApp::~ClientApp()
{
    // Windows before the data module, as they may still read it.
    m_routerOperate.reset();
    m_equipment.reset();
    m_rssiPosition.reset();
    m_resolve.reset();
    m_mapDataResolve.reset();
    m_treePanels.reset();
    m_accountDeletion.reset();
    m_regist.reset();
    m_modifyPassword.reset();
    m_login.reset();
    m_findPassword.reset();
    m_main.reset();
    m_panels.reset();
    m_dmNet.reset();
}

bool ClientApp::start(const QString &databasePath, const QString &iniFolder, QString *error)
{
    m_dmNet = std::make_unique<TdmNet>();
    if (!m_dmNet->DataModuleCreate(databasePath, error)) {
        m_dmNet.reset();
        return false;
    }
    m_main = std::make_unique<TfrmMain>(iniFolder);
    TfrmMain *main = m_main.get();
    // The other windows follow in their creation order as they are built.
    // Model panels (frmCypress ... frmTamarack), hosted in the main window's pnParam1.
    m_panels = std::make_unique<PanelHost>(main->pnParam1, main->Panel2, main->lblParameterHint);
    main->setPanelHost(m_panels.get());
    main->setPanelLoader([panels = m_panels.get()] { panels->LoadTypeForm(); });
    const AccountHost accounts = accountHostOf(main, [this] { return m_login.get(); });
    m_findPassword = std::make_unique<TfrmFindPassword>(accounts);
    m_login = std::make_unique<TfrmLogin>();
    m_modifyPassword = std::make_unique<TfrmModifyPassword>(accounts);
    m_regist = std::make_unique<TfrmRegist>(accounts);
    m_accountDeletion = std::make_unique<AccountDeletion>(accounts);
    hookAccountWindows(m_login.get(), m_regist.get(), m_findPassword.get());
    m_main->setLoginGate(m_login.get());
    wireLogoAndRouter(iniFolder);

    // The main window's features: query and set, the equipment tree and its commands,
    // line states and alarm flashing, the automatic repeat query.
    m_query = new QueryController(main);
    m_query->attachPanels(m_panels.get());
    m_tree = new TreeController(main);
    m_treePanels = std::make_unique<PanelHostPanels>(m_panels.get());
    m_tree->setPanels(m_treePanels.get());
    m_tree->setSendDataToAdd([q = m_query](const QString &flag, const QString &objects) { q->SendDataToAdd(flag, objects); });
    m_tree->setCheckOperateEquipment([q = m_query](int index) { q->CheckOperateEquipment(index); });
    new NodeCommands(main, m_tree);
    // A type-20 band switch: the selected node keeps the new band selector after its "*".
    QObject::connect(m_query, &QueryController::bandSelectorChanged, m_tree,
                     [tree = m_tree](const QString &, const QString &raw) {
                         const auto node = tree->selectedNode();
                         const QString data = tree->model()->nodeData(node);
                         const int star = data.indexOf(u'*');
                         if (star >= 0)
                             tree->model()->setNodeData(node, data.left(star + 1) + raw);
                     });
    auto *lineState = new LineState(main, m_tree);
    lineState->setAlarmFlashSum([](QWidget *container, bool visible) { AlarmFlashSum(container, visible); });
    new RepeatQuery(main, m_tree);
    // Parameter files of the model panels, applied through the panels' own Apply.
    auto *parameterSets = new ParameterSets(m_panels.get(), main);
    parameterSets->setBusy([main] { return main->timIntervalClick->isActive(); });
    new PanelSearch(m_panels.get(), main->pnParam1, main->Panel2, main);
    wireCompareBoosters(main, m_tree, m_query);
    m_equipment = wireEquipmentWindows(main, m_tree, m_query, m_login.get());
    // Alarm log, tray icon and notifications, acknowledged alarms held still.
    auto *alarms = new AlarmMonitor(main, m_tree);
    // Replies from any booster are resolved with that booster's model from the tree.
    m_query->setBoosterModel([tree = m_tree](const QString &code) {
        const EquipmentTreeModel *model = tree->model();
        const auto node = model->firstBoosterWithCode(code);
        return node == EquipmentTreeModel::None ? QString()
                                                : equipmentlists::parseNodeData(model->nodeData(node)).type;
    });
    QObject::connect(m_query, &QueryController::readingsResolved, alarms, &AlarmMonitor::readingsResolved);
    lineState->setFlashHeld([alarms] { return alarms->selectedAcknowledged(); });
    QObject::connect(lineState, &LineState::reportApplied, alarms, &AlarmMonitor::flushPending);
    // Every on-line booster asked for its alarms once a period, through the query path.
    auto *rollCall = new AlarmRollCall(main);
    rollCall->setSender([q = m_query, tree = m_tree](const QString &code, const QString &objects) {
        const EquipmentTreeModel *model = tree->model();
        const auto node = model->firstBoosterWithCode(code);
        q->askBooster(code, node == EquipmentTreeModel::None ? QString() : model->text(node), objects);
    });
    rollCall->setOnline([tree = m_tree](const QString &code) {
        const EquipmentTreeModel *model = tree->model();
        const auto node = model->firstBoosterWithCode(code);
        return node != EquipmentTreeModel::None && EquipmentTreeModel::isReachablePicture(model->image(node));
    });
    rollCall->setBusy([q = m_query, main] {
        return q->userRequestPending() || main->CheckRssiPosition || main->CheckEquipmentProperty;
    });
    QObject::connect(m_query, &QueryController::readingsResolved, rollCall,
                     [rollCall](const QString &code) { rollCall->replied(code); });
    rollCall->loadSettings();

    // Tools: the packet resolvers from the message pane, the antenna tool from the tree.
    m_mapDataResolve = std::make_unique<TfrmMapDataResolve>();
    m_resolve = std::make_unique<TfrmResolve>(m_mapDataResolve.get());
    main->setResolverOpener([w = m_resolve.get()](const QString &text) { w->openWithPack(text); });
    m_rssiPosition = std::make_unique<TfrmRssiPosition>(
        [q = m_query](const QString &flag, const QString &objects) { q->SendDataToAdd(flag, objects); },
        [main](bool waiting) { main->CheckRssiPosition = waiting; });
    m_query->setRssiPositionReceiver(
        [w = m_rssiPosition.get()](const QString &code, const QString &value) { w->ResolveParameter(code, value); });
    QObject::connect(main->menuItem(QStringLiteral("miRssiPosition")), &QAction::triggered, m_rssiPosition.get(),
                     &TfrmRssiPosition::miRssiPositionClick);
    // Connection upkeep with its status field, the hidden restart command, the TCP test.
    new ConnectionStatus(main, m_tree, m_treePanels.get());
    new HiddenRestart(main);
    new TcpTestStrip(main, m_treePanels.get(), [q = m_query] { q->OnExecuteQuery(); });
    // History, alert states and the monthly report.
    auto *history = new HistoryWindows(main->serverLink(), main);
    m_tree->setHistoryOpener([history](const QString &node) { history->openHistoryQuery(node); });
    QObject::connect(main->menuItem(QStringLiteral("miHistoryRecord")), &QAction::triggered, history,
                     &HistoryWindows::openHistoryRecord);
    QObject::connect(main->menuItem(QStringLiteral("miReport")), &QAction::triggered, history,
                     [history, tree = m_tree] { history->openMonthlyReport(tree->model()->text(tree->selectedNode())); });
    return true;
}

void ClientApp::wireLogoAndRouter(const QString &iniFolder)
{
    // The login logo lives beside the program, its place in NormalParam.
    m_logo = std::make_unique<LogoPlacement>(iniFolder, m_dmNet->database());
    LogoPlacement *logo = m_logo.get();
    m_login->setLogoHooks([logo](QLabel *image) { logo->SaveLogoPic(image); },
                          [logo](QLabel *image) { logo->SaveLogoPosition(image); },
                          [logo](QLabel *image) { logo->LoadLogoPic(image); });

    // The router list and page. The menu item stays hidden unless ClientConfig.ini
    // asks for it ([Set] RouterMenu=1): most installations have no router to manage.
    NetD &d = netD();
    const QString set = QStringLiteral("Set");
    const QByteArray codePage =
        d.FParamIni->readString(set, QStringLiteral("CodePage"), QStringLiteral("windows-1252")).toLatin1();
    m_routerStore = std::make_unique<RouterStore>(d.FilePathStr, codePage);
    m_routerOperate = std::make_unique<TfrmRouterOperate>(m_routerStore.get());
    if (QAction *item = m_main->menuItem(QStringLiteral("miRouter"))) {
        item->setVisible(d.FParamIni->readBool(set, QStringLiteral("RouterMenu"), false));
        QObject::connect(item, &QAction::triggered, m_routerOperate.get(),
                         [w = m_routerOperate.get()] { dialogs().showModal(w); });
    }
}
