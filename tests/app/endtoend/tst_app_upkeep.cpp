// The whole client against the simulated monitoring server when the server goes away
// and comes back: no socket error reaches the user, the boosters show off line after a
// failed attempt, the client logs in again by itself, reloads the tree with the line
// states and keeps what the user typed; a refused re-login leaves everything as it was;
// the hidden restart command; the keep-alive waits while the user queries.
// Writes pictures of the off-line tree and of the recovered one to build/window-shots/.
#include "../../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "ServerSession.h"
#include "ServerSim.h"
#include "ServerStore.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/MessagePane.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"
#include "app/tree/EquipmentTreeModel.h"
#include "core/NetD.h"
#include "panels/PanelControls.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "platform/Waits.h"
#ifdef ORVANE_HAVE_SIM_UNIT
#include "UnitEngine.h"
#include "UnitEngineBackend.h"
#endif

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Pictures of every booster node, by name.
QMap<QString, int> boosterPictures(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QMap<QString, int> out;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (!i.data(EquipmentTreeModel::NodeDataRole).toString().isEmpty())
            out.insert(i.data().toString(), i.data(EquipmentTreeModel::ImageIndexRole).toInt());
        out.insert(boosterPictures(model, i));
    }
    return out;
}

bool allOffline(const QAbstractItemModel *model)
{
    const QMap<QString, int> p = boosterPictures(model);
    if (p.isEmpty())
        return false;
    for (int picture : p)
        if (picture != EquipmentTreeModel::BoosterOffline)
            return false;
    return true;
}

// A relay between the client and the server simulator on real sockets. Told to, it
// lets through only the first half of the server's next frame of one code and then
// drops the client's connection, as a server that dies in the middle of a reply.
class CuttingRelay : public QObject
{
public:
    QTcpServer listener;
    quint16 upstreamPort = 0;
    QByteArray cutCode;            // e.g. "10": cut the next frame of this code
    int connections = 0;
    QList<QByteArray> fromClient;  // what each client connection sent, in order
    QByteArray cutSent;            // the part of the frame that went out before the cut
    // Told to, it passes the client's next set request (command 01, operation 03) to the
    // server and drops the client's connection when the unit's answer comes back: the
    // unit took the piece, the client never hears of it.
    bool dropAfterNextSet = false;
    bool setPassed = false;
    int setsDropped = 0;

    bool listen()
    {
        connect(&listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = listener.nextPendingConnection())
                attach(client);
        });
        return listener.listen(QHostAddress::LocalHost, 0);
    }

private:
    void attach(QTcpSocket *client)
    {
        ++connections;
        fromClient.append(QByteArray());
        const qsizetype index = fromClient.size() - 1;
        auto *server = new QTcpSocket(client);
        auto *pending = new QByteArray;
        connect(client, &QObject::destroyed, this, [pending] { delete pending; });
        server->connectToHost(QHostAddress::LocalHost, upstreamPort);
        connect(client, &QTcpSocket::readyRead, this, [this, client, server, index, pending] {
            const QByteArray bytes = client->readAll();
            fromClient[index] += bytes;
            if (dropAfterNextSet && !setPassed && bytes.contains("*01") && bytes.contains("@03"))
                setPassed = true;
            if (server->state() == QAbstractSocket::ConnectedState)
                server->write(bytes);
            else
                *pending += bytes;
        });
        connect(server, &QTcpSocket::connected, this, [server, pending] {
            server->write(*pending);
            pending->clear();
        });
        connect(server, &QTcpSocket::readyRead, this, [this, client, server] {
            QByteArray bytes = server->readAll();
            if (setPassed && bytes.contains("*01")) {
                setPassed = false;
                dropAfterNextSet = false;
                ++setsDropped;
                client->abort();
                server->abort();
                return;
            }
            if (!cutCode.isEmpty()) {
                const qsizetype at = bytes.indexOf("*" + cutCode);
                if (at >= 0) {
                    const qsizetype end = bytes.indexOf('*', at + 1);
                    const qsizetype frameEnd = end < 0 ? bytes.size() : end + 1;
                    const qsizetype half = at + std::max<qsizetype>(3, (frameEnd - at) / 2);
                    cutSent = bytes.mid(at, half - at);
                    cutCode.clear();
                    client->write(bytes.left(half));
                    client->flush();
                    client->disconnectFromHost(); // the written half goes out first
                    server->abort();
                    return;
                }
            }
            client->write(bytes);
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    }
};

} // namespace

class TestUpkeepEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    std::unique_ptr<AlreadyLoggedIn> m_gate;
#ifdef ORVANE_HAVE_SIM_UNIT
    QHash<QString, UnitEngineBackend *> m_units; // the hosted units of the running server
#endif

    // The simulated server with the demo data on m_port (0 the first time: any free port).
    std::unique_ptr<ServerSim> startServer(const QString &dbName)
    {
        ServerSimOptions options;
        options.databasePath = m_dir.filePath(dbName);
        options.cataloguePath = ORVANE_BIN_DIR "/LocalData.mdb";
        options.pollIntervalMs = 0;
#ifdef ORVANE_HAVE_SIM_UNIT
        m_units.clear();
        options.unitFactory = [this](const QString &code, const QString &type, const Catalogue *catalogue) {
            auto unit = std::make_unique<UnitEngineBackend>(int(type.toUInt(nullptr, 16)), code, *catalogue);
            m_units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
#endif
        auto sim = std::make_unique<ServerSim>(options);
        if (!sim->open() || !sim->seedDemo())
            return nullptr;
        sim->hostStoredUnits();
        if (!sim->start(m_port, QHostAddress::LocalHost))
            return nullptr;
        m_port = sim->port();
        return sim;
    }

    bool loginAndShow(ClientApp &app, const QString &user, const QString &password)
    {
        netD().reset();
        const QString db = writableDatabase(m_dir.path());
        if (db.isEmpty())
            return false;
        QString error;
        if (!app.start(db, m_dir.path(), &error))
            return false;
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        netD().ServerPort = m_port;
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText(user);
        login->edtPassword->setText(password);
        login->show();
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        if (!QTest::qWaitFor([login] { return !login->isVisible(); }, 10000))
            return false;
        m_gate = std::make_unique<AlreadyLoggedIn>(login);
        showAfterLogin(*main, *m_gate, QSize(1100, 700));
        return true;
    }

    static QLabel *stateLabel(TfrmMain *main) { return main->findChild<QLabel *>("lblConnectionState"); }

    // Selects a booster with a click and waits for its readings.
    static QWidget *selectAndWaitForReadings(TfrmMain *main, const QString &name)
    {
        QTreeView *view = main->TreeView;
        view->expandAll();
        const QModelIndex at = findTreeText(view->model(), name);
        if (!at.isValid())
            return nullptr;
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        PanelHost *panels = main->panelHost();
        if (!QTest::qWaitFor([panels] { return panels->visibleIndex() >= 0; }, 5000))
            return nullptr;
        QWidget *panel = panels->pnParam1(panels->visibleIndex());
        const bool filled = QTest::qWaitFor([panel] {
            int n = 0;
            for (QLineEdit *e : panel->findChildren<QLineEdit *>())
                if (e->objectName().startsWith("edt") && !e->text().isEmpty())
                    ++n;
            return n >= 5;
        }, 15000);
        return filled ? panel : nullptr;
    }

    // A settable edit box on show in the panel.
    static QLineEdit *settableEdit(QWidget *panel, int skip = 0)
    {
        for (QLineEdit *e : panel->findChildren<QLineEdit *>()) {
            if (e->objectName().startsWith("edt") && e->objectName().size() == 7 && !e->isReadOnly()
                && e->isVisible() && e->isEnabled() && skip-- == 0)
                return e;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Reconnect attempts every 400 ms, keep-alive after 5 s.
        Waits::setScale(0.05);
    }

    void serverGoneAndBack()
    {
        ScriptedDialogs boxes;
        auto sim = startServer("server.db");
        QVERIFY(sim);
        ClientApp app;
        QVERIFY(loginAndShow(app, "alice", "alice1234"));
        TfrmMain *main = app.mainWindow();
        QLabel *state = stateLabel(main);
        QVERIFY(state);
        QCOMPARE(state->text(), QString("Connected"));
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Dock Booster").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        main->Panel3DblClick(); // the message pane, to see the loss and recovery lines
        QWidget *panel = selectAndWaitForReadings(main, "Dock Booster");
        QVERIFY(panel);
        PanelHost *panels = main->panelHost();
        TPanelForm *form = panels->panel(panels->visibleIndex());
        QVERIFY(form->btnQuery2->isEnabled());

        // The user types a new value, not yet applied.
        QLineEdit *edit = settableEdit(panel);
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, "17");
        QCOMPARE(edit->text(), QString("17"));
        QVERIFY(panelcontrols::isChanged(edit));
        main->TreeView->collapseAll();
        main->TreeView->expand(findTreeText(model, "Warehouse"));

        // The server dies (after every frame it sent was handled).
        QTRY_VERIFY_WITH_TIMEOUT(main->serverLink()->receiveBuffer().isEmpty(), 10000);
        sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(state->text().startsWith("Reconnecting (attempt 1)"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(allOffline(model), 5000);
        QVERIFY(state->text().startsWith("Off line since "));
        QVERIFY(!form->btnQuery2->isEnabled());
        QVERIFY(!form->btnSet2->isEnabled());
        QVERIFY(!main->btnQueryParam->isEnabled());
        QVERIFY(!main->btnSetParam->isEnabled());
        QCOMPARE(edit->text(), QString("17"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCoreApplication::processEvents();
        QVERIFY(main->grab().save(windowShotsDir() + "/upkeep-offline-tree.png"));

        // A server is back on the same port: the client logs in again by itself.
        sim = startServer("server.db");
        QVERIFY(sim);
        QTRY_VERIFY_WITH_TIMEOUT(!sim->sessions().isEmpty() && sim->sessions().first()->user() == "alice", 5000);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(boosterPictures(model).value("Dock Booster"), int(EquipmentTreeModel::BoosterOnline), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->btnQuery2->isEnabled(), 10000);
        // The same booster is selected, its folder open, the typed value still there.
        QCOMPARE(netD().OperateEquipmentCode, QString("ORV1000001"));
        QCOMPARE(main->TreeView->currentIndex().data().toString(), QString("Dock Booster"));
        QVERIFY(main->TreeView->isExpanded(findTreeText(model, "Warehouse")));
        QVERIFY(!main->TreeView->isExpanded(findTreeText(model, "Office")));
        // The booster came back on line and was queried: its readings are there again.
        QTRY_VERIFY_WITH_TIMEOUT(settableEdit(panel, 1) && !settableEdit(panel, 1)->text().isEmpty(), 10000);
        QCOMPARE(edit->text(), QString("17"));
        QVERIFY(panelcontrols::isChanged(edit));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        const QString log = main->mmoCommInfo->toPlainText();
        QCOMPARE(log.count("Server connection lost at "), 1);
        QCOMPARE(log.count("Server connection restored"), 1);
        QCoreApplication::processEvents();
        QVERIFY(main->grab().save(windowShotsDir() + "/upkeep-recovered-tree.png"));

        // The user's own Refresh ends the keeping: the unit's value comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form->btnQuery2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!edit->text().isEmpty() && edit->text() != "17", 10000);

        // Again, in the middle of a set that takes several packets.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        for (int i = 0; i < 3; ++i) {
            QLineEdit *e = settableEdit(panel, i);
            QVERIFY(e);
            QTest::mouseClick(e, Qt::LeftButton);
            e->selectAll();
            QTest::keyClicks(e, "5");
        }
        netD().MaxPackageLen = 30; // one object per packet
        QTest::mouseClick(form->btnSet2, Qt::LeftButton);
        QTRY_VERIFY(netD().lstSendData.value("ORV1000001").AllRecord >= 3);
        sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(allOffline(model), 5000);
        sim = startServer("server.db");
        QVERIFY(sim);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(form->btnQuery2->isEnabled(), 10000);
        // Queries work again.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form->btnQuery2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!settableEdit(panel)->text().isEmpty(), 10000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }

    void serverDiesInTheMiddleOfAReply_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("list reply") << QByteArray("10");
        QTest::newRow("history reply") << QByteArray("18");
    }

    void serverDiesInTheMiddleOfAReply()
    {
        QFETCH(QByteArray, code);
        ScriptedDialogs boxes;
        auto sim = startServer("halfsent.db");
        QVERIFY(sim);
        CuttingRelay relay;
        relay.upstreamPort = m_port;
        QVERIFY(relay.listen());
        const quint16 simPort = m_port;
        m_port = relay.listener.serverPort();
        ClientApp app;
        const bool in = loginAndShow(app, "alice", "alice1234");
        m_port = simPort;
        QVERIFY(in);
        TfrmMain *main = app.mainWindow();
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Dock Booster").isValid(), 10000);
        const QMap<QString, int> boosters = boosterPictures(model);
        QVERIFY(boosters.size() >= 3);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->serverLink()->receiveBuffer().isEmpty(), 10000);
        main->Panel3DblClick(); // the message pane

        // The next reply of that code is cut off half way and the connection dropped.
        relay.cutCode = code;
        if (code == "10") {
            main->serverLink()->send("*10alice*");
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            main->serverLink()->send("*18alice;@Dock Booster;@" + now.addDays(-1).toString("MM/dd/yyyy HH:mm:ss")
                                     + ";@" + now.addDays(1).toString("MM/dd/yyyy HH:mm:ss") + "*");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!relay.cutSent.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(relay.connections == 2 && stateLabel(main)->text() == "Connected", 10000);
        // The re-login was answered on the first attempt, and the tree came back whole.
        QTRY_COMPARE_WITH_TIMEOUT(boosterPictures(model).keys(), boosters.keys(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(boosterPictures(model).value("Dock Booster"), int(EquipmentTreeModel::BoosterOnline),
                                  10000);
        QCOMPARE(relay.connections, 2);
        QCOMPARE(relay.fromClient.at(0).count("*16"), 0);
        QCOMPARE(relay.fromClient.at(1).count("*16"), 1);
        QVERIFY(relay.fromClient.at(1).startsWith("*16alice;@alice1234*"));
        const QString log = main->mmoCommInfo->toPlainText();
        QCOMPARE(log.count("Unfinished frame of the previous connection dropped"), 1);
        QCOMPARE(log.count("Server connection restored (attempt 1)"), 1);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }

    // The connection is lost after the unit took the first of three set pieces and
    // before its answer came back.
    void outageInTheMiddleOfASet()
    {
#ifndef ORVANE_HAVE_SIM_UNIT
        QSKIP("the unit simulator is not part of the build");
#else
        ScriptedDialogs boxes;
        auto sim = startServer("midset.db");
        QVERIFY(sim);
        CuttingRelay relay;
        relay.upstreamPort = m_port;
        QVERIFY(relay.listen());
        const quint16 simPort = m_port;
        m_port = relay.listener.serverPort();
        ClientApp app;
        const bool in = loginAndShow(app, "alice", "alice1234");
        m_port = simPort;
        QVERIFY(in);
        TfrmMain *main = app.mainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        QWidget *panel = selectAndWaitForReadings(main, "Dock Booster");
        QVERIFY(panel);
        UnitEngineBackend *unit = m_units.value("ORV1000001");
        QVERIFY(unit);
        PanelHost *panels = main->panelHost();
        TPanelForm *form = panels->panel(panels->visibleIndex());

        // Three new values, each unlike what the unit has; one object per packet.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QList<QLineEdit *> edits;
        QStringList before, typed;
        for (int i = 0; i < 3; ++i) {
            QLineEdit *e = settableEdit(panel, i);
            QVERIFY(e);
            const QString code = e->objectName().mid(3);
            before << unit->engine().displayValue(code).trimmed();
            const QString value = before.last() == "5" ? "6" : "5";
            QTest::mouseClick(e, Qt::LeftButton);
            e->selectAll();
            QTest::keyClicks(e, value);
            edits << e;
            typed << value;
        }
        netD().MaxPackageLen = 18; // room for no two objects: one per packet
        relay.dropAfterNextSet = true;
        QTest::mouseClick(form->btnSet2, Qt::LeftButton);
        QCOMPARE(netD().lstSendData.value("ORV1000001").AllRecord, 3);
        QTRY_COMPARE_WITH_TIMEOUT(relay.setsDropped, 1, 10000);

        // The client logs in again on the next connection and shows the booster again.
        QTRY_VERIFY_WITH_TIMEOUT(relay.connections == 2 && stateLabel(main)->text() == "Connected", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->btnQuery2->isEnabled(), 10000);
        // What the unit holds: the first piece only.
        QCOMPARE(unit->engine().displayValue(edits.at(0)->objectName().mid(3)).trimmed(), typed.at(0));
        for (int i = 1; i < 3; ++i)
            QCOMPARE(unit->engine().displayValue(edits.at(i)->objectName().mid(3)).trimmed(), before.at(i));
        QTRY_VERIFY_WITH_TIMEOUT(main->TreeView->currentIndex().data().toString() == "Dock Booster", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->serverLink()->receiveBuffer().isEmpty(), 10000);
        // The three fields still show as not applied, with what was typed.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(edits.at(i)->text(), typed.at(i));
            QVERIFY(panelcontrols::isChanged(edits.at(i)));
        }
        // No piece of the old set goes out on the new connection.
        QVERIFY2(!relay.fromClient.at(1).contains("@03"), relay.fromClient.at(1).constData());
        for (int i = 1; i < 3; ++i)
            QCOMPARE(unit->engine().displayValue(edits.at(i)->objectName().mid(3)).trimmed(), before.at(i));
        // Nothing of it is left to go out with the booster's next answer.
        QCOMPARE(netD().lstSendData.value("ORV1000001").lstValue.size(), 0);
        // The user's own Apply sends the three values afresh.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form->btnSet2, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(unit->engine().displayValue(edits.at(i)->objectName().mid(3)).trimmed(), typed.at(i),
                                      10000);
        QVERIFY(relay.fromClient.at(1).contains("@03"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
#endif
    }

    void refusedReloginKeepsTheOldTree()
    {
        ScriptedDialogs boxes;
        auto sim = startServer("refused.db");
        QVERIFY(sim);
        ClientApp app;
        QVERIFY(loginAndShow(app, "alice", "alice1234"));
        TfrmMain *main = app.mainWindow();
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Dock Booster").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        // Every frame the server sent is handled before it goes.
        QTRY_VERIFY_WITH_TIMEOUT(main->serverLink()->receiveBuffer().isEmpty(), 10000);
        const QMap<QString, int> before = boosterPictures(model);

        sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(allOffline(model), 5000);
        {
            ServerStore store;
            QVERIFY(store.open(m_dir.filePath("refused.db")));
            QCOMPARE(store.changePassword("alice", "alice1234", "other5678"), QString("00"));
        }
        sim = startServer("refused.db");
        QVERIFY(sim);
        QLabel *state = stateLabel(main);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString("Connected, re-login refused"), 5000);
        QVERIFY(main->serverLink()->isConnected());
        QCOMPARE(boosterPictures(model).keys(), before.keys());
        QVERIFY(allOffline(model));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        // Nothing tries again while the connection stands.
        QVERIFY(!main->timTryConnect->isActive());
        QCOMPARE(sim->sessions().size(), 1);
    }

    void hiddenRestartAndKeepAlive()
    {
        ScriptedDialogs boxes;
        auto sim = startServer("restart.db");
        QVERIFY(sim);
        ClientApp app;
        QVERIFY(loginAndShow(app, "alice", "alice1234"));
        TfrmMain *main = app.mainWindow();
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000001"), 10000);
        QWidget *panel = selectAndWaitForReadings(main, "Dock Booster");
        QVERIFY(panel);
        Q_UNUSED(model);

        // A query restarts the keep-alive's period.
        QTimer *keep = main->timKeepConnect;
        QVERIFY(keep->isActive());
        QCOMPARE(keep->interval(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(keep->remainingTime() < 4000 && !main->timIntervalClick->isActive(), 5000);
        const int before = keep->remainingTime();
        PanelHost *panels = main->panelHost();
        QTest::mouseClick(panels->panel(panels->visibleIndex())->btnQuery2, Qt::LeftButton);
        QVERIFY(keep->remainingTime() > before + 500);

        // Six double clicks on the caption-less label reveal the item.
        main->pnParam1->hide();
        main->pnParam2->show();
        QAction *item = main->menuItem("miRestartComputer");
        QVERIFY(!item->isVisible());
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 5; ++i)
                QTest::mouseDClick(main->lblShowRestart, Qt::LeftButton);
            QVERIFY(!item->isVisible());
            QTest::mouseDClick(main->lblShowRestart, Qt::LeftButton);
            QVERIFY(item->isVisible());
            QCOMPARE(main->lblShowRestart->property("tag").toInt(), 0);
            item->trigger();
            QVERIFY(!item->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), round + 1, 5000);
            QCOMPARE(boxes.shown.last().text, QString("Restart the computer successed"));
            QCOMPARE(boxes.shown.last().title, QString("hint"));
            QVERIFY(boxes.shown.last().kind == Dialogs::Kind::Information);
        }
        // Nothing else: the connection still stands.
        QCOMPARE(stateLabel(main)->text(), QString("Connected"));
    }

    void killedServerProcessWhileTheSuperUsersListLoads()
    {
        const QString program = ORVANE_BIN_DIR "/orvane-server-sim";
        if (!QFile::exists(program))
            QSKIP("orvane-server-sim is not built");
        ScriptedDialogs boxes;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess server;
        const QStringList args{"--port", QString::number(port), "--listen", "127.0.0.1", "--db",
                               m_dir.filePath("process.db"), "--seed", "demo", "--catalogue",
                               ORVANE_BIN_DIR "/LocalData.mdb", "--poll", "0"};
        auto startProcess = [&] {
            QByteArray out;
            server.setProcessChannelMode(QProcess::SeparateChannels);
            server.start(program, args);
            return server.waitForStarted(5000)
                   && QTest::qWaitFor([&] {
                          out += server.readAllStandardOutput();
                          return out.contains("listening");
                      }, 10000);
        };
        QVERIFY(startProcess());
        const quint16 saved = m_port;
        m_port = port;
        ClientApp app;
        QVERIFY(loginAndShow(app, "super", "super1234"));
        m_port = saved;
        TfrmMain *main = app.mainWindow();
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Field Unit").isValid(), 10000);
        // The super user works on one of bob's boosters: the re-login is still the super user's.
        QWidget *panel = selectAndWaitForReadings(main, "Shop 12");
        QVERIFY(panel);
        QCOMPARE(netD().OperateUserName, QString("bob"));

        // The list is asked for again and the server is killed while it loads.
        main->connection()->link()->send("*1501*");
        server.kill();
        QVERIFY(server.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(allOffline(model), 5000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));

        QVERIFY(startProcess());
        QTRY_COMPARE_WITH_TIMEOUT(stateLabel(main)->text(), QString("Connected"), 10000);
        QVERIFY(netD().SuperUser);
        for (const char *user : {"alice", "bob", "dave"})
            QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, user).isValid(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(boosterPictures(model).value("Shop 12"), int(EquipmentTreeModel::BoosterOnline), 10000);
        QCOMPARE(boosterPictures(model).value("Offline Shed"), int(EquipmentTreeModel::BoosterOffline));
        QCOMPARE(main->TreeView->currentIndex().data().toString(), QString("Shop 12"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        server.terminate();
        QVERIFY(server.waitForFinished(5000));
    }
};

QTEST_MAIN(TestUpkeepEndToEnd)
#include "tst_app_upkeep.moc"
