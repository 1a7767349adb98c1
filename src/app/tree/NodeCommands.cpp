/*
 * Carries out the tree's node commands from the menu items and btnCreateFolder. Each one checks
 * the selected node through the TreeController, sends a server frame and edits the
 * EquipmentTreeModel directly. Commands that open a confirmation dialog note the model's
 * generation first and give up if a reset happened while it was open. Moves are add-then-delete,
 * with the new node selected in between. Folder creation is the one command that edits the tree
 * from the reply: miCreateFolderClick stores its tag in kFolderTag, and ServerCdsCreateFolder
 * reads it when command 07 arrives.
 */
#include "app/tree/NodeCommands.h"

#include "core/Dialogs.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "app/tree/TreeController.h"
#include "protocol/equipmentlists.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QDateTime>
#include <QPushButton>
#include <QTreeView>

namespace {
using NodeId = EquipmentTreeModel::NodeId;
constexpr NodeId None = EquipmentTreeModel::None;
} // namespace

NodeCommands::NodeCommands(TfrmMain *main, TreeController *tree)
    : QObject(tree)
    , m_main(main)
    , m_tree(tree)
{
    main->serverLink()->registerHandler(0x07, [this](const QString &p) { ServerCdsCreateFolder(p); });

    // A menu item that menuItem does not return is simply left unconnected.
    auto on = [this](const char *name, auto slot) {
        if (QAction *a = m_main->menuItem(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("miCreateFolder", [this] { miCreateFolderClick(0); });
    on("miDelFolder", [this] { miDelFolderClick(); });
    on("miIntoFolder", [this] { miIntoFolderClick(); });
    on("miOutofFolder", [this] { miOutofFolderClick(); });
    on("miSearchSite", [this] { miSearchSiteClick(); });
    on("miSuspend", [this] { miSuspendClick(); });
    on("miReboot", [this] { miRebootClick(); });
    on("miRestoreDefault", [this] { miRestoreDefaultClick(); });
    on("miDelEquipment", [this] { miDelEquipmentClick(); });
    // Up and down share one handler and tell themselves apart by their tags.
    for (const char *name : {"miMoveUp", "miMoveDown"}) {
        if (QAction *a = m_main->menuItem(QLatin1String(name))) {
            // The name is compared by content through QLatin1String, not by pointer.
            a->setProperty("tag", name == QLatin1String("miMoveUp") ? 1 : 2);
            connect(a, &QAction::triggered, this, [this, a] { miMoveUpClick(a->property("tag").toInt()); });
        }
    }
    // The button passes its own tag property. A button tagged 1 therefore puts the new folder at
    // the top level, even for the super user.
    connect(main->btnCreateFolder, &QPushButton::clicked, this,
            [this] { miCreateFolderClick(m_main->btnCreateFolder->property("tag").toInt()); });
}

// Cancelling the dialog sends nothing. The tag is stored before the send because the reply
// handler, not this call, decides where the folder goes.
void NodeCommands::miCreateFolderClick(int tag)
{
    QString name;
    if (!dialogs().input(m_main, QStringLiteral("Folder"), QStringLiteral("Please input folder name:"), name))
        return;
    m_main->kFolderTag = quint8(tag);
    // A name that cannot travel in a frame never reaches the server.
    if (!m_tree->send(ServerFrames::createFolder(netD().OperateUserName, name)))
        dialogs().error(m_main, QStringLiteral("Add folder failed."));
}

// Payloads starting with 01 or 02 are failures. Any other payload of at least two characters
// carries the new folder's name after its first two characters, with surrounding spaces trimmed.
void NodeCommands::ServerCdsCreateFolder(const QString &payload)
{
    if (payload.startsWith(QLatin1String("01"))) {
        dialogs().error(m_main, QStringLiteral("Folder name already used."));
        return;
    }
    if (payload.startsWith(QLatin1String("02"))) {
        dialogs().error(m_main, QStringLiteral("Add folder failed."));
        return;
    }
    if (payload.size() < 2)
        return;
    const QString name = payload.mid(2).trimmed();
    EquipmentTreeModel *model = m_tree->model();
    NodeId parent = None;
    // For the super user, unless the request came from a tag-1 button, the loop climbs from the
    // selected node to its top-level ancestor. With nothing selected, parent stays None and the
    // folder goes to the top level.
    if (m_main->kFolderTag != 1 && netD().SuperUser) {
        // Under the selected user.
        for (NodeId n = m_tree->selectedNode(); n != None; n = model->parentOf(n))
            parent = n;
    }
    // Picture 8 for both states and empty data are what isFolder and hasData test.
    const NodeId folder = model->addNode(parent, name, QString(), EquipmentTreeModel::Folder,
                                         EquipmentTreeModel::Folder);
    m_tree->selectNode(folder);
}

void NodeCommands::miDelFolderClick()
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    if (!model->isValid(node) || !model->isFolder(node))
        return;
    const quint64 generation = model->generation();
    const QString folder = model->text(node);
    if (!dialogs().confirm(m_main, QStringLiteral("Do you want to delete ") + folder + u'?'))
        return;
    // The tree may have been rebuilt while the question was open.
    if (model->generation() != generation || !model->isValid(node))
        return;
    // The child check runs after the dialog, so it sees the folder's current children. Only an
    // empty folder is deleted.
    if (!model->childrenOf(node).isEmpty()) {
        dialogs().error(m_main, QStringLiteral("Item have children, cannot be deleted."));
        return;
    }
    const QString frame =
        ServerFrames::sqlStatements(ServerFrames::sqlDeleteFolder(netD().OperateUserName, folder));
    if (!m_tree->send(frame)) {
        dialogs().error(m_main, QStringLiteral("Delete folder failed."));
        return;
    }
    // The node leaves the tree only after the frame was sent.
    model->deleteNode(node);
}

void NodeCommands::miIntoFolderClick()
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    // The target is the node just after the booster among its siblings. With no next sibling, or
    // one that is not a folder, nothing happens.
    const NodeId folder = model->nextSibling(node);
    if (!model->isValid(node) || !model->isBooster(node) || folder == None || !model->isFolder(folder))
        return;
    const NetD &d = netD();
    // The booster is named in the frame by OperateEquipmentCode, not by the node's own data.
    const QString frame = ServerFrames::sqlStatements(
        ServerFrames::sqlMoveIntoFolder(d.OperateUserName, d.OperateEquipmentCode, model->text(folder)));
    // An empty frame leaves both the tree and the server untouched.
    if (frame.isEmpty())
        return;
    const NodeId moved = model->addNode(folder, model->text(node), model->nodeData(node), model->image(node),
                                        model->selectedImage(node));
    // The send result is not checked: the tree changes either way.
    m_tree->send(frame);
    // Selected before the old node goes, so the selection never passes through a
    // neighbour (which would show, and maybe query, another booster).
    m_tree->selectNode(moved);
    model->deleteNode(node);
}

void NodeCommands::miOutofFolderClick()
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    // Only a booster directly inside a folder can leave it.
    const NodeId folder = model->parentOf(node);
    if (!model->isValid(node) || !model->isBooster(node) || folder == None || !model->isFolder(folder))
        return;
    const NetD &d = netD();
    const QString frame =
        ServerFrames::sqlStatements(ServerFrames::sqlMoveOutOfFolder(d.OperateUserName, d.OperateEquipmentCode));
    if (frame.isEmpty())
        return;
    // The folder's parent is the user node in the super user's tree, none otherwise.
    const NodeId moved = model->addNode(model->parentOf(folder), model->text(node), model->nodeData(node),
                                        model->image(node), model->selectedImage(node));
    m_tree->send(frame);
    m_tree->selectNode(moved);
    model->deleteNode(node);
}

