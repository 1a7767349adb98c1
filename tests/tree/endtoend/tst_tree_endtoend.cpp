#include "../../support/SimServer.h"
#include "../../support/TreeWindow.h"

#include "ServerSession.h"
#include "ServerStore.h"
#include "UnitHub.h"
#include "UnitLink.h"
#include "ZeroUnitBackend.h"
#include "app/LoginGate.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

// Logs in to the simulated server over a real socket, as the login window does.
class SimLogin : public LoginGate
{
public:
    TfrmMain *main = nullptr;
    quint16 port = 0;
    QString user, password, reply;

    bool execLogin() override
    {
        ServerLink *link = main->serverLink();
        link->connectToServer(QStringLiteral("127.0.0.1"), port);
        if (!QTest::qWaitFor([&] { return link->isConnected(); }, 5000))
            return false;
        reply.clear();
        link->setCutterEnabled(true);
        link->send(ServerFrames::login(user, password));
        if (!QTest::qWaitFor([&] { return !reply.isEmpty(); }, 5000))
            return false;
        NetD &d = netD();
        d.RemoteMode = true;
        d.SuperUser = reply == QLatin1String("10");
        d.OperateUserName = user;
        d.OperatePassword = password;
        d.SuperOperateUserName = d.SuperUser ? user : QString();
        return reply == QLatin1String("00") || d.SuperUser;
    }
    QString serverAddress() const override { return QStringLiteral("127.0.0.1"); }
    QString comName() const override { return {}; }
    void focusUserNameNextTime() override {}
};

