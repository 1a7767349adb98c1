// The whole client as start-up wires it, against the simulated monitoring server:
// log in as a demo user, the tree arrives, selecting an on-line booster shows its
// model panel with the unit's readings. Writes a picture to build/window-shots/.
#include "../../support/ClientLogin.h"
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "panels/PanelHost.h"
#include "platform/Waits.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class TestRemote : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The simulated server with the demo data and its hosted units, on a free port;
    // line states are pushed on their clock as well.
    std::unique_ptr<SimServer> startServer(const QString &dbName)
    {
        SimServerSetup setup;
        setup.lineStateIntervalMs = ServerSimOptions().lineStateIntervalMs;
        auto sim = std::make_unique<SimServer>();
        return sim->start(m_dir.path(), setup, dbName) ? std::move(sim) : nullptr;
    }

    // Starts the client, logs in through its login window and shows the main window
    // as after a successful modal login.
    bool loginAndShow(ClientApp &app, SimServer &sim, const QString &user, const QString &password)
    {
        Waits::setScale(0.1);
        netD().reset();
        QString error;
        if (!app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error))
            return false;
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        netD().ServerPort = sim.port();
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText(user);
        login->edtPassword->setText(password);
        login->show();
        login->btnLoginClick();
        if (!QTest::qWaitFor([login] { return !login->isVisible(); }, 10000))
            return false;
        m_gate = std::make_unique<AlreadyLoggedIn>(login);
        showAfterLogin(*main, *m_gate);
        return true;
    }

    std::unique_ptr<AlreadyLoggedIn> m_gate;

private slots:
    void loginTreeAndPanel()
    {
        ScriptedDialogs boxes;
        const auto sim = startServer("server.db");
        QVERIFY(sim);
        ClientApp app;
        QVERIFY(loginAndShow(app, *sim, "alice", "alice1234"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        TfrmMain *main = app.mainWindow();
        QCOMPARE(netD().OperateUserName, QString("alice"));
        QVERIFY(!netD().SuperUser);
        QVERIFY(main->StatusBar1->text().startsWith(" Server Address:127.0.0.1   UserName:alice"));

        // The tree arrives with alice's folders and boosters.
        QAbstractItemModel *model = main->TreeView->model();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Warehouse").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Dock Booster").isValid(), 10000);
        QVERIFY(findTreeText(model, "Office").isValid());

        // Selecting an on-line booster shows its panel and fills it with readings.
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        const QModelIndex dock = findTreeText(model, "Dock Booster");
        main->TreeView->expandAll();
        main->TreeView->setCurrentIndex(dock);
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, QString("ORV1000001"), 5000);
        QVERIFY2(main->lblEquipmenAddress->text().contains("Name: Dock Booster"), qPrintable(main->lblEquipmenAddress->text()));
        PanelHost *panels = main->panelHost();
        QVERIFY(panels);
        QTRY_VERIFY_WITH_TIMEOUT(panels->visibleIndex() >= 0, 5000);
        QWidget *panel = panels->pnParam1(panels->visibleIndex());
        auto filled = [panel] {
            int n = 0;
            for (QLineEdit *e : panel->findChildren<QLineEdit *>())
                if (e->objectName().startsWith("edt") && !e->text().isEmpty())
                    ++n;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(filled() >= 5, 15000);

        const QString out = windowShotsDir();
        QCoreApplication::processEvents();
        QVERIFY(main->grab().save(out + "/main-remote-alice.png"));

        // The tree's pop-up menu on the selected booster.
        emit main->TreeView->customContextMenuRequested(main->TreeView->visualRect(dock).center());
        QTRY_VERIFY_WITH_TIMEOUT(main->PopupMenu1->isVisible(), 5000);
        QVERIFY(main->menuItem("miModifyEquipment")->isVisible());
        QVERIFY(!main->menuItem("miReport")->isVisible());
        QVERIFY(main->PopupMenu1->grab().save(out + "/tree-popup-alice.png"));
        main->PopupMenu1->hide();
    }

    void superUserSeesEveryoneWithOfflineBoosters()
    {
        ScriptedDialogs boxes;
        const auto sim = startServer("server-super.db");
        QVERIFY(sim);
        ClientApp app;
        QVERIFY(loginAndShow(app, *sim, "super", "super1234"));
        TfrmMain *main = app.mainWindow();
        QVERIFY(netD().SuperUser);
        QVERIFY(main->StatusBar1->text().contains("UserName:SuperUser"));
        QVERIFY(main->pnAddBooster->isHidden());

        QAbstractItemModel *model = main->TreeView->model();
        for (const char *user : {"alice", "bob", "dave"})
            QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, user).isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Offline Shed").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        // A booster that never came on line is drawn grey, an on-line one is not.
        const QModelIndex shed = findTreeText(model, "Offline Shed");
        const QModelIndex dock = findTreeText(model, "Dock Booster");
        QCOMPARE(shed.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
        QVERIFY(dock.data(Qt::ForegroundRole).value<QBrush>().color() != QColor(128, 128, 128));

        main->TreeView->expandAll();
        QCoreApplication::processEvents();
        const QString out = windowShotsDir();
        QVERIFY(main->grab().save(out + "/main-remote-super.png"));
    }
};

QTEST_MAIN(TestRemote)
#include "tst_app_remote.moc"