// Tag 1 pairs the node with its previous sibling, any other tag with its next. User nodes are
// never moved.
void NodeCommands::miMoveUpClick(int tag)
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    if (!model->isValid(node) || model->isUser(node))
        return;
    const NodeId other = tag == 1 ? model->previousSibling(node) : model->nextSibling(node);
    if (other == None)
        return;
    const QString condition = equipmentlists::moveCondition(netD().OperateUserName, model->isFolder(node),
                                                            model->text(node), model->isFolder(other),
                                                            model->text(other));
    // An empty condition sends nothing and keeps the order.
    if (condition.isEmpty())
        return;
    m_tree->send(ServerFrames::moveEntry(condition));
    // swapWithNext only swaps forward, so an up move passes the previous sibling. For siblings A,
    // B, C with B selected, up swaps A and B and down swaps B and C.
    model->swapWithNext(tag == 1 ? other : node);
}

// An empty or cancelled answer searches nothing.
void NodeCommands::miSearchSiteClick()
{
    QString answer;
    if (!dialogs().input(m_main, QStringLiteral("Search Booster"), QStringLiteral("Booster Name:"), answer)
        || answer.isEmpty())
        return;
    EquipmentTreeModel *model = m_tree->model();
    const quint64 generation = model->generation();
    bool found = false;
    // Walks depth first over nodes with data whose text contains the answer, case-sensitively, and
    // selects each hit before asking whether to go on. The walk stops once a reset changes the
    // generation, because the order list holds ids from before it.
    for (NodeId id : model->treeOrder()) {
        if (model->generation() != generation)
            break;
        if (!model->isValid(id) || !model->hasData(id) || !model->text(id).contains(answer, Qt::CaseSensitive))
            continue;
        found = true;
        m_tree->selectNode(id);
        m_main->TreeView->setFocus();
        if (!dialogs().confirmOrCancel(m_main, QStringLiteral("The Next?")))
            break;
    }
    // "Not found" appears only when no hit was selected at all. Stopping after a hit says nothing.
    if (!found)
        dialogs().information(m_main, QStringLiteral("Booster ") + answer + QStringLiteral(" not found."));
}

