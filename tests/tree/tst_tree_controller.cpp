/*
 * Drives the equipment tree controller inside an offscreen main window. Each test logs in through
 * netD(), hands list and line-state payloads straight to the tree and line-state handlers, then
 * checks the model's rows, the selection, the shared operated-booster fields, the popup menu and
 * the frames that reach a loopback RecordingServer. init() keeps the loaded catalogue across
 * netD().reset(), builds a fresh window and scripted dialogs, and waits for a connected link
 * before any test runs. cleanup() tears these down and clears the window's records of sent data
 * and shown items. Dialog answers are queued on ScriptedDialogs before the action that asks for
 * them.
 */
#include "../support/TreeWindow.h"

#include <QSignalSpy>

#include "app/tree/TreeIcons.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

// The tree, its node commands, the line state and the repeat query in the main
// window (offscreen): list replies are handed to the handlers as the frame cutter
// would; the frames the client sends go to a loopback peer.
class tst_TreeController : public QObject
{
    Q_OBJECT
    std::unique_ptr<ScriptedDialogs> m_boxes;
    // Loopback server the client connects to in init(). waitFor() checks that a given frame
    // arrived, clear() forgets the frames seen so far, and frames() lists them.
    std::unique_ptr<RecordingServer> m_peer;
    // Main window with the tree, line-state, repeat-query and command handlers. create() and
    // destroy() run around each test, and its sent and shownItems records are cleared by hand in
    // cleanup().
    TreeWindow w;

