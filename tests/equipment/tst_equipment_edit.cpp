// Edit, delete, recycle bin, restore and final deletion end to end: the whole client
// logged in to the simulated server, checking the server's tables after each step.
#include "EquipmentFixture.h"

#include "equipment/ModifyEquipmentF.h"
#include "equipment/RecycleBinModel.h"
#include "equipment/RecycleEquipmentF.h"
#include "StatementWhitelist.h"
#include "serverlink/ServerLink.h"
#include "protocol/serverframes.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <tuple>

using namespace eqfix;

namespace {

// A relay between the client and the server that can hold the server's answers back, as
// a server under load or a slow network does; what the client sends goes on at once.
class LateRelay : public QObject
{
public:
    // Listens on a free local port; each client that connects gets its own upstream socket to the
    // server. Client bytes are written upstream at once. Server bytes go back at once, or, while
    // holding, pile up in m_held under that client.
    bool start(quint16 serverPort)
    {
        m_serverPort = serverPort;
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = m_listener.nextPendingConnection()) {
                // The upstream socket is a child of the client socket, so it is deleted with it.
                auto *up = new QTcpSocket(c);
                connect(c, &QTcpSocket::readyRead, up, [c, up] { up->write(c->readAll()); });
                connect(up, &QTcpSocket::readyRead, c, [this, c, up] {
                    if (m_holding) {
                        m_held[c] += up->readAll();
                    } else {
                        c->write(up->readAll());
                    }
                });
                // A disconnect on either side closes the other, so the client sees the server go
                // away and the other way round.
                connect(c, &QTcpSocket::disconnected, up, &QTcpSocket::disconnectFromHost);
                connect(up, &QTcpSocket::disconnected, c, &QTcpSocket::disconnectFromHost);
                up->connectToHost(QHostAddress::LocalHost, m_serverPort);
                m_clients << c;
            }
        });
        // Port 0 lets the system pick the port; port() reports it once listening.
        return m_listener.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_listener.serverPort(); }
    void hold() { m_holding = true; }
    // True once any client has at least one server byte waiting, which tells the test that an
    // answer was really held back.
    bool holdsSomething() const
    {
        for (const QByteArray &bytes : m_held)
            if (!bytes.isEmpty())
                return true;
        return false;
    }
    // Holding stops first, so bytes arriving later pass straight through. Each held buffer goes to
    // its client only if the QPointer shows that the socket still exists. Buffers of clients that
    // are gone are then dropped.
    void release()
    {
        m_holding = false;
        for (const QPointer<QTcpSocket> &c : std::as_const(m_clients))
            if (c && m_held.contains(c.data()))
                c->write(m_held.take(c.data()));
        m_held.clear();
    }

private:
    QTcpServer m_listener;
    quint16 m_serverPort = 0;
    bool m_holding = false;
    // QPointer entries turn null when a client socket is deleted, which release relies on.
    QList<QPointer<QTcpSocket>> m_clients;
    // Keyed by raw pointer, so it is read only through a live QPointer from m_clients.
    QHash<QTcpSocket *, QByteArray> m_held;
};

} // namespace

class TestEquipmentEdit : public QObject
{
    Q_OBJECT

    static bool shownText(const ScriptedDialogs &boxes, const QString &text)
    {
        for (const auto &s : boxes.shown)
            if (s.text == text)
                return true;
        return false;
    }

    // Focus by click, select all, delete, then type, so the new text replaces the old as a user
    // would type it.
    static void retype(QWidget *w, const QString &text)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
    }

    // Opens the tree's pop-up menu on the selected node and triggers an item, as a
    // right click and a click on the item do.
    static bool popupItem(Rig &rig, const char *name)
    {
        TfrmMain *main = rig.main();
        const QRect r = main->TreeView->visualRect(main->TreeView->currentIndex());
        emit main->TreeView->customContextMenuRequested(r.center());
        QAction *a = main->menuItem(QLatin1String(name));
        if (!QTest::qWaitFor([main] { return main->PopupMenu1->isVisible(); }, 3000) || !a || !a->isVisible())
            return false;
        const QRect at = main->PopupMenu1->actionGeometry(a);
        QTest::mouseClick(main->PopupMenu1, Qt::LeftButton, {}, at.center());
        return true;
    }