void NodeCommands::miSuspendClick()
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    if (!model->isValid(node) || !model->isUser(node))
        return;
    const QString user = model->text(node);
    // Like the moves, the tree changes whether or not the connection stands; a
    // name that cannot travel in a frame changes nothing.
    if (model->image(node) == EquipmentTreeModel::UserSuspended) {
        const QString frame = ServerFrames::resumeUser(user);
        if (frame.isEmpty())
            return;
        m_tree->send(frame);
        model->setImages(node, EquipmentTreeModel::UserActive, EquipmentTreeModel::UserActive);
        return;
    }
    const quint64 generation = model->generation();
    if (!dialogs().confirm(m_main, QStringLiteral("Do you want to suspend this user?")))
        return;
    if (model->generation() != generation || !model->isValid(node))
        return;
    const QString frame = ServerFrames::suspendUser(user);
    if (frame.isEmpty())
        return;
    m_tree->send(frame);
    model->setImages(node, EquipmentTreeModel::UserSuspended, EquipmentTreeModel::UserSuspended);
}

// Nothing is sent unless the question is confirmed. The item goes through SendDataToAdd with "03",
// the same path the band query uses with "02".
void NodeCommands::oneClickSet(const QString &question, const QString &item)
{
    if (!dialogs().confirm(m_main, question))
        return;
    m_tree->SendDataToAdd(QStringLiteral("03"), item);
}

void NodeCommands::miRebootClick()
{
    // Parameter 0180, value 01.
    oneClickSet(QStringLiteral("Do you want to Reboot Orvane?"), QStringLiteral("04800101"));
}

void NodeCommands::miRestoreDefaultClick()
{
    // Parameter 0181, value 01.
    oneClickSet(QStringLiteral("Do you want to Restore Default Settings?"), QStringLiteral("04810101"));
}

void NodeCommands::miDelEquipmentClick()
{
    EquipmentTreeModel *model = m_tree->model();
    const NodeId node = m_tree->selectedNode();
    if (!model->isValid(node) || !model->isBooster(node))
        return;
    const quint64 generation = model->generation();
    if (!dialogs().confirm(m_main, QStringLiteral("Do you want to delete ") + model->text(node) + u'?'))
        return;
    if (model->generation() != generation || !model->isValid(node))
        return;
    NetD &d = netD();
    // The code is taken before deleteNode, because the on-line list entry is matched by it
    // afterwards.
    const QString code = d.OperateEquipmentCode;
    const QString frame = ServerFrames::sqlStatements(
        ServerFrames::sqlDeleteToRecycleBin(d.OperateUserName, code, QDateTime::currentDateTime()));
    // A booster the server was not told about stays in the tree.
    if (!m_tree->send(frame)) {
        dialogs().error(m_main, QStringLiteral("Delete fail."));
        return;
    }
    // On-line list entries begin with the booster code before the first '#'. Only the first
    // matching entry is removed.
    for (qsizetype i = 0; i < d.lstAlertImage.size(); ++i) {
        if (d.lstAlertImage.at(i).section(u'#', 0, 0) == code) {
            d.lstAlertImage.removeAt(i);
            break;
        }
    }
    model->deleteNode(node);
    // When the last node is gone, pnSite is hidden.
    if (model->isEmpty())
        m_main->pnSite->hide();
}
