/*
 * Builds the equipment tree: server replies to commands 10 and 15 become a flat list of seeds that
 * is loaded into the model, and then the first top-level node, if there is one, is selected.
 * Selection changes run TreeViewChange, which updates the operated user and booster in netD() and
 * shows that type's panel, filled from lstHistoryQueryPack or by pressing its query button.
 * Command 15 comes in two parts: part 01 stores the user-equipment table and requests the register
 * table, and part 02 builds the tree from both. The event filter and PopupMenu1Popup match keys,
 * right clicks and menu items to the kind of the selected node.
 */
#include "app/tree/TreeController.h"

#include "app/MainF.h"
#include "core/NetD.h"
#include "protocol/equipmentlists.h"
#include "protocol/serverframes.h"
#include "protocol/valueconv.h"
#include "serverlink/ServerLink.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>

Q_LOGGING_CATEGORY(lcTree, "orvane.tree")

namespace {

using equipmentlists::RowKind;
using Seed = EquipmentTreeModel::Seed;

constexpr int kBroadbandIndex = 15;  // the type-16 panel, type 20 in band mode 01
constexpr int kSelectiveIndex = 19;  // the type-20 panel

QAction *item(TfrmMain *m, const char *name)
{
    return m->menuItem(QLatin1String(name));
}

// A seed's parent is the index of an earlier seed in the same vector, or -1 for a top-level node.
// Boosters always start with the offline pictures.
Seed boosterSeed(int parent, const QString &name, const QString &data)
{
    return {parent, name, data, EquipmentTreeModel::BoosterOffline, EquipmentTreeModel::BoosterOfflineSelected};
}

// Folders carry empty data, as user nodes do, and use one picture whether selected or not.
Seed folderSeed(int parent, const QString &name)
{
    return {parent, name, QString(), EquipmentTreeModel::Folder, EquipmentTreeModel::Folder};
}

} // namespace

// The view's currentChanged signal drives TreeViewChange with the node of the new current index.
TreeController::TreeController(TfrmMain *main)
    : QObject(main)
    , m_main(main)
    , m_model(new EquipmentTreeModel(this))
{
    QTreeView *view = m_main->TreeView;
    view->setModel(m_model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { TreeViewChange(m_model->nodeOf(current)); });
    m_view = view;
    m_viewport = view->viewport();
    // Filters go on both widgets because keys reach the view while mouse presses reach its
    // viewport.
    view->installEventFilter(this);
    m_viewport->installEventFilter(this);
    // PopupMenu1Popup sets which items show for the selected node before the menu opens at the
    // click position.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
        PopupMenu1Popup();
        m_main->PopupMenu1->popup(view->viewport()->mapToGlobal(pos));
    });

    // Command 10 lists one user's boosters. Command 15 arrives as sub-commands 01 and 02, and part
    // 01's handler sends the request that part 02 answers.
    ServerLink *link = m_main->serverLink();
    link->registerHandler(0x10, [this](const QString &p) { ServerCdsLoadUserEquipment(p); });
    link->registerSubHandler(0x15, QStringLiteral("01"), [this](const QString &p) { ServerCdsLoadAllUserEquipment1(p); });
    link->registerSubHandler(0x15, QStringLiteral("02"), [this](const QString &p) { ServerCdsLoadAllUserEquipment2(p); });
    // This lets the main window ask for the tree without knowing which load suits the current
    // user.
    m_main->setTreeRequester([this] { requestTree(); });

    connectMenu();
}