private slots:
    void editRenamesTheBooster()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.login("alice", "alice1234"));
        // The alert list holding the code shows that the client has its boosters from the server;
        // selecting before that could find no node.
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000004"), 10000);
        QVERIFY(rig.select("Garage"));
        QCOMPARE(netD().OperateEquipmentCode, QStringLiteral("ORV1000004"));

        QVERIFY(popupItem(rig, "miModifyEquipment"));
        TfrmModifyEquipment *edit = frmModifyEquipment();
        QTRY_VERIFY_WITH_TIMEOUT(edit && edit->isVisible(), 5000);
        // The flag is set while the window is open, and it is checked again as cleared after Edit
        // completes.
        QVERIFY(rig.main()->CheckEquipmentProperty);
        QCOMPARE(edit->windowTitle(), QStringLiteral("Edit booster info"));
        QCOMPARE(edit->edt0022->text(), QStringLiteral("ORV1000004"));
        QCOMPARE(edit->edtEquipmentName->text(), QStringLiteral("Garage"));
        // The unit's answer fills the read-only boxes.
        QTRY_VERIFY_WITH_TIMEOUT(!edit->edt000A->text().isEmpty() && !edit->edt0137->text().isEmpty(), 10000);
        QVERIFY(edit->grab().save(windowShotsDir() + "/equipment-edit.png"));

        // Refusals keep the window open with the typed values.
        retype(edit->edtEquipmentName, "Ga*rage");
        QTest::mouseClick(edit->btnModify, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Booster name cannot contain '*' char."));
        retype(edit->edtEquipmentName, "Basement");
        QTest::mouseClick(edit->btnModify, Qt::LeftButton);
        // The duplicate check needs the server, hence the wait; the server row must stay unchanged
        // after it.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), QStringLiteral("Booster name already exist."), 5000);
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->edtEquipmentName->text(), QStringLiteral("Basement"));
        QCOMPARE(rig.stored("ORV1000004")->name, QStringLiteral("Garage"));

        retype(edit->edtEquipmentName, "Bob's Garage");
        retype(edit->meoInstallAddress, "Back Lane 2");
        // The Return pressed in the address box must not reach the stored address, which the
        // comparison below checks.
        QTest::keyClick(edit->meoInstallAddress, Qt::Key_Return);
        QTest::mouseClick(edit->btnModify, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(boxes, "Edit Complete."), 5000);
        QVERIFY(!edit->isVisible());
        QVERIFY(!rig.main()->CheckEquipmentProperty);
        // The read-only unit boxes are emptied when the window closes, so the next opening cannot
        // show stale values.
        QVERIFY(edit->edt000A->text().isEmpty());
        const auto row = rig.stored("ORV1000004");
        QCOMPARE(row->name, QStringLiteral("Bob's Garage"));
        QCOMPARE(row->address, QStringLiteral("Back Lane 2"));
        const QModelIndex node = rig.main()->TreeView->currentIndex();
        QCOMPARE(node.data().toString(), QStringLiteral("Bob's Garage"));
        QCOMPARE(netD().OperateEquipmentName, QStringLiteral("Bob's Garage"));
        QCOMPARE(netD().OperateInstallAddress, QStringLiteral("Back Lane 2"));
        // Only the end of the label is compared, with its three-space separators; the text before
        // them is not checked.
        QVERIFY2(rig.main()->lblEquipmenAddress->text().endsWith("   Name: Bob's Garage   Address: Back Lane 2"),
                 qPrintable(rig.main()->lblEquipmenAddress->text()));
        // Re-selecting reads the new data back from the node.
        QVERIFY(rig.select("Basement"));
        QVERIFY(rig.select("Bob's Garage"));
        QCOMPARE(netD().OperateInstallAddress, QStringLiteral("Back Lane 2"));
    }

    // The booster is fixed when the window is asked for: a click into the tree while the
    // window waits for the unit is kept out, so the window never shows one booster's name
    // beside another's unit, and Edit renames the booster it was opened for. Names and
    // addresses that would break the lists are refused where they are typed.
    void editKeepsItsBoosterAndRefusesSeparators()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.login("alice", "alice1234"));
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000004"), 10000);
        QVERIFY(rig.select("Garage"));
        TfrmMain *main = rig.main();
        main->TreeView->expandAll();
        const QModelIndex basement = findTreeText(rig.tree(), "Basement");
        QVERIFY(basement.isValid());
        const QString basementCode = rig.sim->store().boosterByName("alice", "Basement")->code;

        // While the window waits for the unit's answer, the user clicks another booster.
        bool clicked = false;
        QTimer during;
        during.setInterval(1);
        // Fires every millisecond but clicks once: only while the flag shows the window was asked
        // for and before it is visible, which is the gap in which the unit is being waited on.
        QObject::connect(&during, &QTimer::timeout, [&] {
            TfrmModifyEquipment *e = frmModifyEquipment();
            if (clicked || !main->CheckEquipmentProperty || (e && e->isVisible()))
                return;
            clicked = true;
            const QPoint at = main->TreeView->visualRect(basement).center();
            QTest::mouseClick(main->TreeView->viewport(), Qt::LeftButton, {}, at);
        });
        during.start();
        QVERIFY(popupItem(rig, "miModifyEquipment"));
        TfrmModifyEquipment *edit = frmModifyEquipment();
        QTRY_VERIFY_WITH_TIMEOUT(edit && edit->isVisible(), 5000);
        during.stop();
        QVERIFY(clicked);
        // The click during the wait must not change the booster being edited; the window keeps the
        // code it was opened for.
        QCOMPARE(netD().OperateEquipmentCode, QStringLiteral("ORV1000004"));
        QCOMPARE(edit->edt0022->text(), QStringLiteral("ORV1000004"));
        QCOMPARE(edit->edtEquipmentName->text(), QStringLiteral("Garage"));

        // Hostile names and addresses, typed, each refused with its reason.
        const QList<std::tuple<QString, QString, QString>> hostile{
            {"Gar##@@age", "Lane", "Booster name cannot contain '##@@'."},
            {"Gar#@age", "Lane", "Booster name cannot contain '#@'."},
            {"Tom&&Jerry", "Lane", "Booster name cannot contain '&&'."},
            {"Gar;@age", "Lane", "Booster name cannot contain ';@'."},
            {"Garage 2", "Lane#@4", "InstallAddress cannot contain '#@'."},
            {"Garage 2", "Lane##5", "InstallAddress cannot contain '##'."},
        };
        // Each refusal must keep the window open and come before any request, so the server name
        // stays "Garage" after the loop.
        for (const auto &[name, address, message] : hostile) {
            retype(edit->edtEquipmentName, name);
            retype(edit->meoInstallAddress, address);
            QTest::mouseClick(edit->btnModify, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), message);
            QVERIFY(edit->isVisible());
        }
        QCOMPARE(rig.stored("ORV1000004")->name, QStringLiteral("Garage"));

        retype(edit->edtEquipmentName, "Garage 2");
        retype(edit->meoInstallAddress, "Lane 4");
        QTest::mouseClick(edit->btnModify, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(boxes, "Edit Complete."), 5000);
        QCOMPARE(rig.stored("ORV1000004")->name, QStringLiteral("Garage 2"));
        // The booster clicked during the wait is left untouched by the rename.
        QCOMPARE(rig.stored(basementCode)->name, QStringLiteral("Basement"));
        QCOMPARE(main->TreeView->currentIndex().data().toString(), QStringLiteral("Garage 2"));
    }

    void deleteRestoreAndDeleteForGood()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.login("alice", "alice1234"));
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000002"), 10000);
        QVERIFY(rig.select("Cold Store"));
        // One second is subtracted because delTime is kept to whole seconds and could round down
        // below the current time; for example, 12:00:05.700 is stored as 12:00:05.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        // "No" keeps it.
        QVERIFY(popupItem(rig, "miDelEquipment"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Do you want to delete Cold Store?"));
        QVERIFY(findTreeText(rig.tree(), "Cold Store").isValid());
        // The Delete key on the node, then Yes.
        boxes.confirmAnswers.enqueue(true);
        QTest::keyClick(rig.main()->TreeView, Qt::Key_Delete);
        // The tree node goes at once, with no wait, while the server row is waited for below.
        QVERIFY(!findTreeText(rig.tree(), "Cold Store").isValid());
        QVERIFY(!netD().lstAlertImage.join(',').contains("ORV1000002"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.stored("ORV1000002"), 5000);
        const auto binned = rig.binned("alice", "ORV1000002");
        QVERIFY(binned);
        QCOMPARE(binned->name, QStringLiteral("Cold Store"));
        QCOMPARE(binned->folder, QStringLiteral("Warehouse"));
        const QDateTime delTime = QDateTime::fromString(binned->delTime, "yyyy-MM-dd HH:mm:ss");
        // The bin row's time must lie between the start of the test step and now, and its text
        // form must parse with this pattern.
        QVERIFY2(delTime >= before && delTime <= QDateTime::currentDateTime(), qPrintable(binned->delTime));

        // The bin lists it.
        rig.main()->menuItem("miEquipmentRecycle")->trigger();
        TfrmRecycleEquipment *bin = frmRecycleEquipment();
        QVERIFY(bin && bin->isVisible());
        QCOMPARE(bin->windowTitle(), QStringLiteral("Booster Recycle Bin"));
        QTRY_COMPARE_WITH_TIMEOUT(bin->model()->rowCount(), 1, 5000);
        QCOMPARE(bin->model()->index(0, RecycleBinModel::Code).data().toString(), QStringLiteral("ORV1000002"));
        QCOMPARE(bin->model()->index(0, RecycleBinModel::Folder).data().toString(), QStringLiteral("Warehouse"));
        QCOMPARE(bin->model()->index(0, RecycleBinModel::DelTime).data().toString(), binned->delTime);
        QCOMPARE(bin->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Delete Time"));
        // Column 4 has the header "Delete Time", and column 1 keeps a width of 185.
        QCOMPARE(bin->ListView1->columnWidth(1), 185);
        QVERIFY(bin->grab().save(windowShotsDir() + "/equipment-recycle.png"));

        // Without a selected row the menu offers nothing.
        bin->PopupMenu1Popup();
        QVERIFY(!bin->miRestore->isVisible() && !bin->miDel->isVisible());
        QTest::mouseClick(bin->ListView1->viewport(), Qt::LeftButton, {},
                          bin->ListView1->visualRect(bin->model()->index(0, 0)).center());
        bin->PopupMenu1Popup();
        QVERIFY(bin->miRestore->isVisible() && bin->miDel->isVisible());

        // Restore: the row returns to its folder and the tree shows it again.
        bin->miRestore->trigger();
        // The restore reaches the server before trigger returns, so no wait is needed; the bin
        // list and tree follow after the server answers.
        QVERIFY(rig.stored("ORV1000002"));
        QCOMPARE(rig.stored("ORV1000002")->folder, QStringLiteral("Warehouse"));
        QVERIFY(!rig.binned("alice", "ORV1000002"));
        // The server's new list takes the row away.
        QTRY_COMPARE_WITH_TIMEOUT(bin->model()->rowCount(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(rig.tree(), "Cold Store").isValid(), 5000);
        QCOMPARE(findTreeText(rig.tree(), "Cold Store").parent().data().toString(), QStringLiteral("Warehouse"));
        bin->close();

        // Delete again and finally delete it from the bin.
        QVERIFY(rig.select("Cold Store"));
        boxes.confirmAnswers.enqueue(true);
        QVERIFY(popupItem(rig, "miDelEquipment"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.binned("alice", "ORV1000002").has_value(), 5000);
        rig.main()->menuItem("miEquipmentRecycle")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(bin->model()->rowCount(), 1, 5000);
        bin->ListView1->selectRow(0);
        // The first Delete has no queued Yes, so the refusal leaves the row in place; the second,
        // confirmed, removes it from the list at once, and the server row is waited for.
        bin->miDel->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("Do you want to delete Cold Store?"));
        QCOMPARE(bin->model()->rowCount(), 1);
        boxes.confirmAnswers.enqueue(true);
        bin->miDel->trigger();
        QCOMPARE(bin->model()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.binned("alice", "ORV1000002"), 5000);
        QVERIFY(!rig.stored("ORV1000002"));
        bin->close();
    }

    // The server answers late: the restore's list and the tree come after the window
    // stopped waiting for them. Meanwhile and after, the booster is in the bin's list or
    // in the tree, never in neither.
    void restoreWithALateServer()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        // The client logs in through the relay, so all of the server's answers can be held.
        LateRelay relay;
        QVERIFY(relay.start(rig.sim->port()));
        QVERIFY(rig.login("alice", "alice1234", relay.port()));
        QVERIFY(rig.select("Cold Store"));
        boxes.confirmAnswers.enqueue(true);
        QVERIFY(popupItem(rig, "miDelEquipment"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.binned("alice", "ORV1000002").has_value(), 5000);
        rig.main()->menuItem("miEquipmentRecycle")->trigger();
        TfrmRecycleEquipment *bin = frmRecycleEquipment();
        QVERIFY(bin && bin->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(bin->model()->rowCount(), 1, 5000);
        QTest::mouseClick(bin->ListView1->viewport(), Qt::LeftButton, {},
                          bin->ListView1->visualRect(bin->model()->index(0, 0)).center());
        const auto inBin = [bin] { return bin->model()->rowOfCode(QStringLiteral("ORV1000002")) >= 0; };
        const auto inTree = [&rig] { return findTreeText(rig.tree(), QStringLiteral("Cold Store")).isValid(); };
        QVERIFY(inBin() && !inTree());

        // Holding starts before the restore, so both the list answer and the tree answer are held.
        relay.hold();
        bin->miRestore->trigger();
        // The server has restored it, but neither answer has reached the client.
        QTRY_VERIFY_WITH_TIMEOUT(rig.stored("ORV1000002").has_value(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(relay.holdsSomething(), 5000);
        // While both answers are held, the booster must still show in the bin or in the tree.
        QVERIFY2(inBin() || inTree(), "the booster is shown nowhere while the server is late");

        // The answers arrive: the booster is back in the tree and out of the bin.
        relay.release();
        QTRY_VERIFY_WITH_TIMEOUT(inTree(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!inBin(), 5000);
        QCOMPARE(findTreeText(rig.tree(), "Cold Store").parent().data().toString(), QStringLiteral("Warehouse"));
        QVERIFY(!rig.binned("alice", "ORV1000002"));
        bin->close();
    }

    void deleteWithoutConnectionKeepsTheBooster()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.login("alice", "alice1234"));
        QVERIFY(rig.select("Basement"));
        // With the link closed, a confirmed delete must fail with a box and leave both the node
        // and the server row.
        rig.main()->serverLink()->close();
        boxes.confirmAnswers.enqueue(true);
        QVERIFY(popupItem(rig, "miDelEquipment"));
        QCOMPARE(boxes.lastText(), QStringLiteral("Delete fail."));
        QVERIFY(findTreeText(rig.tree(), "Basement").isValid());
        QVERIFY(rig.stored("ORV1000005"));
    }

    void superUserSeesTheUsersBin()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QString why;
        // Bob's bin is seeded directly in the simulated store, using the same statements the
        // client sends, matched by the whitelist and then applied; why carries the reason if this
        // fails.
        const auto actions = StatementWhitelist::matchPayload(
            ServerFrames::sqlDeleteToRecycleBin("bob", "ORV2000002", QDateTime::currentDateTime()).join(";@"));
        QVERIFY(actions);
        QVERIFY2(rig.sim->store().apply(*actions, &why), qPrintable(why));
        QVERIFY(rig.login("super", "super1234"));
        QVERIFY(rig.select("bob"));
        // The super user opens another user's bin from that user's node; the title names the user.
        QVERIFY(popupItem(rig, "miEquipmentRecycle2"));
        TfrmRecycleEquipment *bin = frmRecycleEquipment();
        QVERIFY(bin && bin->isVisible());
        QCOMPARE(bin->windowTitle(), QStringLiteral("User Name:bob  Booster Recycle Bin"));
        QTRY_COMPARE_WITH_TIMEOUT(bin->model()->rowCount(), 1, 5000);
        QCOMPARE(bin->model()->index(0, 0).data().toString(), rig.binned("bob", "ORV2000002")->name);
        bin->close();
    }
};

QTEST_MAIN(TestEquipmentEdit)
#include "tst_equipment_edit.moc"