// The tree, its commands, the line state and the repeat query of the main window
// against the server simulator with the demo accounts; the frames travel over a
// real socket and are cut by the link's own timer.
class tst_TreeEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    SimServer m_sim;
    QHash<QString, ZeroUnitBackend *> m_units;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    TreeWindow w;
    SimLogin m_login;
    QStringList m_deviceReplies; // payloads of command 01

    ServerStore &store() { return m_sim->store(); }
    ServerSession *session(const QString &user)
    {
        for (ServerSession *s : m_sim->sessions())
            if (s->user() == user)
                return s;
        return nullptr;
    }
    // The user's entries on the server in tree order: folders as "[name]".
    QStringList serverTree(const QString &user)
    {
        QStringList out;
        for (const ServerStore::Equipment &e : store().equipmentOf(user))
            out << (e.isFolder() ? u'[' + e.folder + u']' : (e.folder.isEmpty() ? e.name : e.folder + u'/' + e.name));
        return out;
    }
    // The client's tree in the same form.
    QStringList clientTree()
    {
        QStringList out;
        for (int id : w.model()->treeOrder()) {
            if (w.model()->isFolder(id))
                out << u'[' + w.text(id) + u']';
            else if (w.model()->parentOf(id) != EquipmentTreeModel::None)
                out << w.text(w.model()->parentOf(id)) + u'/' + w.text(id);
            else
                out << w.text(id);
        }
        return out;
    }
    bool loginAs(const QString &user, const QString &password)
    {
        w.create();
        w.main->timRecPackage->setInterval(10);
        m_login.main = w.main.get();
        m_login.port = m_sim.port();
        m_login.user = user;
        m_login.password = password;
        ServerLink *link = w.main->serverLink();
        link->registerHandler(0x09, [this](const QString &p) { m_login.reply = p; });
        link->registerHandler(0x01, [this](const QString &p) { m_deviceReplies << p; });
        // Device requests as the query machinery sends them.
        w.tree->setSendDataToAdd([this](const QString &op, const QString &objects) {
            w.sent.append({op, objects});
            const NetD &d = netD();
            w.main->serverLink()->send(
                ServerFrames::deviceRequest(d.OperateEquipmentCode, op, objects, d.OperateEquipmentName));
        });
        w.main->setLoginGate(&m_login);
        w.main->FormShow();
        return w.main->loggedIn();
    }
    bool waitForTree() { return QTest::qWaitFor([&] { return !w.model()->isEmpty(); }, 8000); }
    bool online(const QString &path) { return w.model()->image(w.node(path)) == EquipmentTreeModel::BoosterOnline; }
    bool reload()
    {
        const quint64 generation = w.model()->generation();
        w.tree->LoadUserTreeView(netD().OperateUserName);
        return QTest::qWaitFor([&] { return w.model()->generation() != generation; }, 8000);
    }
    // Reloads the tree from the server and checks that it is the tree shown before.
    // A booster moved into or out of a folder goes last there in the tree while the
    // server keeps its place in its own order: then only the contents must agree.
    void serverAgrees(bool inOrder = true)
    {
        QStringList before = clientTree();
        QVERIFY(reload());
        QStringList after = clientTree();
        if (!inOrder) {
            before.sort();
            after.sort();
        }
        QCOMPARE(after, before);
    }
    bool nextBox(qsizetype before) { return m_boxes->waitForBox(before); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(loadShippedCatalogue(&error), qPrintable(error));
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.sim.*.info=false"));
    }

    void init()
    {
        const Catalogue catalogue = netD().catalogue;
        netD().reset();
        netD().catalogue = catalogue;
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_deviceReplies.clear();
        m_units.clear();

        SimServerSetup setup;
        setup.unitFactory = [this](const QString &code, const QString &type, const Catalogue *) {
            auto unit = std::make_unique<ZeroUnitBackend>(code, quint8(type.toUInt(nullptr, 16)));
            m_units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        QVERIFY2(m_sim.start(m_dir.path(), setup, QStringLiteral("server-%1.db").arg(QTest::currentTestFunction())),
                 qPrintable(m_sim.errorString()));
    }
    void cleanup()
    {
        w.destroy();
        m_sim.stop();
        m_boxes.reset();
        w.sent.clear();
    }

    void ordinaryUserTreeWithFolders()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());
        QCOMPARE(w.children(), (QStringList{"Warehouse[8]", "Office[8]", "Garage[0]", "Basement[0]"}));
        QCOMPARE(w.children(w.node("Warehouse")), (QStringList{"Dock Booster[0]", "Cold Store[0]"}));
        QCOMPARE(w.children(w.node("Office")), QStringList{"Front Desk[0]"});
        QCOMPARE(w.model()->nodeData(w.node("Garage")), QString("ORV1000004@103 Main Street*"));
        // The "*0000alice*" follow-up brings the line states: every unit of alice is hosted.
        QTRY_VERIFY_WITH_TIMEOUT(online("Warehouse/Dock Booster") && online("Office/Front Desk") && online("Basement"),
                                 8000);
        QCOMPARE(netD().lstAlertImage.size(), 5);
        QCOMPARE(netD().MaxPackageLen, 500);
        QCOMPARE(clientTree(), serverTree("alice"));
    }

    void superUserTree()
    {
        QVERIFY(loginAs("super", "super1234"));
        QVERIFY(waitForTree());
        QCOMPARE(w.children(), (QStringList{"alice[6]", "bob[6]", "carol[7]", "dave[6]"}));
        QCOMPARE(w.children(w.node("bob")), (QStringList{"Shop 12[0]", "Cafe[0]", "Farm[8]", "Field Unit[0]"}));
        QCOMPARE(w.children(w.node("bob/Farm")), (QStringList{"Barn[0]", "Silo[0]"}));
        QTRY_VERIFY_WITH_TIMEOUT(online("bob/Farm/Barn") && online("dave/Boat"), 8000);
        QVERIFY(!online("dave/Offline Shed"));
        QVERIFY(!online("bob/Field Unit"));

        // A booster in a folder acts for the grandparent, one on level 1 for the parent.
        w.tree->selectNode(w.node("bob/Farm/Silo"));
        QCOMPARE(netD().OperateUserName, QString("bob"));
        QCOMPARE(netD().OperateEquipmentCode, QString("ORV2000004"));
        w.tree->selectNode(w.node("dave/Boat"));
        QCOMPARE(netD().OperateUserName, QString("dave"));

        // A user listed twice in a row gets one node, listed again later a second one.
        ServerSession *s = session("super");
        QVERIFY(s);
        const quint64 generation = w.model()->generation();
        s->sendFrame("15", "02" + listPayload({{"dave", "0", "", "Boat", "ORV4000001", "0D", "Marina"},
                                               {"dave", "0", "", "Offline Shed", "ORV4000002", "0E", "Back Yard"},
                                               {"carol", "1", "", "Cabin", "ORV3000001", "0C", "Lake Road"},
                                               {"dave", "0", "", "Dinghy", "ORV4000009", "0D", "Marina"}}));
        QTRY_VERIFY(w.model()->generation() != generation);
        QCOMPARE(w.children(), (QStringList{"dave[6]", "carol[7]", "dave[6]"}));
        const QList<int> users = w.model()->childrenOf(EquipmentTreeModel::None);
        QCOMPARE(w.names(users.first()), (QStringList{"Boat", "Offline Shed"}));
        QCOMPARE(w.names(users.last()), QStringList{"Dinghy"});
    }

    void selectionOfOffAndOnLineBoosters()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());
        QTRY_VERIFY_WITH_TIMEOUT(online("Basement"), 8000);
        // A unit that goes away: the server reports it off line.
        m_sim->units().unit("ORV1000005")->close();
        QTRY_VERIFY_WITH_TIMEOUT(!online("Basement"), 8000);
        QCOMPARE(netD().lstAlertImage.size(), 4);

        // Off line: no query, buttons off.
        w.panels->queried.clear();
        w.tree->selectNode(w.node("Basement"));
        QCOMPARE(netD().OperateEquipmentCode, QString("ORV1000005"));
        QCOMPARE(w.panels->shown(), QList<int>{8});
        QVERIFY(w.panels->queried.isEmpty());
        QVERIFY(!w.panels->list[8].btnQuery2->isEnabled());

        // On line without cached readings: queried at once, and the unit answers.
        w.panels->onQuery = [this](int) { w.tree->SendDataToAdd("02", "04100400"); };
        w.tree->selectNode(w.node("Warehouse/Dock Booster"));
        QCOMPARE(w.panels->queried, QList<int>{0});
        QTRY_VERIFY_WITH_TIMEOUT(!m_deviceReplies.isEmpty(), 8000);
        QVERIFY(m_deviceReplies.first().startsWith("ORV1000001@"));

        // With readings cached, selecting it again shows them instead.
        w.main->lstHistoryQueryPack << "ORV1000001#:04100401";
        w.tree->selectNode(w.node("Garage"));
        w.tree->selectNode(w.node("Warehouse/Dock Booster"));
        QCOMPARE(w.panels->queried, (QList<int>{0, 15}));
        QCOMPARE(w.shownCodes, QStringList{"0410"});
    }

    void lineStateReports()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());
        QTRY_VERIFY_WITH_TIMEOUT(online("Garage"), 8000);
        w.tree->selectNode(w.node("Warehouse/Cold Store"));
        ServerSession *s = session("alice");
        QVERIFY(s);

        // Dock on line with type 01, Cold Store off line with type 82 (02), limit 300.
        s->sendFrame("12", "ORV1000001@01&01,ORV1000002@82&00,#300");
        QTRY_COMPARE(netD().MaxPackageLen, 300);
        QVERIFY(online("Warehouse/Dock Booster"));
        QVERIFY(!online("Warehouse/Cold Store"));
        QVERIFY(!w.panels->list[1].btnQuery2->isEnabled());

        // Without the closing comma: only the limit changes.
        s->sendFrame("12", "ORV1000002@02&01#320");
        QTRY_COMPARE(netD().MaxPackageLen, 320);
        QVERIFY(!online("Warehouse/Cold Store"));

        // On line twice: queried once.
        w.panels->queried.clear();
        s->sendFrame("12", "ORV1000002@02&01,#500");
        s->sendFrame("12", "ORV1000002@02&01,#501");
        QTRY_COMPARE(netD().MaxPackageLen, 501);
        QCOMPARE(w.panels->queried, QList<int>{1});
        QCOMPARE(netD().lstAlertImage.filter("ORV1000002#").size(), 1);

        // A changed type: new data, new panel on the next selection.
        s->sendFrame("12", "ORV1000004@0B&01,#502");
        QTRY_COMPARE(netD().MaxPackageLen, 502);
        QCOMPARE(w.model()->nodeData(w.node("Garage")), QString("ORV1000004@0B3 Main Street*"));
        w.tree->selectNode(w.node("Garage"));
        QCOMPARE(w.panels->shown(), QList<int>{10});

        // Malformed items and a bad limit never take anything away.
        s->sendFrame("12", "garbage,ORV1000004&01,#x");
        s->sendFrame("12", "#503");
        QTRY_COMPARE(netD().MaxPackageLen, 503);
        QVERIFY(online("Garage"));
    }

    void foldersMovesAndSearch()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());

        // Create a folder from the button under the tree.
        m_boxes->inputAnswers.enqueue("Attic");
        w.main->btnCreateFolder->click();
        QTRY_VERIFY(w.node("Attic") != EquipmentTreeModel::None);
        QCOMPARE(w.names().last(), QString("Attic"));
        QCOMPARE(w.tree->selectedNode(), w.node("Attic"));
        QVERIFY(serverTree("alice").contains("[Attic]"));

        // A name in use is refused by the server.
        qsizetype boxes = m_boxes->shown.size();
        m_boxes->inputAnswers.enqueue("Office");
        w.main->btnCreateFolder->click();
        QVERIFY(nextBox(boxes + 1));
        QCOMPARE(m_boxes->lastText(), QString("Folder name already used."));

        // A folder with boosters is not deleted; an empty one is.
        w.tree->selectNode(w.node("Warehouse"));
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miDelFolder")->trigger();
        QCOMPARE(m_boxes->lastText(), QString("Item have children, cannot be deleted."));
        w.tree->selectNode(w.node("Attic"));
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miDelFolder")->trigger();
        QCOMPARE(m_boxes->shown.at(m_boxes->shown.size() - 1).text, QString("Do you want to delete Attic?"));
        QVERIFY(w.node("Attic") == EquipmentTreeModel::None);
        QTRY_VERIFY(!serverTree("alice").contains("[Attic]"));

        // Garage up above Office, into Office, up, out again, Office and Warehouse
        // down: after each, the server's list gives the same tree.
        w.tree->selectNode(w.node("Garage"));
        w.item("miMoveUp")->trigger();
        QCOMPARE(w.names(), (QStringList{"Warehouse", "Garage", "Office", "Basement"}));
        QVERIFY(!QTest::currentTestFailed());
        serverAgrees();
        w.tree->selectNode(w.node("Garage"));
        QVERIFY(w.popupItems().contains("miIntoFolder"));
        w.item("miIntoFolder")->trigger();
        QCOMPARE(w.names(w.node("Office")), (QStringList{"Front Desk", "Garage"}));
        QCOMPARE(w.tree->selectedNode(), w.node("Office/Garage"));
        QCOMPARE(netD().OperateEquipmentCode, QString("ORV1000004"));
        serverAgrees(false);
        // The server kept Garage in front of Front Desk.
        QCOMPARE(w.names(w.node("Office")), (QStringList{"Garage", "Front Desk"}));
        w.tree->selectNode(w.node("Office/Front Desk"));
        w.item("miMoveUp")->trigger();
        QCOMPARE(w.names(w.node("Office")), (QStringList{"Front Desk", "Garage"}));
        serverAgrees();
        w.tree->selectNode(w.node("Office/Garage"));
        w.item("miOutofFolder")->trigger();
        QCOMPARE(w.names(), (QStringList{"Warehouse", "Office", "Basement", "Garage"}));
        serverAgrees(false);
        // Down and up among the top-level entries, wherever the server put Garage.
        for (const char *name : {"Office", "Warehouse", "Basement"}) {
            const int node = w.node(name);
            const bool down = w.model()->nextSibling(node) != EquipmentTreeModel::None;
            QStringList expected = w.names();
            const qsizetype at = expected.indexOf(name);
            expected.swapItemsAt(at, down ? at + 1 : at - 1);
            w.tree->selectNode(node);
            w.item(down ? "miMoveDown" : "miMoveUp")->trigger();
            QCOMPARE(w.names(), expected);
            QCOMPARE(w.tree->selectedNode(), node);
            serverAgrees();
        }
        QVERIFY(!QTest::currentTestFailed());

        // Search: the first match in tree order, then the next after "Yes".
        boxes = m_boxes->shown.size();
        m_boxes->inputAnswers.enqueue("o");
        m_boxes->confirmAnswers.enqueue(true);
        QList<QString> selected;
        QMetaObject::Connection c = connect(w.main->TreeView->selectionModel(), &QItemSelectionModel::currentChanged,
                                            this, [&](const QModelIndex &i) { selected << i.data().toString(); });
        w.item("miSearchSite")->trigger();
        disconnect(c);
        // The first two boosters with an "o" in tree order: "Yes" once, then the
        // empty answer queue says No and ends the walk.
        QStringList matching;
        for (int id : w.model()->treeOrder())
            if (w.model()->isBooster(id) && w.text(id).contains(u'o'))
                matching << w.text(id);
        QVERIFY(matching.size() >= 3);
        QCOMPARE(selected, matching.mid(0, 2));
        QCOMPARE(m_boxes->lastText(), QString("The Next?"));
        m_boxes->inputAnswers.enqueue("Nowhere");
        w.item("miSearchSite")->trigger();
        QCOMPARE(m_boxes->lastText(), QString("Booster Nowhere not found."));
    }

    void suspendAndResumeUsers()
    {
        QVERIFY(loginAs("super", "super1234"));
        QVERIFY(waitForTree());
        w.tree->selectNode(w.node("carol"));
        QVERIFY(w.popupItems().contains("miSuspend"));
        QVERIFY(w.item("miSuspend")->isChecked());
        const qsizetype boxes = m_boxes->shown.size();
        w.item("miSuspend")->trigger();
        QCOMPARE(m_boxes->shown.size(), boxes); // resuming asks nothing
        QCOMPARE(w.model()->image(w.node("carol")), int(EquipmentTreeModel::UserActive));
        QTRY_COMPARE(store().account("carol")->useState, 0);

        w.tree->selectNode(w.node("bob"));
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miSuspend")->trigger();
        QCOMPARE(m_boxes->lastText(), QString("Do you want to suspend this user?"));
        QCOMPARE(w.model()->image(w.node("bob")), int(EquipmentTreeModel::UserSuspended));
        QTRY_COMPARE(store().account("bob")->useState, 1);
    }

    void rebootAndRestoreDefaults()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());
        QTRY_VERIFY_WITH_TIMEOUT(online("Warehouse/Dock Booster"), 8000);
        w.tree->selectNode(w.node("Warehouse/Dock Booster"));
        QVERIFY(w.popupItems().contains("miReboot"));
        QVERIFY(w.item("miReboot")->isEnabled());

        m_boxes->confirmAnswers.enqueue(false);
        w.item("miReboot")->trigger();
        QCOMPARE(m_boxes->lastText(), QString("Do you want to Reboot Orvane?"));
        QVERIFY(w.sent.isEmpty());

        m_boxes->confirmAnswers.enqueue(true);
        w.item("miReboot")->trigger();
        m_boxes->confirmAnswers.enqueue(true);
        w.item("miRestoreDefault")->trigger();
        QCOMPARE(m_boxes->lastText(), QString("Do you want to Restore Default Settings?"));
        QCOMPARE(w.sent, (QList<QPair<QString, QString>>{{"03", "04800101"}, {"03", "04810101"}}));
        // The unit answered both: each reply carries the object that was set.
        QTRY_COMPARE_WITH_TIMEOUT(m_deviceReplies.size(), 2, 8000);
        QVERIFY(m_deviceReplies.at(0).startsWith("ORV1000001@"));
        QVERIFY(m_deviceReplies.at(0).section(u'^', 1).contains("04800101"));
        QVERIFY(m_deviceReplies.at(1).section(u'^', 1).contains("04810101"));
    }

    void repeatQuery()
    {
        QVERIFY(loginAs("alice", "alice1234"));
        QVERIFY(waitForTree());
        QTRY_VERIFY_WITH_TIMEOUT(online("Warehouse/Dock Booster"), 8000);
        w.panels->onQuery = [this](int) {
            w.main->RepeatQueryStr = "04700400";
            w.tree->SendDataToAdd("02", "04700400");
        };
        w.tree->selectNode(w.node("Warehouse/Dock Booster"));
        QTRY_COMPARE_WITH_TIMEOUT(m_deviceReplies.size(), 1, 8000);
        w.sent.clear();
        m_deviceReplies.clear();

        // "0" and "abc" leave the period alone; "1" makes it a second.
        for (const char *bad : {"0", "abc"}) {
            m_boxes->inputAnswers.enqueue(bad);
            w.item("miIntervalTime")->trigger();
            QCOMPARE(w.item("miIntervalTime")->text(), QString("60 seconds"));
            QCOMPARE(w.main->timRepeatQuery->interval(), 60000);
        }
        m_boxes->inputAnswers.enqueue("1");
        w.item("miIntervalTime")->trigger();
        QCOMPARE(w.item("miIntervalTime")->text(), QString("1 seconds"));

        // Once at once, then once per period; each one answered by the unit.
        QElapsedTimer clock;
        clock.start();
        w.item("miOpenQuery")->trigger();
        QCOMPARE(w.sent.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.sent.size() >= 3, 8000);
        QVERIFY(clock.elapsed() >= 1800); // two periods, with the timer's own slack
        w.item("miOpenQuery")->trigger();
        QVERIFY(!w.main->timRepeatQuery->isActive());
        const qsizetype sent = w.sent.size();
        QTRY_COMPARE_WITH_TIMEOUT(m_deviceReplies.size(), sent, 8000);
        for (const auto &s : std::as_const(w.sent))
            QCOMPARE(s.second, QString("04700400"));
    }
};

QTEST_MAIN(tst_TreeEndToEnd)
#include "tst_tree_endtoend.moc"
