/*
 * Builds the EquipmentContext of callbacks through which the equipment windows reach the server
 * link, the tree, the query controller, the login window and the parameter INI file. It then
 * creates the EquipmentWindows from that context and hooks the tree's add opener, the query's
 * property receiver and four menu actions to it. Each tree callback holds the tree through a
 * QPointer and does nothing, or returns an empty string, once the tree is gone. The caller owns
 * the returned windows.
 */
#include "app/EquipmentWiring.h"

#include "app/IniFile.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/query/QueryController.h"
#include "app/tree/TreeController.h"
#include "core/NetD.h"
#include "equipment/EquipmentWindows.h"
#include "equipment/ModifyEquipmentF.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTreeView>

std::unique_ptr<EquipmentWindows> wireEquipmentWindows(TfrmMain *main, TreeController *tree,
                                                       QueryController *query, LoginGate *login)
{
    using NodeId = EquipmentTreeModel::NodeId;
    const QPointer<TreeController> t(tree);
    EquipmentContext c;
    c.send = [main](const QString &frame) { return main->serverLink()->send(frame); };
    c.registerHandler = [main](int code, EquipmentContext::Handler h) {
        main->serverLink()->registerHandler(code, std::move(h));
    };
    c.selectedFolder = [t]() -> QString {
        if (!t)
            return {};
        const NodeId n = t->selectedNode();
        return t->model()->isValid(n) && t->model()->isFolder(n) ? t->model()->text(n) : QString();
    };
    c.addBoosterNode = [t, main](const QString &text, const QString &data) {
        if (!t)
            return;
        EquipmentTreeModel *model = t->model();
        NodeId parent = t->selectedNode();
        // Only a selected booster moves the parent: the code climbs to the top-level node, so
        // booster B under folder F under user U ends at U. A super user's booster then goes under
        // U; anyone else's, or one whose top is not a user, goes to the root. A selected folder
        // stays the parent.
        if (model->isValid(parent) && !model->isFolder(parent)) {
            // The super user's booster goes under the user it was registered for.
            NodeId top = parent;
            while (model->parentOf(top) != EquipmentTreeModel::None)
                top = model->parentOf(top);
            parent = netD().SuperUser && model->isUser(top) ? top : EquipmentTreeModel::None;
        }
        // New nodes start with the off-line pictures and are then selected, so a following
        // updateSelectedBooster call applies to this node.
        const NodeId id = model->addNode(parent, text, data, EquipmentTreeModel::BoosterOffline,
                                         EquipmentTreeModel::BoosterOfflineSelected);
        if (parent != EquipmentTreeModel::None)
            main->TreeView->expand(model->indexOf(parent));
        t->selectNode(id);
    };
    c.updateSelectedBooster = [t](const QString &text, const QString &data) {
        if (!t)
            return;
        const NodeId n = t->selectedNode();
        if (!t->model()->isValid(n) || !t->model()->isBooster(n))
            return;
        t->model()->setNodeData(n, data);
        t->model()->setText(n, text);
    };
    c.showBoosterLine = [main](const QString &type, const QString &name, const QString &address) {
        main->lblEquipmenAddress->setText(TreeController::captionText(type, name, address));
    };
    c.reloadTree = [t](const QString &user) {
        if (t)
            t->LoadUserTreeView(user);
    };
    c.sendDataToAdd = [query](const QString &flag, const QString &items) { query->SendDataToAdd(flag, items); };
    c.setCheckEquipmentProperty = [main](bool on) { main->CheckEquipmentProperty = on; };
    c.loginServerAddress = [login] { return login ? login->serverAddress() : QString(); };
    c.loginComName = [login] { return login ? login->comName() : QString(); };
    // 9600 when there is no parameter INI file or no [Set] BaudRate value.
    c.baudRate = [] {
        IniFile *ini = netD().FParamIni;
        return ini ? ini->readInteger(QStringLiteral("Set"), QStringLiteral("BaudRate"), 9600) : 9600;
    };
    c.storeBaudRate = [](int baud) {
        if (IniFile *ini = netD().FParamIni)
            ini->writeInteger(QStringLiteral("Set"), QStringLiteral("BaudRate"), baud);
    };

    auto windows = std::make_unique<EquipmentWindows>(c, main);
    EquipmentWindows *w = windows.get();
    tree->setAddEquipmentOpener([w] { w->miAddEquipmentClick(); });
    // The modify window pointer is taken once here, at wiring time.
    query->setEquipmentPropertyReceiver([m = w->modify()](const QString &code, const QString &value) {
        m->ResolveParameter(code, value);
    });
    // Connects f to a named menu action with the action as context, so the connection ends with
    // the action; a name with no action is skipped silently.
    auto on = [main](const char *name, std::function<void()> f) {
        if (QAction *a = main->menuItem(QLatin1String(name)))
            QObject::connect(a, &QAction::triggered, a, std::move(f));
    };
    on("miModifyEquipment", [w] { w->modify()->miModifyEquipmentClick(); });
    on("miEquipmentRecycle", [w] { w->miEquipmentRecycleClick(); });
    on("miEquipmentRecycle2", [w] { w->miEquipmentRecycleClick(); });
    on("miSetEquipmentProperty", [w] { w->miSetEquipmentPropertyClick(); });
    return windows;
}