    // Alice: folder Warehouse (Dock, Cold Store), folder Office (Front Desk), two
    // top-level boosters, and one booster whose folder has no folder row.
    static QString aliceList()
    {
        // Seven fields per row: user, folder, code, name, address, a date, type. Rows with no code
        // are folder rows. ORV9's folder Ghost has no such row, so it never becomes a node, yet it
        // still counts in the user table.
        return listPayload({
            {"alice", "Warehouse", "", "", "", "", ""},
            {"alice", "Warehouse", "ORV1", "Dock", "Pier 1", "2024-01-01", "01"},
            {"alice", "Office", "", "", "", "", ""},
            {"alice", "Warehouse", "ORV2", "Cold Store", "Pier 2", "2024-01-01", "02"},
            {"alice", "Office", "ORV3", "Front Desk", "Main St", "2024-01-01", "05"},
            {"alice", "", "ORV4", "Garage", "Back yard", "2024-01-01", "10"},
            {"alice", "Ghost", "ORV9", "Lost", "Nowhere", "2024-01-01", "01"},
            {"alice", "", "ORV5", "Basement", "Cellar", "2024-01-01", "09"},
        });
    }
    // SuperOperateUserName is set only for a super user and emptied otherwise, so one test can
    // switch between kinds of login without stale state.
    void loginAs(const QString &user, bool super)
    {
        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateUserName = user;
        d.SuperUser = super;
        d.SuperOperateUserName = super ? user : QString();
    }
    // Logs in as an ordinary user first, so the single-user list is read as alice's own tree.
    void loadAlice()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(aliceList());
    }
    // Dock, Cold Store and Basement on line.
    void aliceOnline()
    {
        // Each item is code@type&state, closed by a comma; &01 means on line. The trailing #500
        // sets the packet limit, as lineStateReports checks.
        w.lineState->SiteLineState("ORV1@01&01,ORV2@02&01,ORV5@09&01,#500");
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The catalogue is loaded once here; init() carries it over each netD().reset().
        QVERIFY2(loadShippedCatalogue(&error), qPrintable(error));
    }

    void init()
    {
        // netD().reset() would also drop the catalogue loaded in initTestCase, so it is copied out
        // and put back afterwards.
        const Catalogue catalogue = netD().catalogue;
        netD().reset();
        netD().catalogue = catalogue;
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_peer = std::make_unique<RecordingServer>();
        w.create();
        // The tests hand replies to the handlers themselves, so the link's frame cutter is
        // switched off.
        w.main->serverLink()->setCutterEnabled(false);
        w.main->serverLink()->connectToServer(QStringLiteral("127.0.0.1"), m_peer->port());
        // Both conditions are awaited: the client must report connected and the peer must hold the
        // accepted socket, so frames sent by a test have somewhere to arrive.
        QTRY_VERIFY(w.main->serverLink()->isConnected());
        QTRY_VERIFY(m_peer->client);
    }
    void cleanup()
    {
        // The window is destroyed before the peer and dialogs it used. Its sent and shownItems
        // records outlive destroy() and are emptied here.
        w.destroy();
        m_peer.reset();
        m_boxes.reset();
        w.sent.clear();
        w.shownItems.clear();
    }

    void userTreeWithFolders()
    {
        // A stale alert entry. Loading a list must empty lstAlertImage, as checked below.
        netD().lstAlertImage = QStringList{"OLD#x"};
        loadAlice();
        // Each entry is the node text followed by its image index in brackets: 8 for a folder and
        // 0 for an off-line booster. Top-level order follows the rows.
        QCOMPARE(w.children(), (QStringList{"Warehouse[8]", "Office[8]", "Garage[0]", "Basement[0]"}));
        QCOMPARE(w.children(w.node("Warehouse")), (QStringList{"Dock[0]", "Cold Store[0]"}));
        QCOMPARE(w.children(w.node("Office")), (QStringList{"Front Desk[0]"}));
        QCOMPARE(w.model()->nodeCount(), 7); // "Lost" has no folder row: not shown
        // Node data is the code, '@', the type, the address and a closing '*'. For example, ORV1,
        // 01 and Pier 1 give ORV1@01Pier 1*.
        QCOMPARE(w.model()->nodeData(w.node("Warehouse/Dock")), QString("ORV1@01Pier 1*"));
        // Booster images differ between shown and selected: Garage shows 0 but selects with 1. A
        // folder uses 8 for both.
        QCOMPARE(w.model()->selectedImage(w.node("Garage")), 1);
        QCOMPARE(w.model()->selectedImage(w.node("Office")), 8);
        QVERIFY(netD().lstAlertImage.isEmpty());
        // The table keeps all eight rows, including ORV9, which has no node.
        QCOMPARE(netD().lstUserEquipmentTable.size(), 8);

        // The first node is selected: a folder, so no booster.
        QCOMPARE(w.tree->selectedNode(), w.node("Warehouse"));
        QVERIFY(w.main->pnSite->isHidden());
        QVERIFY(netD().OperateEquipmentCode.isEmpty());
        // After loading, the client reports back with a frame that names the logged-in user.
        QVERIFY(m_peer->waitFor("0000alice"));

        // Off-line boosters and suspended users are grey, others are not.
        const QModelIndex garage = w.model()->indexOf(w.node("Garage"));
        // A grey foreground marks Garage as off line. Office, a folder, gets no foreground role at
        // all.
        QCOMPARE(garage.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0x80, 0x80));
        QVERIFY(!w.model()->indexOf(w.node("Office")).data(Qt::ForegroundRole).isValid());
        QVERIFY(!garage.data(Qt::DecorationRole).value<QIcon>().isNull());

        // A new list replaces the tree; an empty one empties it and still reports back.
        m_peer->clear();
        // An empty payload clears the model but still sends the report frame, so the peer is
        // cleared first to see it again.
        w.tree->ServerCdsLoadUserEquipment(QString());
        QVERIFY(w.model()->isEmpty());
        QVERIFY(m_peer->waitFor("0000alice"));
    }

    void superUserTree()
    {
        // Super-user lists arrive in two parts. The first fills lstAllUserEquipmentTable and is
        // answered by a frame; the tree is checked only after the second.
        loginAs("super", true);
        w.tree->ServerCdsLoadAllUserEquipment1(listPayload({
            {"alice", "Farm", "", "", "", "", ""},
            {"alice", "Farm", "A1", "Barn", "Road 1", "t", "01"},
            {"bob", "Farm", "", "", "", "", ""},
            {"bob", "Farm", "B1", "Silo", "Road 2", "t", "02"},
            {"bob", "Farm", "B2", "Pond", "Road 3", "t", "02"},
        }));
        QVERIFY(m_peer->waitFor("1502"));
        QCOMPARE(netD().lstAllUserEquipmentTable.size(), 5);

        // Part-two rows are user, a suspension flag, folder, name, code, type and address. Shed
        // gives node data A2@01Hill*. Boosters inside Farm come from part one.
        w.tree->ServerCdsLoadAllUserEquipment2(listPayload({
            {"alice", "0", "Farm", "", "", "", ""},
            {"alice", "0", "", "Shed", "A2", "01", "Hill"},
            {"bob", "1", "Farm", "", "", "", ""},
            {"carol", "0", "", "", "", "", ""},
            {"alice", "0", "", "Late", "A3", "03", "Vale"},
        }));
        // The same user twice in a row gives one node; later again, a second one.
        QCOMPARE(w.children(), (QStringList{"alice[6]", "bob[7]", "carol[6]", "alice[6]"}));
        // The first and last top-level nodes are both alice, so they are reached by position
        // rather than by path.
        const int alice = w.model()->childrenOf(EquipmentTreeModel::None).first();
        QCOMPARE(w.children(alice), (QStringList{"Farm[8]", "Shed[0]"}));
        QCOMPARE(w.children(w.node("alice/Farm")), (QStringList{"Barn[0]"}));
        QCOMPARE(w.children(w.node("bob/Farm")), (QStringList{"Silo[0]", "Pond[0]"}));
        QCOMPARE(w.children(w.node("carol")), QStringList{});
        // Late's row follows carol, so it goes under the second alice node.
        QCOMPARE(w.children(w.model()->childrenOf(EquipmentTreeModel::None).last()), QStringList{"Late[0]"});
        QCOMPARE(w.model()->nodeData(w.node("alice/Shed")), QString("A2@01Hill*"));
        // A super user's report frame carries the super user's own name, not the listed users.
        QVERIFY(m_peer->waitFor("0001super"));

        // The first node (a user) is selected and becomes the operated user.
        QCOMPARE(w.tree->selectedNode(), alice);
        // Selecting a user node makes that user the one whose commands are sent.
        QCOMPARE(netD().OperateUserName, QString("alice"));

        // A booster in a folder acts for the grandparent, one on level 1 for the parent.
        w.tree->selectNode(w.node("bob/Farm/Pond"));
        // Pond sits two levels below bob, so bob comes from the grandparent, and its code B2
        // becomes the operated booster.
        QCOMPARE(netD().OperateUserName, QString("bob"));
        QCOMPARE(netD().OperateEquipmentCode, QString("B2"));
        w.tree->selectNode(w.node("alice/Shed"));
        QCOMPARE(netD().OperateUserName, QString("alice"));
        // So does a folder: its commands name its own user.
        w.tree->selectNode(w.node("bob/Farm"));
        QCOMPARE(netD().OperateUserName, QString("bob"));
        QVERIFY(netD().OperateEquipmentCode.isEmpty());

        // "Refresh" on a user reloads that user's subtree only.
        w.tree->selectNode(w.node("bob"));
        // With bob selected, a single-user list replaces bob's children only. The row's empty
        // folder puts Kiosk directly under bob.
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"bob", "", "B7", "Kiosk", "Market", "t", "01"}}));
        QCOMPARE(w.children(w.node("bob")), QStringList{"Kiosk[0]"});
        QCOMPARE(w.children(), (QStringList{"alice[6]", "bob[7]", "carol[6]", "alice[6]"}));
        // The line states asked for are those of the user just listed.
        QVERIFY(m_peer->waitFor("0000bob"));
        // After the reload, the selection is back on the first node, alice, not on bob.
        QCOMPARE(w.tree->selectedNode(), alice);
    }

    // The filter's search: boosters only, by name, and a longer text searched within
    // the last hits finds what a search of the whole tree finds.
    void boostersMatchingNarrows()
    {
        loginAs("super", true);
        w.tree->ServerCdsLoadAllUserEquipment1(listPayload({
            {"alice", "Dock", "", "", "", "", ""},
            {"alice", "Dock", "A1", "Dock North", "Pier 1", "t", "01"},
            {"alice", "Dock", "A2", "dock south", "Pier 2", "t", "01"},
        }));
        w.tree->ServerCdsLoadAllUserEquipment2(listPayload({
            {"alice", "0", "Dock", "", "", "", ""},
            {"alice", "0", "", "Docking Bay", "A3", "01", "Hill"},
            {"dockers", "0", "", "Garage", "D1", "01", "Yard"},
        }));
        // Hits come back as node ids in no asserted order, so the lambda turns them into sorted
        // names.
        const EquipmentTreeModel *m = w.model();
        auto names = [m](const std::vector<EquipmentTreeModel::NodeId> &ids) {
            QStringList out;
            for (auto id : ids)
                out << m->text(id);
            out.sort();
            return out;
        };
        // Neither the folder "Dock" nor the user "dockers" is a hit.
        const auto dock = m->boostersMatching(u"Dock", Qt::CaseSensitive);
        // A case-sensitive search for Dock misses dock south but finds Docking Bay, because a name
        // only has to contain the text.
        QCOMPARE(names(dock), (QStringList{"Dock North", "Docking Bay"}));
        QCOMPARE(names(m->boostersMatching(u"dock", Qt::CaseInsensitive)),
                 (QStringList{"Dock North", "Docking Bay", "dock south"}));
        // Passing the earlier hits limits the search to them. Every name containing Docki also
        // contains Dock, so the result equals a search of the whole tree.
        const auto narrowed = m->boostersMatching(u"Docki", Qt::CaseSensitive, &dock);
        QCOMPARE(narrowed, m->boostersMatching(u"Docki", Qt::CaseSensitive));
        QCOMPARE(names(narrowed), QStringList{"Docking Bay"});
        // No hit gives an empty vector, not an error.
        QVERIFY(m->boostersMatching(u"Nowhere", Qt::CaseInsensitive).empty());
    }

    void selectingBoosters()
    {
        loadAlice();
        aliceOnline();
        QVERIFY(w.panels->queried.isEmpty()); // nothing was selected yet

        // A reachable booster without cached readings is queried at once.
        w.tree->selectNode(w.node("Warehouse/Dock"));
        const NetD &d = netD();
        QCOMPARE(d.OperateEquipmentCode, QString("ORV1"));
        QCOMPARE(d.OperateEquipmentType, QString("01"));
        QCOMPARE(d.OperateEquipmentName, QString("Dock"));
        QCOMPARE(d.OperateInstallAddress, QString("Pier 1"));
        QVERIFY(!w.main->pnSite->isHidden());
        // The type name comes from the shipped catalogue: type 01 reads Alder here, and 05 reads
        // Hazel further down.
        QCOMPARE(w.main->lblEquipmenAddress->text(), QString("   Type: Alder   Name: Dock   Address: Pier 1"));
        // The panel index is the type less one: type 01 uses panel 0, and Front Desk's 05 uses
        // panel 4.
        QCOMPARE(w.panels->shown(), QList<int>{0});
        QVERIFY(w.panels->list[0].btnQuery2->isEnabled());
        QVERIFY(w.main->btnQueryParam->isEnabled());
        QCOMPARE(w.panels->queried, QList<int>{0});
        // Before querying, panel 0's values are cleared, recorded as the pair (0, false).
        QVERIFY(w.panels->cleared.contains(qMakePair(0, false)));

        // An off-line booster with cached readings shows them without a query, buttons off.
        w.main->lstHistoryQueryPack = QStringList{"ORV5#:04100401", "ORV1#:04700414", "ORV5#: 04700414 "};
        // Basement is reported off line, so its cached values are shown and its buttons stay
        // disabled.
        w.lineState->SiteLineState("ORV5@01&00,#500");
        w.panels->queried.clear();
        w.tree->selectNode(w.node("Basement"));
        QVERIFY(w.panels->queried.isEmpty());
        QCOMPARE(w.shownItems, (QList<QPair<QString, int>>{{"ORV5", 2}}));
        QCOMPARE(w.shownCodes, (QStringList{"0410", "0470"}));
        QCOMPARE(w.panels->shown(), QList<int>{0});
        QVERIFY(!w.panels->list[0].btnQuery2->isEnabled());
        QVERIFY(!w.panels->list[0].btnSet2->isEnabled());
        QVERIFY(!w.main->btnQueryParam->isEnabled());

        // An off-line booster without readings: no query either.
        w.shownItems.clear();
        w.tree->selectNode(w.node("Office/Front Desk"));
        QVERIFY(w.panels->queried.isEmpty());
        QVERIFY(w.shownItems.isEmpty());
        QCOMPARE(w.panels->shown(), QList<int>{4});

        // With the test box in front of the panels, no automatic query.
        w.main->pnParam1->hide();
        w.tree->selectNode(w.node("Warehouse/Cold Store"));
        QVERIFY(w.panels->queried.isEmpty());
        w.main->pnParam1->show();

        // A folder hides the site and empties the booster code only.
        w.tree->selectNode(w.node("Office"));
        QVERIFY(w.main->pnSite->isHidden());
        QVERIFY(d.OperateEquipmentCode.isEmpty());
        QCOMPARE(d.OperateEquipmentName, QString("Cold Store"));
    }

    void typesWithoutAndWithTwoPanels()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(listPayload({
            {"alice", "", "T0", "Zero", "A", "t", "00"},
            {"alice", "", "T21", "Beyond", "B", "t", "15"},
            {"alice", "", "T20", "Dual", "C", "t", "14"},
            {"alice", "", "T16", "Broad", "D", "t", "10"},
            {"alice", "", "TX", "Bad", "E", "t", "zz"},
        }));
        // TX is left out of the report, so it stays off line with image 0, while the other four
        // show 2.
        w.lineState->SiteLineState("T0@00&01,T21@15&01,T20@14&01,T16@10&01,#500");
        QCOMPARE(w.children(), (QStringList{"Zero[2]", "Beyond[2]", "Dual[2]", "Broad[2]", "Bad[0]"}));

        // A type without a panel: the caption line, no panel, no query.
        w.panels->queried.clear();
        // Type 15 reads as 21, which is beyond the panels, so only the caption line changes. Its
        // type part is blank.
        w.tree->selectNode(w.node("Beyond"));
        QCOMPARE(w.main->lblEquipmenAddress->text(), QString("   Type:    Name: Beyond   Address: B"));
        QVERIFY(w.panels->shown().isEmpty());
        QVERIFY(w.panels->queried.isEmpty());
        // Types 00 and zz likewise select no panel: the first is zero and the second is not a
        // number.
        w.tree->selectNode(w.node("Zero"));
        QVERIFY(w.panels->shown().isEmpty());
        w.tree->selectNode(w.node("Bad"));
        QVERIFY(w.panels->shown().isEmpty());

        // Type 16 hides the RF type list; type 20 shows it on both of its panels.
        w.tree->selectNode(w.node("Broad"));
        // Types read as hexadecimal: 10 is type 16, which uses panel 15, and 14 is type 20, which
        // uses panel 19.
        QCOMPARE(w.panels->shown(), QList<int>{15});
        QVERIFY(!w.panels->rfTypeShown(15));
        w.panels->queried.clear();
        w.tree->selectNode(w.node("Dual"));
        QCOMPARE(w.panels->shown(), QList<int>{19});
        QVERIFY(w.panels->rfTypeShown(15));
        QVERIFY(w.panels->rfTypeShown(19));
        QCOMPARE(w.panels->queried, QList<int>{19}); // no band mode known yet

        // With band mode 01 remembered, the broadband panel shows and nothing is asked.
        w.model()->setNodeData(w.node("Dual"), "T20@14C*01");
        w.tree->selectNode(w.node("Broad"));
        w.panels->queried.clear();
        w.tree->selectNode(w.node("Dual"));
        // With band mode 01, type 20 shows the broadband panel 15 in place of its own panel 19.
        QCOMPARE(w.panels->shown(), QList<int>{15});
        QVERIFY(w.panels->queried.isEmpty());
        QCOMPARE(w.tree->bandSelector(), QString("01"));

        // The cache of a type-20 booster is taken by band mode: 01 takes entries without a tab.
        w.main->lstHistoryQueryPack = QStringList{"T20#2:04700414", "T20#:04100401"};
        w.tree->selectNode(w.node("Broad"));
        w.tree->selectNode(w.node("Dual"));
        QCOMPARE(w.shownCodes, QStringList{"0410"});
        w.model()->setNodeData(w.node("Dual"), "T20@14C*00");
        w.tree->selectNode(w.node("Broad"));
        w.tree->selectNode(w.node("Dual"));
        QCOMPARE(w.shownCodes, QStringList{"0470"});
    }

    void malformedNodeDataIsSwallowed()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"alice", "", "ORV1", "Dock", "Pier", "t", "01"}}));
        // Node data without '@' cannot be split into code and type.
        w.model()->setNodeData(w.node("Dock"), "no separator");
        netD().OperateEquipmentCode = "previous";
        // Clearing the selection first makes the next selection of Dock a change.
        w.tree->selectNode(EquipmentTreeModel::None);
        w.tree->selectNode(w.node("Dock"));
        QVERIFY(!w.main->pnSite->isHidden());
        QCOMPARE(netD().OperateEquipmentName, QString("Dock"));
        // The site and the name still update, but the code keeps its earlier value, and nothing is
        // thrown.
        QCOMPARE(netD().OperateEquipmentCode, QString("previous"));
    }

    void popupMenu_data()
    {
        // Columns: the login kind, DictateTest, the node path (empty for none) and the expected
        // item names in any order.
        QTest::addColumn<bool>("super");
        QTest::addColumn<bool>("dictate");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("items");
        // History and search appear in every row.
        const QString hq = "miHistoryQuery", ss = "miSearchSite";
        // A first child offers Move Down and Out of Folder but no Move Up.
        QTest::newRow("first booster in a folder, off line")
            << false << false << "Warehouse/Dock"
            << QStringList{"miModifyEquipment", "miDelEquipment", "miRssiPosition", hq, ss, "miReboot",
                           "miRestoreDefault", "miMoveDown", "miOutofFolder"};
        // With DictateTest on, a booster also offers Test Parameter. As the last top-level node,
        // Basement offers Move Up but neither Move Down nor Into Folder.
        QTest::newRow("last top-level booster, diagnostic view")
            << false << true << "Basement"
            << QStringList{"miTestParameter", "miModifyEquipment", "miDelEquipment", "miRssiPosition", hq, ss,
                           "miReboot", "miRestoreDefault", "miMoveUp"};
        // Only a booster directly above a folder offers Into Folder.
        QTest::newRow("booster before a folder")
            << false << false << "Garage"
            << QStringList{"miModifyEquipment", "miDelEquipment", "miRssiPosition", hq, ss, "miReboot",
                           "miRestoreDefault", "miMoveUp", "miMoveDown", "miIntoFolder"};
        QTest::newRow("folder") << false << false << "Office"
                                << QStringList{"miAddEquipment", "miDelFolder", hq, ss, "miMoveUp", "miMoveDown"};
        // With nothing selected, an ordinary user can still add boosters and refresh, while a
        // super user gets only history and search.
        QTest::newRow("no node, ordinary user") << false << true << ""
                                                << QStringList{"miAddEquipment", "miRefreshLoad", hq, ss};
        QTest::newRow("no node, super user") << true << true << "" << QStringList{hq, ss};
        // An active user node adds folder creation and refresh. The suspended bob, flagged 1 in
        // part two, loses add, create and refresh.
        QTest::newRow("active user") << true << true << "alice"
                                     << QStringList{"miAddEquipment", "miCreateFolder", "miRefreshLoad", hq, ss,
                                                    "miEquipmentRecycle2", "miSuspend"};
        QTest::newRow("suspended user") << true << false << "bob"
                                        << QStringList{hq, ss, "miEquipmentRecycle2", "miSuspend"};
    }
    void popupMenu()
    {
        QFETCH(bool, super);
        QFETCH(bool, dictate);
        QFETCH(QString, node);
        if (super) {
            loginAs("super", true);
            // Part one is left empty, so the tree holds only the two users with one booster each.
            w.tree->ServerCdsLoadAllUserEquipment1(QString());
            w.tree->ServerCdsLoadAllUserEquipment2(listPayload({{"alice", "0", "", "Shed", "A2", "01", "Hill"},
                                                                {"bob", "1", "", "Silo", "B2", "01", "Hill"}}));
        } else {
            loadAlice();
            // Garage after Office? Make the booster-before-folder case: move Garage up.
            w.model()->swapWithNext(w.node("Office"));
        }
        netD().DictateTest = dictate;
        w.tree->selectNode(node.isEmpty() ? EquipmentTreeModel::None : w.node(node));
        QStringList expected;
        QFETCH(QStringList, items);
        // In menu order.
        for (QAction *a : w.main->PopupMenu1->actions())
            if (items.contains(a->objectName()))
                expected << a->objectName();
        QCOMPARE(w.popupItems(), expected);
        if (node == QLatin1String("bob") || node == QLatin1String("alice"))
            QCOMPARE(w.item("miSuspend")->isChecked(), node == QLatin1String("bob"));
        if (items.contains("miReboot")) {
            // No line state was reported here, so these reach-dependent commands stay disabled.
            QVERIFY(!w.item("miReboot")->isEnabled()); // off line
            QVERIFY(!w.item("miRssiPosition")->isEnabled());
        }
    }

    void popupMenuOfAnEmptyTree()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(QString());
        // An empty tree offers only adding and history. Unlike the no-node row above, refresh and
        // Search Site drop out.
        QCOMPARE(w.popupItems(), (QStringList{"miAddEquipment", "miHistoryQuery"}));
    }

    void popupEnablesReachableCommands()
    {
        loadAlice();
        aliceOnline();
        netD().DictateTest = true;
        w.tree->selectNode(w.node("Warehouse/Dock"));
        // Building the menu sets the enabled states. Dock is on line here, so the reach-dependent
        // items become enabled.
        w.popupItems();
        QVERIFY(w.item("miReboot")->isEnabled());
        QVERIFY(w.item("miRestoreDefault")->isEnabled());
        QVERIFY(w.item("miTestParameter")->isEnabled());
    }

    void keysAndMouse()
    {
        loadAlice();
        QTreeView *view = w.main->TreeView;
        w.main->resize(900, 700);
        // The window is shown and exposed so key and mouse events reach the view, and expandAll()
        // gives Dock a visible row.
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        view->expandAll();

        // Ctrl+F searches; Delete on a folder asks to delete it.
        m_boxes->inputAnswers.enqueue("Desk");
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.tree->selectedNode(), w.node("Office/Front Desk"));
        QCOMPARE(m_boxes->shown.last().text, QString("The Next?"));

        // The keys reach their commands whatever the menu showed last.
        w.popupItems();
        w.tree->selectNode(w.node("Office"));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(m_boxes->lastText(), QString("Do you want to delete Office?"));
        int deletes = 0;
        // Counts miDelEquipment triggers: Delete on a booster fires it once, and Delete with
        // nothing selected fires nothing.
        connect(w.item("miDelEquipment"), &QAction::triggered, this, [&] { ++deletes; });
        w.popupItems();
        w.tree->selectNode(w.node("Garage"));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(deletes, 1);
        w.tree->selectNode(EquipmentTreeModel::None);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(deletes, 1);

        // A right click selects the node under the mouse, or nothing.
        const QRect rect = view->visualRect(w.model()->indexOf(w.node("Warehouse/Dock")));
        // A right click on Dock's row centre selects Dock.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, rect.center());
        QCOMPARE(w.tree->selectedNode(), w.node("Warehouse/Dock"));
        // A point near the bottom of the viewport lies below the expanded rows, so the selection
        // clears and the site panel hides.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(5, view->viewport()->height() - 3));
        QCOMPARE(w.tree->selectedNode(), EquipmentTreeModel::None);
        QVERIFY(w.main->pnSite->isHidden());
        w.main->hide();
    }

    void addBoosterOpener()
    {
        int opened = 0;
        // The opener is a callback, so opening the add dialog is counted here rather than shown.
        w.tree->setAddEquipmentOpener([&] { ++opened; });
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(QString());
        w.main->pnSite->show();
        // On an empty tree, the button only calls the opener and leaves the site panel as it was.
        w.main->btnAddBooster->click();
        QCOMPARE(opened, 1);
        QVERIFY(!w.main->pnSite->isHidden()); // empty tree: nothing more

        loadAlice();
        w.tree->selectNode(w.node("Garage"));
        w.main->pnSite->hide();
        // From a booster, adding calls the opener and shows the site panel. From a folder it hides
        // the panel.
        w.item("miAddEquipment")->trigger();
        QCOMPARE(opened, 2);
        QVERIFY(!w.main->pnSite->isHidden());
        w.tree->selectNode(w.node("Office"));
        w.main->pnSite->show();
        w.item("miAddEquipment")->trigger();
        QVERIFY(w.main->pnSite->isHidden());

        QString history = "unset";
        // The history opener receives the selected node's text, or an empty string when nothing is
        // selected.
        w.tree->setHistoryOpener([&](const QString &text) { history = text; });
        w.item("miHistoryQuery")->trigger();
        QCOMPARE(history, QString("Office"));
        w.tree->selectNode(EquipmentTreeModel::None);
        w.item("miHistoryQuery")->trigger();
        QCOMPARE(history, QString());
    }

    void movesInTheTree()
    {
        loadAlice();
        aliceOnline();
        // Out of its folder: the last top-level node, the same data, pictures and selection;
        // the selection never passes through Cold Store on the way.
        w.tree->selectNode(w.node("Warehouse/Dock"));
        w.panels->queried.clear();
        // Out of Folder sends a frame that empties FolderClassify for ORV1 and moves Dock to the
        // end of the top level, keeping its data and its on-line image 2.
        w.item("miOutofFolder")->trigger();
        QVERIFY(m_peer->waitFor("05update UserEquipment set FolderClassify='' where (UserName='alice') and "
                                "(EquipmentCode='ORV1')"));
        QCOMPARE(w.children(), (QStringList{"Warehouse[8]", "Office[8]", "Garage[0]", "Basement[2]", "Dock[2]"}));
        QCOMPARE(w.children(w.node("Warehouse")), QStringList{"Cold Store[2]"});
        QCOMPARE(w.model()->nodeData(w.node("Dock")), QString("ORV1@01Pier 1*"));
        QCOMPARE(w.tree->selectedNode(), w.node("Dock"));
        // The queried list holds only panel 0, Dock's, so no other booster was selected during the
        // move.
        QCOMPARE(w.panels->queried, QList<int>{0});

        // Up among top-level entries: a booster over a booster, then over a folder.
        w.item("miMoveUp")->trigger();
        // Swapping two top-level boosters sends a frame naming both by EquipmentName.
        QVERIFY(m_peer->waitFor("06(UserName='alice') and (EquipmentName in ('Basement','Dock'))"));
        QCOMPARE(w.children(), (QStringList{"Warehouse[8]", "Office[8]", "Garage[0]", "Dock[2]", "Basement[2]"}));
        w.tree->selectNode(w.node("Garage"));
        w.item("miMoveUp")->trigger();
        // Passing a folder names the folder by its row, the one with an empty EquipmentName and
        // that FolderClassify.
        QVERIFY(m_peer->waitFor("06(UserName='alice') and ((EquipmentName='Garage') or ((EquipmentName='') and "
                                "(FolderClassify='Office')))"));
        QCOMPARE(w.children(), (QStringList{"Warehouse[8]", "Garage[0]", "Office[8]", "Dock[2]", "Basement[2]"}));
        QCOMPARE(w.tree->selectedNode(), w.node("Garage"));

        // Into the folder below it: its last child.
        w.item("miIntoFolder")->trigger();
        QVERIFY(m_peer->waitFor("05update UserEquipment set FolderClassify='Office' where (UserName='alice') and "
                                "(EquipmentCode='ORV4')"));
        QCOMPARE(w.children(w.node("Office")), (QStringList{"Front Desk[0]", "Garage[0]"}));
        QCOMPARE(w.tree->selectedNode(), w.node("Office/Garage"));

        // Folders swap by their folder names; "Move Up" on a first child does nothing.
        w.tree->selectNode(w.node("Office"));
        w.item("miMoveUp")->trigger();
        QVERIFY(m_peer->waitFor("06(UserName='alice') and ((FolderClassify in ('Warehouse','Office')) and "
                                "(EquipmentName=''))"));
        // names() lists the top level. The two folders have traded places.
        QCOMPARE(w.names(), (QStringList{"Office", "Warehouse", "Dock", "Basement"}));
        m_peer->clear();
        // Office is now the first node, so Move Up leaves the order as it was.
        w.item("miMoveUp")->trigger();
        QCOMPARE(w.names(), (QStringList{"Office", "Warehouse", "Dock", "Basement"}));

        // Deleting an empty folder after Yes; a folder with boosters is refused.
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miDelFolder")->trigger();
        // Warehouse still holds Cold Store, so the delete is refused with a message.
        QCOMPARE(m_boxes->lastText(), QString("Item have children, cannot be deleted."));
        w.tree->selectNode(w.node("Warehouse/Cold Store"));
        // Moving Cold Store out empties Warehouse; then No keeps the folder and Yes deletes it
        // with a frame naming the folder.
        w.item("miOutofFolder")->trigger();
        w.tree->selectNode(w.node("Warehouse"));
        m_boxes->confirmAnswers.enqueue(false);
        w.item("miDelFolder")->trigger();
        QVERIFY(w.node("Warehouse") != EquipmentTreeModel::None);
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miDelFolder")->trigger();
        QVERIFY(m_peer->waitFor("05delete from UserEquipment where (UserName='alice') and (FolderClassify='Warehouse')"));
        QCOMPARE(w.node("Warehouse"), EquipmentTreeModel::None);
        QCOMPARE(m_boxes->lastText(), QString("Do you want to delete Warehouse?"));
    }

    void deleteFolderWithoutConnection()
    {
        loadAlice();
        // The link is closed and its disconnect awaited before any command runs.
        w.main->serverLink()->close();
        QTRY_VERIFY(!w.main->serverLink()->isConnected());
        w.tree->selectNode(w.node("Office/Front Desk"));
        // The move still applies locally, leaving Office empty so only the connection can stop the
        // delete.
        w.item("miOutofFolder")->trigger(); // a move changes the tree regardless
        QCOMPARE(w.names(w.node("Office")), QStringList{});
        w.tree->selectNode(w.node("Office"));
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miDelFolder")->trigger();
        // With no link, the delete reports failure and the folder stays in the tree.
        QCOMPARE(m_boxes->lastText(), QString("Delete folder failed."));
        QVERIFY(w.node("Office") != EquipmentTreeModel::None);
    }

    void pictures()
    {
        QList<QImage> images;
        for (int i = 0; i < TreeIcons::Count; ++i) {
            const QPixmap pm = TreeIcons::picture(i);
            // Each of the TreeIcons::Count pictures is 16 by 16 and converted to an image so they
            // can be compared pairwise.
            QCOMPARE(pm.size(), QSize(16, 16));
            images << pm.toImage();
        }
        // Every state looks different from the others.
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                QVERIFY2(images.at(i) != images.at(j), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        // Index 9 gives a null pixmap.
        QVERIFY(TreeIcons::picture(9).isNull());

        // A look at the tree with off-line and on-line boosters, when asked for.
        const QString folder = qEnvironmentVariable("ORVANE_TREE_SHOTS");
        if (folder.isEmpty())
            return;
        loadAlice();
        aliceOnline();
        w.main->resize(700, 420);
        w.main->show();
        w.main->TreeView->expandAll();
        w.tree->selectNode(w.node("Warehouse/Dock"));
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QVERIFY(w.main->TreeView->grab().save(folder + "/tree.png"));
    }

    void createFolderReplies()
    {
        loadAlice();
        w.tree->selectNode(w.node("Warehouse/Dock"));
        m_boxes->inputAnswers.enqueue("New One");
        // From a booster inside Warehouse, kFolderTag becomes 1, and the request frame carries the
        // user and the typed name.
        w.main->btnCreateFolder->click();
        QCOMPARE(w.main->kFolderTag, quint8(1));
        QCOMPARE(m_boxes->shown.last().title, QString("Folder"));
        QCOMPARE(m_boxes->shown.last().text, QString("Please input folder name:"));
        QVERIFY(m_peer->waitFor("07alice;@New One"));

        // The first two characters of the reply decide the outcome: 01 says the name is taken (an
        // error box), 02 says it failed, and neither adds a node.
        w.commands->ServerCdsCreateFolder("01New One");
        QCOMPARE(m_boxes->lastText(), QString("Folder name already used."));
        QCOMPARE(m_boxes->shown.last().kind, Dialogs::Kind::Error);
        w.commands->ServerCdsCreateFolder("02");
        QCOMPARE(m_boxes->lastText(), QString("Add folder failed."));
        QCOMPARE(w.children().size(), 4);

        // With 00, the rest of the reply, trimmed of spaces, becomes a new top-level folder, which
        // is then selected.
        w.commands->ServerCdsCreateFolder("00   New One  ");
        QCOMPARE(w.children().last(), QString("New One[8]"));
        QCOMPARE(w.tree->selectedNode(), w.node("New One"));

        // Cancel sends nothing; a name that cannot travel is refused at once.
        m_peer->clear();
        // No answer is queued, so the prompt counts as cancelled.
        w.main->btnCreateFolder->click();
        m_boxes->inputAnswers.enqueue("a*b");
        w.main->btnCreateFolder->click();
        QCOMPARE(m_boxes->lastText(), QString("Add folder failed."));
        // The stars around the marker frame it on the wire. The peer then holds exactly the
        // marker, which shows that neither click before it sent anything.
        w.tree->send("*41marker*");
        QVERIFY(m_peer->waitFor("41marker"));
        QCOMPARE(m_peer->frames(), QStringList{"41marker"});
    }

    void createFolderUnderTheSelectedUser()
    {
        loginAs("super", true);
        w.tree->ServerCdsLoadAllUserEquipment1(QString());
        w.tree->ServerCdsLoadAllUserEquipment2(listPayload({{"alice", "0", "", "Shed", "A2", "01", "Hill"},
                                                            {"bob", "0", "", "Silo", "B2", "01", "Hill"}}));
        w.tree->selectNode(w.node("bob"));
        m_boxes->inputAnswers.enqueue("Yard");
        // With a user node selected, kFolderTag is 0 and the request names bob, not the logged-in
        // super user.
        w.item("miCreateFolder")->trigger();
        QCOMPARE(w.main->kFolderTag, quint8(0));
        QVERIFY(m_peer->waitFor("07bob;@Yard"));
        w.commands->ServerCdsCreateFolder("00Yard");
        // The 00 reply adds Yard as bob's last child, after Silo.
        QCOMPARE(w.children(w.node("bob")), (QStringList{"Silo[0]", "Yard[8]"}));
    }

    void lineStateReports()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"alice", "", "A1", "One", "Hill", "t", "01"},
                                                        {"alice", "", "A2", "Two", "Dale", "t", "02"}}));
        NetD &d = netD();

        // Two items, each closed by its comma: A1 on line, A2 off line with type 02.
        w.lineState->SiteLineState("A1@01&01,A2@82&00,#500");
        // One turns on line (image 2, selected 3), and Two's node data takes type 02.
        QCOMPARE(w.children(), (QStringList{"One[2]", "Two[0]"}));
        QCOMPARE(w.model()->selectedImage(w.node("One")), 3);
        QCOMPARE(w.model()->nodeData(w.node("Two")), QString("A2@02Dale*"));
        // The number after '#' becomes MaxPackageLen.
        QCOMPARE(d.MaxPackageLen, 500);
        QCOMPARE(d.lstAlertImage.size(), 1);
        QVERIFY(d.lstAlertImage.first().startsWith("A1#"));
        // An on-line booster adds an alert entry: its code, '#', then its type's parameter string
        // from the catalogue.
        QCOMPARE(d.lstAlertImage.first(), "A1#" + d.catalogue.lstTypeParameterString.value("01"));

        // The last item lacks its comma: only the packet limit changes.
        w.lineState->SiteLineState("A2@01&01#480");
        QCOMPARE(w.children(), (QStringList{"One[2]", "Two[0]"}));
        QCOMPARE(d.MaxPackageLen, 480);

        // A limit that is not a number changes nothing at all.
        w.lineState->SiteLineState("A1@01&00,#abc");
        QCOMPARE(w.children(), (QStringList{"One[2]", "Two[0]"}));
        QCOMPARE(d.lstAlertImage.size(), 1);
        QCOMPARE(d.MaxPackageLen, 480);
        // A bare number with no items sets the limit too.
        w.lineState->SiteLineState("600");
        QCOMPARE(d.MaxPackageLen, 600);

        // Malformed items are left out, the others apply.
        w.lineState->SiteLineState("A1-01&00,A2@01,A2@02&01,#500");
        // A1-01&00 lacks '@' and A2@01 lacks '&'. Only A2@02&01 applies, bringing Two on line and
        // a second alert entry.
        QCOMPARE(w.children(), (QStringList{"One[2]", "Two[2]"}));
        QCOMPARE(d.lstAlertImage.size(), 2);
    }

    void selectedBoosterComingOnLine()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"alice", "", "A1", "One", "Hill", "t", "01"},
                                                        {"alice", "", "A2", "Two", "Dale", "t", "02"}}));
        w.tree->selectNode(w.node("One"));
        // No state has been reported yet, so One counts as off line and its query button is
        // disabled.
        QVERIFY(!w.panels->list[0].btnQuery2->isEnabled());
        w.panels->queried.clear();

        // On line twice in a row: listed once, queried only the first time.
        w.lineState->SiteLineState("A1@01&01,#500");
        // Coming on line while selected enables the buttons and queries panel 0, but a repeat of
        // the same state does neither.
        QCOMPARE(w.panels->queried, QList<int>{0});
        QVERIFY(w.panels->list[0].btnQuery2->isEnabled());
        QVERIFY(w.main->btnSetParam->isEnabled());
        w.lineState->SiteLineState("A1@01&01,#500");
        QCOMPARE(w.panels->queried, QList<int>{0});
        QCOMPARE(netD().lstAlertImage.size(), 1);

        // A report about others leaves the selected booster alone.
        w.panels->cleared.clear();
        w.lineState->SiteLineState("A2@02&01,#500");
        // Panel values are left untouched when the report concerns only other boosters.
        QVERIFY(w.panels->cleared.isEmpty());

        // Off line: buttons off, values cleared, no query.
        w.lineState->SiteLineState("A1@01&00,#500");
        QVERIFY(!w.panels->list[0].btnQuery2->isEnabled());
        QVERIFY(!w.main->btnQueryParam->isEnabled());
        QVERIFY(w.panels->cleared.contains(qMakePair(0, false)));
        QCOMPARE(w.panels->queried, QList<int>{0});

        // A changed type: the new panel, a query, and the node data follows.
        w.lineState->SiteLineState("A1@05&01,#500");
        // The reported type replaces the operated type, the node data and the caption, and a query
        // goes to panel 4.
        QCOMPARE(netD().OperateEquipmentType, QString("05"));
        QCOMPARE(w.panels->shown(), QList<int>{4});
        QCOMPARE(w.panels->queried, (QList<int>{0, 4}));
        QCOMPARE(w.model()->nodeData(w.node("One")), QString("A1@05Hill*"));
        QCOMPARE(w.main->lblEquipmenAddress->text(), QString("   Type: Hazel   Name: One   Address: Hill"));
        w.lineState->SiteLineState("A1@05&01,#500");
        QCOMPARE(w.panels->queried, (QList<int>{0, 4}));

        // The next selection shows the panel of the new type.
        w.tree->selectNode(w.node("Two"));
        // Selecting Two and then One again uses the updated node data, so One keeps panel 4.
        w.tree->selectNode(w.node("One"));
        QCOMPARE(w.panels->shown(), QList<int>{4});
    }

    void typeTwentySendsTheBandQueryOnEveryReport()
    {
        loginAs("alice", false);
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"alice", "", "C1", "Dual", "Hill", "t", "14"}}));
        w.tree->selectNode(w.node("Dual"));
        w.lineState->SiteLineState("C1@14&01,#500");
        w.lineState->SiteLineState("C1@94&00,#500");
        const QPair<QString, QString> band{"02", "041F0300"};
        // A selected type-20 booster sends the same band query after each of the two reports,
        // whether on line or off.
        QCOMPARE(w.sent, (QList<QPair<QString, QString>>{band, band}));
        QVERIFY(w.panels->rfTypeShown(15));
        QVERIFY(w.panels->rfTypeShown(19));
        // After the off-line report, both RF type lists stay shown while panel 15's query button
        // is disabled and panels 15 and 19 are both cleared.
        QVERIFY(!w.panels->list[15].btnQuery2->isEnabled());
        QVERIFY(w.panels->cleared.contains(qMakePair(19, false)));
        QVERIFY(w.panels->cleared.contains(qMakePair(15, false)));
    }

    void alarmFlashing()
    {
        loadAlice();
        aliceOnline();
        w.tree->selectNode(w.node("Warehouse/Dock"));
        QWidget *panel = w.panels->list[0].pnParam1;
        // Builds a shape widget carrying the tag and fillColour properties the flash walk reads.
        auto shape = [](QWidget *parent, const char *name, const QColor &fill, int tag) {
            auto *s = new QWidget(parent);
            s->setObjectName(QLatin1String(name));
            s->setProperty("tag", tag);
            s->setProperty("fillColour", fill);
            return s;
        };
        auto *box = new QWidget(panel);
        box->setProperty("tag", 1);
        QWidget *red = shape(box, "shp0350", QColor(Qt::red), 1);
        QWidget *yellow = shape(box, "shp0351", QColor(Qt::yellow), 2);
        QWidget *green = shape(box, "shp0352", QColor(0, 0x80, 0), 1);
        QWidget *untagged = shape(box, "shp0353", QColor(Qt::red), 0);
        // The walk skips children of a widget tagged 0, so inside keeps flashing out of reach.
        auto *hidden = new QWidget(panel); // tag 0: not walked
        QWidget *inside = shape(hidden, "shp0354", QColor(Qt::red), 1);
        // Only the current tab's page is walked: onActive flashes and onOther does not.
        auto *tabs = new QTabWidget(panel);
        tabs->setProperty("tag", 1);
        auto *page0 = new QWidget;
        auto *page1 = new QWidget;
        tabs->addTab(page0, "a");
        tabs->addTab(page1, "b");
        QWidget *onActive = shape(page0, "shp0355", QColor(Qt::red), 1);
        QWidget *onOther = shape(page1, "shp0356", QColor(Qt::red), 1);
        const QList<QWidget *> all{red, yellow, green, untagged, inside, onActive, onOther};
        for (QWidget *s : all)
            s->show();

        QTimer *timer = w.main->timAlarmFlash;
        // The timer's tag property holds the phase. From 0 the tick shows everything and sets it
        // to 1, and the next tick hides tagged red or yellow shapes and sets it back to 0.
        w.lineState->timAlarmFlashTimer();
        QCOMPARE(timer->property("tag").toInt(), 1); // phase 0 -> visible
        for (QWidget *s : all)
            QVERIFY(!s->isHidden());
        w.lineState->timAlarmFlashTimer();
        QCOMPARE(timer->property("tag").toInt(), 0);
        QVERIFY(red->isHidden());
        QVERIFY(yellow->isHidden());
        QVERIFY(onActive->isHidden());
        QVERIFY(!green->isHidden());
        // Green is not an alarm colour, and an untagged red shape is left alone.
        QVERIFY(!untagged->isHidden());
        QVERIFY(!inside->isHidden());
        QVERIFY(!onOther->isHidden());
        w.lineState->timAlarmFlashTimer();
        QVERIFY(!red->isHidden());
        QVERIFY(!yellow->isHidden());

        // The timer drives it while "Alarm Status Flashing" is checked.
        w.item("miAlarmFlash")->setChecked(true);
        QVERIFY(timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(red->isHidden(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!red->isHidden(), 3000);
        QVERIFY(!green->isHidden());
        w.item("miAlarmFlash")->setChecked(false);
        QVERIFY(!timer->isActive());

        // Nothing flashes without a panel for the type or with the test box in front.
        const int phase = timer->property("tag").toInt();
        w.main->pnParam1->hide();
        w.lineState->timAlarmFlashTimer();
        QCOMPARE(timer->property("tag").toInt(), phase);
        w.main->pnParam1->show();
        netD().OperateEquipmentType = "00";
        w.lineState->timAlarmFlashTimer();
        QCOMPARE(timer->property("tag").toInt(), phase);
    }

    void repeatQuery()
    {
        loadAlice();
        aliceOnline();
        // The panel's "Refresh" as the query request handles it: store and send.
        w.panels->onQuery = [this](int) {
            w.main->RepeatQueryStr = "04100400";
            w.tree->SendDataToAdd("02", "04100400");
        };
        w.tree->selectNode(w.node("Warehouse/Dock"));
        // Records from selecting Dock are cleared, so only repeat sends are counted.
        w.sent.clear();
        w.main->RepeatQueryStr.clear();

        // Switching on with a panel visible queries once now, then once per period.
        QAction *open = w.item("miOpenQuery");
        QTimer *timer = w.main->timRepeatQuery;
        open->trigger();
        QVERIFY(open->isChecked());
        QVERIFY(timer->isActive());
        // Switching on with a panel visible sends one query at once.
        QCOMPARE(w.sent.size(), 1);
        // The interval is shortened to 100 ms so three sends arrive quickly. Each repeats the
        // stored query.
        timer->setInterval(100);
        QTRY_VERIFY_WITH_TIMEOUT(w.sent.size() >= 3, 5000);
        for (const auto &s : std::as_const(w.sent))
            QCOMPARE(s, (QPair<QString, QString>{"02", "04100400"}));
        // The refresh clears panel 0, recorded as the pair (0, true).
        QVERIFY(w.panels->cleared.contains(qMakePair(0, true)));

        // Off: the timer stops.
        open->trigger();
        QVERIFY(!timer->isActive());
        const qsizetype count = w.sent.size();

        // On with no panel visible: only armed; a tick with nothing stored sends nothing.
        w.tree->selectNode(w.node("Office"));
        w.panels->hideAll();
        open->trigger();
        QVERIFY(timer->isActive());
        // Switching on with no panel visible only starts the timer. Nothing is stored, so a tick
        // sends nothing.
        QVERIFY(w.main->RepeatQueryStr.isEmpty());
        w.repeat->timRepeatQueryTimer();
        QCOMPARE(w.sent.size(), count);
        open->trigger();

        // The guard's first tick ends it: its handler stops the timer, which would
        // otherwise go on ticking.
        QVERIFY(!w.main->timIntervalClick->isSingleShot());
        QSignalSpy ticks(w.main->timIntervalClick, &QTimer::timeout);
        w.main->timIntervalClick->setInterval(20);
        // timIntervalClick is not single-shot, so seeing one timeout and then an inactive timer
        // shows that its handler stops it.
        w.main->timIntervalClick->start();
        QVERIFY(ticks.wait(5000));
        QVERIFY(!w.main->timIntervalClick->isActive());
        QCOMPARE(ticks.size(), 1);
    }

    void repeatPeriod_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("caption");
        // A valid answer in seconds becomes the interval in milliseconds: 30 gives 30000, and
        // spaces around the number are ignored.
        QTest::newRow("30") << "30" << 30000 << "30 seconds";
        QTest::newRow("spaces") << " 45 " << 45000 << "45 seconds";
        // Zero, negatives, text, blanks and cancelling leave 60000 and the caption 60 seconds.
        QTest::newRow("zero") << "0" << 60000 << "60 seconds";
        QTest::newRow("negative") << "-5" << 60000 << "60 seconds";
        QTest::newRow("not a number") << "abc" << 60000 << "60 seconds";
        QTest::newRow("blank") << "  " << 60000 << "60 seconds";
        // 99999999 seconds is 99,999,999,000 ms, beyond the int interval a QTimer takes, so it is
        // refused too.
        QTest::newRow("too long for the timer") << "99999999" << 60000 << "60 seconds";
        QTest::newRow("cancelled") << QString() << 60000 << "60 seconds";
    }
    void repeatPeriod()
    {
        QFETCH(QString, answer);
        // A null answer queues nothing, so the prompt is cancelled. A blank string is still a
        // typed answer.
        if (!answer.isNull())
            m_boxes->inputAnswers.enqueue(answer);
        w.item("miIntervalTime")->trigger();
        // The prompt has this text and an empty title.
        QCOMPARE(m_boxes->shown.last().text, QString("Please input interval time(seconds):"));
        QCOMPARE(m_boxes->shown.last().title, QString());
        QTEST(w.main->timRepeatQuery->interval(), "interval");
        QTEST(w.item("miIntervalTime")->text(), "caption");
    }
};

// Runs the test class under a Qt application object, as the window and widgets require.
QTEST_MAIN(tst_TreeController)
#include "tst_tree_controller.moc"
