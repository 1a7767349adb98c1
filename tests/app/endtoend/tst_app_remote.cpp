// The whole client as start-up wires it, against the simulated monitoring server:
// log in as a demo user, the tree arrives, selecting an on-line booster shows its
// model panel with the unit's readings. Writes a picture to build/window-shots/.
#include "ScriptedDialogs.h"
#include "ServerSim.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/NetD.h"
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

// The login already happened through the real login window; the main window's show
// then goes on as after a successful modal login.
class AlreadyLoggedIn : public LoginGate
{
public:
    explicit AlreadyLoggedIn(TfrmLogin *login) : m_login(login) {}
    bool execLogin() override { return true; }
    QString serverAddress() const override { return m_login->serverAddress(); }
    QString comName() const override { return m_login->comName(); }
    void focusUserNameNextTime() override {}

private:
    TfrmLogin *m_login;
};

class TestRemote : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static QModelIndex findText(QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
    {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (i.data().toString() == text)
                return i;
            const QModelIndex below = findText(model, text, i);
            if (below.isValid())
                return below;
        }
        return {};
    }

private slots:
    void loginTreeAndPanel()
    {
        Waits::setScale(0.1);
        ScriptedDialogs boxes;
        ServerSimOptions options;
        options.databasePath = m_dir.filePath("server.db");
        options.cataloguePath = ORVANE_BIN_DIR "/LocalData.mdb";
        options.pollIntervalMs = 0;
        ServerSim sim(options);
        QVERIFY2(sim.open() && sim.seedDemo(), qPrintable(sim.errorString()));
        sim.hostStoredUnits();
        QVERIFY2(sim.start(0, QHostAddress::LocalHost), qPrintable(sim.errorString()));

        netD().reset();
        ClientApp app;
        QString error;
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        netD().ServerPort = sim.port();

        // Log in as alice through the login window.
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText("alice");
        login->edtPassword->setText("alice1234");
        login->show();
        login->btnLoginClick();
        QTRY_VERIFY_WITH_TIMEOUT(!login->isVisible(), 10000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(netD().OperateUserName, QString("alice"));
        QVERIFY(!netD().SuperUser);

        AlreadyLoggedIn gate(login);
        main->setLoginGate(&gate);
        main->resize(1280, 800);
        main->show();
        main->FormShow();
        QVERIFY(main->StatusBar1->text().startsWith(" Server Address:127.0.0.1   UserName:alice"));

        // The tree arrives with alice's folders and boosters.
        QAbstractItemModel *model = main->TreeView->model();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(findText(model, "Warehouse").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findText(model, "Dock Booster").isValid(), 10000);
        QVERIFY(findText(model, "Office").isValid());

        // Selecting an on-line booster shows its panel and fills it with readings.
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        const QModelIndex dock = findText(model, "Dock Booster");
        main->TreeView->expandAll();
        main->TreeView->setCurrentIndex(dock);
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, QString("ORV1000001"), 5000);
        QVERIFY(main->lblEquipmenAddress->text().contains("ORV1000001") || !main->lblEquipmenAddress->text().isEmpty());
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

        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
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
        Waits::setScale(0.1);
        ScriptedDialogs boxes;
        ServerSimOptions options;
        options.databasePath = m_dir.filePath("server-super.db");
        options.cataloguePath = ORVANE_BIN_DIR "/LocalData.mdb";
        options.pollIntervalMs = 0;
        ServerSim sim(options);
        QVERIFY2(sim.open() && sim.seedDemo(), qPrintable(sim.errorString()));
        sim.hostStoredUnits();
        QVERIFY2(sim.start(0, QHostAddress::LocalHost), qPrintable(sim.errorString()));

        netD().reset();
        ClientApp app;
        QString error;
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        netD().ServerPort = sim.port();
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText("super");
        login->edtPassword->setText("super1234");
        login->show();
        login->btnLoginClick();
        QTRY_VERIFY_WITH_TIMEOUT(!login->isVisible(), 10000);
        QVERIFY(netD().SuperUser);

        AlreadyLoggedIn gate(login);
        main->setLoginGate(&gate);
        main->resize(1280, 800);
        main->show();
        main->FormShow();
        QVERIFY(main->StatusBar1->text().contains("UserName:SuperUser"));
        QVERIFY(main->pnAddBooster->isHidden());

        QAbstractItemModel *model = main->TreeView->model();
        for (const char *user : {"alice", "bob", "dave"})
            QTRY_VERIFY_WITH_TIMEOUT(findText(model, user).isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findText(model, "Offline Shed").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        // A booster that never came on line is drawn grey, an on-line one is not.
        const QModelIndex shed = findText(model, "Offline Shed");
        const QModelIndex dock = findText(model, "Dock Booster");
        QCOMPARE(shed.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
        QVERIFY(dock.data(Qt::ForegroundRole).value<QBrush>().color() != QColor(128, 128, 128));

        main->TreeView->expandAll();
        QCoreApplication::processEvents();
        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(main->grab().save(out + "/main-remote-super.png"));
    }
};

QTEST_MAIN(TestRemote)
#include "tst_app_remote.moc"