// The QPointers turn null once the view or viewport is destroyed, so filters are removed only from
// widgets still alive.
TreeController::~TreeController()
{
    if (m_view)
        m_view->removeEventFilter(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void TreeController::connectMenu()
{
    // The check mark shows the selected user's state; PopupMenu1Popup sets it each time the menu
    // opens.
    if (QAction *a = item(m_main, "miSuspend"))
        a->setCheckable(true);
    if (QAction *a = item(m_main, "miRefreshLoad"))
        connect(a, &QAction::triggered, this, &TreeController::miRefreshLoadClick);
    if (QAction *a = item(m_main, "miAddEquipment"))
        connect(a, &QAction::triggered, this, &TreeController::miAddEquipmentClick);
    if (QAction *a = item(m_main, "miHistoryQuery"))
        connect(a, &QAction::triggered, this, &TreeController::miHistoryQueryClick);
    // btnAddBooster runs the same handler as the menu item.
    connect(m_main->btnAddBooster, &QPushButton::clicked, this, &TreeController::miAddEquipmentClick);
}

bool TreeController::send(const QString &frame) const
{
    return m_main->serverLink()->send(frame);
}

// With no hook set, the command is dropped silently.
void TreeController::SendDataToAdd(const QString &OperateFlag, const QString &Dictate) const
{
    if (m_sendDataToAdd)
        m_sendDataToAdd(OperateFlag, Dictate);
}

// Without a hook, the resolved items go to the main window.
void TreeController::OnRecQueryPack(const QString &EquipmentCode, const TCommPackList &lst) const
{
    if (m_onRecQueryPack)
        m_onRecQueryPack(EquipmentCode, lst);
    else
        m_main->OnRecQueryPack(EquipmentCode, lst);
}

// Without a hook, it clicks that panel's query button; a panel without a button does nothing.
void TreeController::CheckOperateEquipment(int index) const
{
    if (m_checkOperateEquipment) {
        m_checkOperateEquipment(index);
        return;
    }
    if (QAbstractButton *b = panels().btnQuery2(index))
        b->click();
}

TreeController::NodeId TreeController::selectedNode() const
{
    return m_model->nodeOf(m_main->TreeView->currentIndex());
}

// setCurrentIndex on the index that is already current emits no currentChanged, so TreeViewChange
// runs only on an actual change.
void TreeController::selectNode(NodeId id)
{
    QTreeView *view = m_main->TreeView;
    const QModelIndex index = m_model->indexOf(id);
    if (index.isValid()) {
        view->setCurrentIndex(index);
        view->scrollTo(index);
    } else {
        view->selectionModel()->clear();
    }
}

// ---- Loading ----

void TreeController::LoadUserTreeView(const QString &user)
{
    send(ServerFrames::loadUserEquipment(user));
}

void TreeController::LoadAllTreeView()
{
    send(ServerFrames::loadAllUserEquipment());
}

void TreeController::requestTree()
{
    const NetD &d = netD();
    if (d.SuperUser)
        LoadAllTreeView();
    else
        LoadUserTreeView(d.OperateUserName);
}

// Rebuilds from a command 10 reply. The rows are stored in lstUserEquipmentTable. Folders and
// top-level boosters become seeds in list order, and each folder's boosters follow it directly, so
// every child's parent index points back to an earlier seed.
void TreeController::ServerCdsLoadUserEquipment(const QString &payload)
{
    NetD &d = netD();
    // The user whose boosters were listed: selecting the first node below can make
    // another user the operated one in the super user's tree.
    const QString listedUser = d.OperateUserName;
    d.lstUserEquipmentTable = equipmentlists::parseUserEquipment(payload);
    const QList<TUserEquipmentField> &rows = d.lstUserEquipmentTable;

    // The boosters of each folder, in list order.
    QHash<QString, QList<qsizetype>> inFolder;
    // Grouping first lets a folder row collect its boosters even when they come before it in the
    // list.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (equipmentlists::rowKind(rows.at(i).FolderClassify, rows.at(i).EquipmentCode) == RowKind::BoosterInFolder)
            inFolder[rows.at(i).FolderClassify].append(i);

    std::vector<Seed> seeds;
    seeds.reserve(size_t(rows.size()));
    for (const TUserEquipmentField &row : rows) {
        switch (equipmentlists::rowKind(row.FolderClassify, row.EquipmentCode)) {
        case RowKind::TopLevelBooster:
            seeds.push_back(boosterSeed(-1, row.EquipmentName,
                                        equipmentlists::nodeData(row.EquipmentCode, row.EquipmentType, row.InstallAddress)));
            break;
        case RowKind::Folder: {
            const int folder = int(seeds.size());
            seeds.push_back(folderSeed(-1, row.FolderClassify));
            // A folder name listed twice gets the same boosters under each copy, because both
            // copies look up the same list.
            for (qsizetype i : inFolder.value(row.FolderClassify)) {
                const TUserEquipmentField &b = rows.at(i);
                seeds.push_back(boosterSeed(folder, b.EquipmentName,
                                            equipmentlists::nodeData(b.EquipmentCode, b.EquipmentType, b.InstallAddress)));
            }
            break;
        }
        case RowKind::BoosterInFolder: // shown under its folder row
        case RowKind::Nothing:         // names neither a unit nor a folder
            break;
        }
    }

    // The super user's "Refresh" reloads the subtree of the selected user only.
    if (d.SuperUser)
        m_model->replaceChildren(selectedNode(), seeds);
    else
        m_model->replaceAll(seeds);
    d.lstAlertImage.clear();

    m_main->pnSite->hide();
    if (!m_model->isEmpty())
        selectNode(m_model->childrenOf(EquipmentTreeModel::None).first());
    send(ServerFrames::listShown(listedUser));
}

// Part 01 only stores the table. The tree waits for the register table requested here, which
// arrives as part 02, so part 02 depends on this table being in place.
void TreeController::ServerCdsLoadAllUserEquipment1(const QString &payload)
{
    netD().lstAllUserEquipmentTable = equipmentlists::RecordTable(payload, equipmentlists::UserEquipmentColumn::Count);
    send(ServerFrames::loadAllEquipmentRegister());
}

// Builds the super user's whole tree. When the user name changes between consecutive register
// rows, a new user node starts, so each run of rows makes one user. Folder rows add a folder
// holding that user's boosters from the part 01 table, and top-level boosters come from the
// register row itself.
void TreeController::ServerCdsLoadAllUserEquipment2(const QString &payload)
{
    NetD &d = netD();
    d.lstAllEquipmentRegisterTable = equipmentlists::RecordTable(payload, equipmentlists::RegisterColumn::Count);
    const equipmentlists::RecordTable &all = d.lstAllUserEquipmentTable;
    const equipmentlists::RecordTable &reg = d.lstAllEquipmentRegisterTable;
    namespace U = equipmentlists::UserEquipmentColumn;
    namespace R = equipmentlists::RegisterColumn;

    // The boosters of each user's folder, in list order, as one array grouped by folder
    // (start and count per folder). Folder rows and top-level boosters are left out:
    // they would otherwise turn up as nameless boosters inside every folder of that name.
    using FolderKey = std::pair<QStringView, QStringView>;
    QHash<FolderKey, qint32> folderIndex;              // (user, folder) -> index in spans
    // Each row's span index, or -1 for rows that are not boosters inside a folder.
    std::vector<qint32> folderOf(size_t(all.size()), -1);
    std::vector<std::pair<qsizetype, qsizetype>> spans; // start, count in byFolder
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (equipmentlists::rowKind(all.field(i, U::FolderClassify), all.field(i, U::EquipmentCode))
            != RowKind::BoosterInFolder)
            continue;
        // Keys are views into the stored table, so that table must not change while folderIndex is
        // in use.
        const FolderKey key{all.field(i, U::UserName), all.field(i, U::FolderClassify)};
        auto it = folderIndex.find(key);
        if (it == folderIndex.end()) {
            it = folderIndex.insert(key, qint32(spans.size()));
            spans.push_back({0, 0});
        }
        folderOf[size_t(i)] = *it;
        // Counts the folder's rows; the count becomes the span length below.
        ++spans[size_t(*it)].second;
    }
    // Counting sort of the rows by folder, keeping list order within a folder.
    qsizetype total = 0;
    // Turns counts into start offsets. Counts 2, 3, 1 give starts 0, 2, 5 and total 6. The second
    // member is reset to zero so it can serve as the fill cursor.
    for (auto &span : spans) {
        span.first = total;
        total += span.second;
        span.second = 0;
    }
    std::vector<qint32> byFolder(static_cast<size_t>(total));
    for (qsizetype i = 0; i < all.size(); ++i)
        if (const qint32 f = folderOf[size_t(i)]; f >= 0) {
            auto &span = spans[size_t(f)];
            // Rows are placed in ascending order, so each folder keeps list order, and after the
            // loop each second member equals the count again.
            byFolder[size_t(span.first + span.second++)] = qint32(i);
        }
    // The per-row map is no longer needed; assigning an empty vector frees it.
    folderOf = {};

    std::vector<Seed> seeds;
    seeds.reserve(size_t(all.size() + reg.size()));
    // currentUser starts as a null view, so the first row opens a user node unless its user name
    // is empty. In that case its entries get parent -1 and go to the top level.
    QStringView currentUser;
    int parent = -1;
    // Appends a booster read from the given columns of either table, so register rows and
    // user-equipment rows share one path.
    auto addBooster = [&seeds](int parentSeed, const equipmentlists::RecordTable &t, qsizetype row, int name,
                               int code, int type, int address) {
        seeds.push_back(boosterSeed(parentSeed, t.field(row, name).toString(),
                                    equipmentlists::nodeData(t.field(row, code), t.field(row, type),
                                                             t.field(row, address))));
    };
    for (qsizetype r = 0; r < reg.size(); ++r) {
        const QStringView user = reg.field(r, R::UserName);
        if (user != currentUser) {
            currentUser = user;
            // A non-zero use state marks the user as suspended. Only the first row of each run
            // sets the picture.
            const int picture = equipmentlists::useStateOf(reg.field(r, R::UseState)) != 0
                                    ? EquipmentTreeModel::UserSuspended
                                    : EquipmentTreeModel::UserActive;
            parent = int(seeds.size());
            // User nodes use one picture whether selected or not, and they carry no data.
            seeds.push_back({-1, user.toString(), QString(), qint8(picture), qint8(picture)});
        }
        const QStringView folderName = reg.field(r, R::FolderClassify);
        switch (equipmentlists::rowKind(folderName, reg.field(r, R::EquipmentCode))) {
        // Each such register row adds its own folder node, filled with every booster for that user
        // and folder name, so rows that repeat a folder name repeat the folder.
        case RowKind::Folder:
        case RowKind::BoosterInFolder: {
            const int folder = int(seeds.size());
            seeds.push_back(folderSeed(parent, folderName.toString()));
            const auto it = folderIndex.constFind(FolderKey{user, folderName});
            // A folder with no matching booster in the user-equipment table stays empty.
            if (it == folderIndex.cend())
                break;
            const auto &span = spans[size_t(*it)];
            for (qsizetype k = span.first; k < span.first + span.second; ++k)
                addBooster(folder, all, byFolder[size_t(k)], U::EquipmentName, U::EquipmentCode, U::EquipmentType,
                           U::InstallAddress);
            break;
        }
        case RowKind::TopLevelBooster:
            addBooster(parent, reg, r, R::EquipmentName, R::EquipmentCode, R::EquipmentType, R::InstallAddress);
            break;
        case RowKind::Nothing: // a user without entries: the user node only
            break;
        }
    }

    // This always replaces the whole model, unlike the super user's command 10 reply.
    m_model->replaceAll(seeds);
    d.lstAlertImage.clear();
    m_main->pnSite->hide();
    if (!m_model->isEmpty())
        selectNode(m_model->childrenOf(EquipmentTreeModel::None).first());
    // This reports SuperOperateUserName, not whichever user the new selection made the operated
    // one.
    send(ServerFrames::superListShown(d.SuperOperateUserName));
}

// ---- Selection ----

QString TreeController::captionText(const QString &EquipmentType, const QString &name, const QString &address)
{
    QString typeName;
    try {
        // The call fills alert, but alert is not used here.
        quint8 alert = 0;
        typeName = FromAscToNormal(QStringLiteral("0003"), EquipmentType, 0x30, alert, QString(), netD().catalogue);
    } catch (...) {
        // A type that cannot be read shows without a name.
    }
    return QStringLiteral("   Type: ") + typeName + QStringLiteral("   Name: ") + name + QStringLiteral("   Address: ")
           + address;
}

// An invalid node hides the site panel. A node without data, which is a user or a folder, also
// hides it and clears OperateEquipmentCode; for the super user it also makes the user above it the
// operated one. A booster goes to showBooster, whose exceptions are only logged so they do not
// leave the selection handler.
void TreeController::TreeViewChange(NodeId node)
{
    NetD &d = netD();
    if (!m_model->isValid(node)) {
        m_main->pnSite->hide();
        return;
    }
    if (!m_model->hasData(node)) {
        m_main->pnSite->hide();
        if (d.SuperUser) {
            // Commands on a folder act for its user, as they do for a booster.
            const NodeId parent = m_model->parentOf(node);
            // A top-level node without data is a user, and a folder directly below a top-level
            // node names that user. Deeper nodes without data leave OperateUserName as it was.
            if (parent == EquipmentTreeModel::None)
                d.OperateUserName = m_model->text(node);
            else if (m_model->isFolder(node) && m_model->parentOf(parent) == EquipmentTreeModel::None)
                d.OperateUserName = m_model->text(parent);
        }
        d.OperateEquipmentCode.clear();
        return;
    }
    try {
        showBooster(node);
    } catch (const std::exception &e) {
        qCWarning(lcTree) << "showing the selected booster failed:" << e.what();
    } catch (...) {
        qCWarning(lcTree) << "showing the selected booster failed";
    }
}

// Level 1 is a booster directly under a user and level 2 is one inside a user's folder; other
// levels leave OperateUserName unchanged.
void TreeController::showBooster(NodeId node)
{
    NetD &d = netD();
    if (d.SuperUser) {
        const int level = m_model->level(node);
        const NodeId parent = m_model->parentOf(node);
        if (level == 1)
            d.OperateUserName = m_model->text(parent);
        else if (level == 2)
            d.OperateUserName = m_model->text(m_model->parentOf(parent));
    }

    m_main->pnSite->show();
    d.OperateEquipmentName = m_model->text(node);
    const equipmentlists::NodeData data = equipmentlists::parseNodeData(m_model->nodeData(node));
    // When the data does not parse, the site panel stays shown, but netD() keeps the previous
    // booster's code, type and address.
    if (!data.ok) {
        qCWarning(lcTree) << "booster node without a code:" << m_model->nodeData(node);
        return;
    }
    d.OperateEquipmentCode = data.code;
    d.OperateEquipmentType = data.type;
    d.OperateInstallAddress = data.address;
    m_bandSelector = data.band;

    // The node's picture alone says whether the booster answers. It gates the panel buttons, the
    // automatic query and the query and set buttons below.
    const bool reachable = EquipmentTreeModel::isReachablePicture(m_model->image(node));
    m_main->lblEquipmenAddress->setText(captionText(d.OperateEquipmentType, d.OperateEquipmentName,
                                                    d.OperateInstallAddress));

    TreePanels &p = panels();
    p.hideAll();
    bool ok = false;
    // The type is read as hex, so type "14" gives k 20 and panel index 19. A type that is not hex,
    // is zero or goes beyond the panel count shows no panel.
    const int k = d.OperateEquipmentType.toInt(&ok, 16);
    if (ok && k != 0 && p.count() >= k) {
        QWidget *P = p.pnParam1(k - 1);
        // Type 20 shows one of two panels, chosen by the band selector: "01" picks the broadband
        // panel, and any other value picks its own panel.
        if (k != 20 && P)
            P->show();
        // Types 16 and 19 hide their RF type control. Type 20 shows it on both panels it can use,
        // and both panels get cleared and get their buttons set from reachability.
        if (k == 16 || k == 19)
            p.setRfTypeVisible(k - 1, false);
        if (k == 20) {
            p.setRfTypeVisible(kBroadbandIndex, true);
            p.setRfTypeVisible(kSelectiveIndex, true);
            p.setButtonsEnabled(kBroadbandIndex, reachable);
            QWidget *shown = m_bandSelector == QLatin1String("01") ? p.pnParam1(kBroadbandIndex) : P;
            if (shown)
                shown->show();
            p.usualTextClear(kBroadbandIndex, false);
        }
        p.usualTextClear(k - 1, false);
        p.setButtonsEnabled(k - 1, reachable);
    }

    // An unparsable type passes 0, which can still restore cached readings but never sends a
    // query.
    restoreOrQuery(ok ? k : 0, reachable);

    m_main->btnQueryParam->setEnabled(reachable);
    m_main->btnSetParam->setEnabled(reachable);
}

// Joins every cached entry for the operated code, in list order, and hands the result to
// OnRecQueryPack. Only when nothing is cached does it press the panel's query button.
void TreeController::restoreOrQuery(int k, bool reachable)
{
    const NetD &d = netD();
    // Cache entries: code "#" [tab] ":" data objects.
    QString joined;
    bool taken = false;
    for (const QString &entry : std::as_const(m_main->lstHistoryQueryPack)) {
        const qsizetype hash = entry.indexOf(u'#');
        const qsizetype colon = entry.indexOf(u':');
        // An entry without '#', or without a ':' after it, is skipped; a missing ':' gives colon
        // -1, which is below any hash.
        if (hash < 0 || colon < hash)
            continue;
        if (QStringView(entry).first(hash) != d.OperateEquipmentCode)
            continue;
        if (k == 20) {
            // Any text between '#' and ':' counts as a tab. Band "00" takes only entries with a
            // tab, band "01" only entries without one, and an empty band takes both. For
            // "AB#:xyz", hasTab is false.
            const bool hasTab = colon > hash + 1;
            if (m_bandSelector == QLatin1String("00") && !hasTab)
                continue;
            if (m_bandSelector == QLatin1String("01") && hasTab)
                continue;
        }
        // The data of all matching entries is concatenated, each part trimmed, and resolved as one
        // string.
        joined += QStringView(entry).sliced(colon + 1).trimmed();
        taken = true;
    }

    if (taken) {
        OnRecQueryPack(d.OperateEquipmentCode, ResolveCommPack(joined, d.OperateEquipmentType, d.catalogue));
        return;
    }
    TreePanels &p = panels();
    // A booster with a band selector never queries automatically; the panel must also be shown,
    // the node reachable and a panel present for k.
    if (m_bandSelector.isEmpty() && !m_main->pnParam1->isHidden() && reachable && k >= 1 && p.count() >= k) {
        if (QAbstractButton *b = p.btnQuery2(k - 1))
            b->click();
    }
}

// ---- Menu, keys and mouse ----

void TreeController::PopupMenu1Popup()
{
    const NetD &d = netD();
    // Every context item starts hidden. The branches below reveal only what fits the selected
    // node, and miSearchSite is decided last for every case.
    static const char *const hidden[] = {
        "miTestParameter", "miAddEquipment", "miCreateFolder", "miDelFolder", "miModifyEquipment",
        "miDelEquipment", "miRefreshLoad", "miRssiPosition", "miEquipmentRecycle2", "miSuspend",
        "miReboot", "miRestoreDefault", "miMoveUp", "miMoveDown", "miOutofFolder", "miIntoFolder"};
    for (const char *name : hidden)
        if (QAction *a = item(m_main, name))
            a->setVisible(false);
    auto show = [this](const char *name, bool visible = true) {
        if (QAction *a = item(m_main, name))
            a->setVisible(visible);
    };
    auto enable = [this](const char *name, bool enabled) {
        if (QAction *a = item(m_main, name))
            a->setEnabled(enabled);
    };

    const NodeId node = selectedNode();
    const int picture = m_model->image(node);
    const NodeId previous = m_model->previousSibling(node);
    const NodeId next = m_model->nextSibling(node);
    if (m_model->isValid(node) && m_model->isBooster(node)) {
        const bool reachable = EquipmentTreeModel::isReachablePicture(picture);
        show("miTestParameter", d.DictateTest);
        enable("miTestParameter", reachable);
        show("miModifyEquipment");
        show("miDelEquipment");
        for (const char *name : {"miRssiPosition", "miReboot", "miRestoreDefault"}) {
            show(name);
            enable(name, reachable);
        }
        show("miMoveUp", previous != EquipmentTreeModel::None);
        show("miMoveDown", next != EquipmentTreeModel::None);
        const NodeId parent = m_model->parentOf(node);
        // Out of Folder needs a folder as parent, while Into Folder acts on the next sibling, so
        // it shows only when that sibling is a folder.
        show("miOutofFolder", parent != EquipmentTreeModel::None && m_model->isFolder(parent));
        show("miIntoFolder", next != EquipmentTreeModel::None && m_model->isFolder(next));
    } else if (m_model->isValid(node) && m_model->isFolder(node)) {
        show("miAddEquipment");
        show("miDelFolder");
        show("miMoveUp", previous != EquipmentTreeModel::None);
        show("miMoveDown", next != EquipmentTreeModel::None);
    } else if (m_model->isValid(node) && m_model->isUser(node)) {
        show("miRefreshLoad", d.DictateTest);
        show("miEquipmentRecycle2");
        show("miSuspend");
        if (QAction *a = item(m_main, "miSuspend"))
            a->setChecked(picture == EquipmentTreeModel::UserSuspended);
        // A suspended user offers neither Add Booster nor Create Folder.
        if (picture == EquipmentTreeModel::UserActive) {
            show("miAddEquipment");
            show("miCreateFolder");
        }
    } else if (!m_model->isValid(node)) {
        show("miAddEquipment", !d.SuperUser);
        show("miRefreshLoad", d.DictateTest && !d.SuperUser);
    }
    show("miSearchSite", !m_model->isEmpty());
}

void TreeController::miRefreshLoadClick()
{
    // For the super user this sends command 10 for the operated user, and the reply replaces only
    // the children of the selected node.
    LoadUserTreeView(netD().OperateUserName);
}

void TreeController::miAddEquipmentClick()
{
    if (m_openAddEquipment)
        m_openAddEquipment();
    // An empty tree leaves pnSite as it is; otherwise pnSite shows only if a booster is selected
    // once the dialog closes.
    if (m_model->isEmpty())
        return;
    const NodeId node = selectedNode();
    m_main->pnSite->setVisible(m_model->isValid(node) && m_model->isBooster(node));
}

void TreeController::miHistoryQueryClick()
{
    if (m_openHistory)
        m_openHistory(m_model->text(selectedNode()));
}

// Ctrl+F on the view triggers miSearchSite. Releasing Delete on the view deletes the selected
// booster or folder through its menu item. A right press on the viewport moves the selection under
// the cursor or clears it. Each of these is consumed, and all other events go to the base filter.
bool TreeController::eventFilter(QObject *watched, QEvent *event)
{
    // Only the user's keys and clicks are handled, and those come to a living window;
    // everything else (the view's own teardown included) passes untouched.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    // The pointer is read once; a destroyed view gives null and the event passes on.
    QTreeView *view = m_view;
    if (!view || (watched != view && watched != m_viewport))
        return QObject::eventFilter(watched, event);
    if (watched == view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
            if (QAction *a = item(m_main, "miSearchSite"))
                a->trigger();
            return true;
        }
    } else if (watched == view && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a release that is not auto-repeated acts, so holding Delete triggers one deletion.
        // Delete on a user or with no selection is still consumed.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            const NodeId node = selectedNode();
            if (m_model->isValid(node)) {
                if (m_model->isBooster(node)) {
                    if (QAction *a = item(m_main, "miDelEquipment"))
                        a->trigger();
                } else if (m_model->isFolder(node)) {
                    if (QAction *a = item(m_main, "miDelFolder"))
                        a->trigger();
                }
            }
            return true;
        }
    } else if (watched == m_viewport && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // Selecting before the context menu opens lets PopupMenu1Popup see the clicked node. A
            // click on empty space clears the selection, which gives the menu for no selection.
            const QModelIndex at = view->indexAt(mouse->position().toPoint());
            if (at.isValid())
                view->setCurrentIndex(at);
            else
                view->selectionModel()->clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
