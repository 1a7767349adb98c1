/*
 * A test world for the equipment tests. Rig owns a temporary directory, a simulated monitoring
 * server, the started client and, when asked, a simulated unit on a pseudo-terminal, and pick
 * chooses a combo-box entry through its drop-down the way a user does. The order of calls matters:
 * startServer must come before login, because login with serverPort 0 reads the simulator's port.
 * startUnit can come at any point before the add window opens the port. The destructor removes the
 * client first, then the unit and then the server, and finally clears the extra serial ports.
 */
#pragma once

// The whole client as start-up wires it, logged in to the simulated monitoring server,
// and a simulated unit on a pseudo-terminal that the add window can open.

#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "../support/ShippedCatalogue.h"
#include "ServerSim.h"
#include "ServerStore.h"
#include "UnitEngine.h"
#include "UnitHub.h"
#include "UnitSimulator.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "locallink/comports.h"
#include "platform/Waits.h"
#include "protocol/catalogue.h"
#include "protocol/localdatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace eqfix {

// Picks an entry of a combo box from its drop-down list, as a user does.
inline bool pick(QComboBox *box, const QString &text)
{
    // Fails when the text is not listed, when the drop-down does not show within 2 s, or when
    // Return does not leave the box on that row.
    const int row = box->findText(text);
    if (row < 0)
        return false;
    box->showPopup();
    QAbstractItemView *view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 2000))
        return false;
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    return box->currentIndex() == row;
}

// Server, client and (on demand) a unit on a pseudo-terminal.
struct Rig
{
    // Holds the server database and the unit's pseudo-terminal path. As the first member declared,
    // it is destroyed after everything that uses it.
    QTemporaryDir dir;
    std::unique_ptr<ServerSim> sim;
    std::unique_ptr<ClientApp> app;
    std::unique_ptr<AlreadyLoggedIn> gate;
    Catalogue unitCatalogue;
    QString unitCatalogueError;
    UnitSimulator *unit = nullptr; // owned by unitOwner
    std::unique_ptr<QObject> unitOwner;
    QString unitPort;

    // The client is reset first, so it closes while the unit and server it talks to still exist.
    // Clearing the extra ports keeps a path in the removed directory out of the next test's port
    // list.
    ~Rig()
    {
        app.reset();
        unitOwner.reset();
        sim.reset();
        ComPorts::setExtraPorts({});
    }

    bool startServer()
    {
        ServerSimOptions options;
        options.databasePath = dir.filePath(QStringLiteral("server.db"));
        options.cataloguePath = QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb");
        options.pollIntervalMs = 0;
        options.lineStateIntervalMs = 0;
        sim = std::make_unique<ServerSim>(options);
        // Returns false when the server database cannot be opened or the demo data cannot be
        // seeded.
        if (!sim->open() || !sim->seedDemo())
            return false;
        sim->hostStoredUnits();
        // Port 0 asks for any free port, which is read back later through sim->port().
        return sim->start(0, QHostAddress::LocalHost);
    }

    // Starts the client and logs in through its login window; serverPort: where the
    // client connects (0: the server itself).
    bool login(const QString &user, const QString &password, quint16 serverPort = 0)
    {
        Waits::setScale(0.05);
        // netD is shared by the whole client, so it is reset before each start.
        netD().reset();
        app = std::make_unique<ClientApp>();
        QString error;
        if (!app->start(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), dir.path(), &error))
            return false;
        TfrmLogin *l = app->loginWindow();
        // A serverPort of 0 uses the simulator's port, which needs startServer to have run.
        netD().ServerPort = serverPort ? serverPort : sim->port();
        l->edtServerIp->setText(QStringLiteral("127.0.0.1"));
        l->edtUserName->setText(user);
        l->edtPassword->setText(password);
        l->show();
        l->btnLoginClick();
        // The login counts as done when the login window hides within 10 s.
        if (!QTest::qWaitFor([l] { return !l->isVisible(); }, 10000))
            return false;
        gate = std::make_unique<AlreadyLoggedIn>(l);
        TfrmMain *main = app->mainWindow();
        showAfterLogin(*main, *gate, QSize(1100, 700));
        // The login succeeds only once the main window's tree has received at least one row from
        // the server.
        return QTest::qWaitFor([main] { return main->TreeView->model()->rowCount() > 0; }, 10000);
    }

    // A unit of type 05 on a pseudo-terminal, listed among the serial ports.
    bool startUnit(const QString &id = QStringLiteral("ORVLAB0001"), quint32 site = 0x01020304)
    {
        // The catalogue is loaded once per Rig and kept for later calls; a failure leaves its
        // reason in unitCatalogueError.
        if (unitCatalogue.lstParamProperty.isEmpty() && !loadShippedCatalogue(&unitCatalogueError, &unitCatalogue))
            return false;
        // Replacing unitOwner deletes the unit from any earlier call.
        unitOwner = std::make_unique<QObject>();
        auto *engine = new UnitEngine(5, id, site, unitCatalogue);
        UnitSimulator::Options o;
        o.heartbeatMs = 0;
        o.tickMs = 0;
        unit = new UnitSimulator(engine, o, unitOwner.get());
        unitPort = dir.filePath(QStringLiteral("unit-serial"));
        if (!unit->openSerial(unitPort))
            return false;
        // Lists the pseudo-terminal among the serial ports, so the add window can offer and open
        // it.
        ComPorts::setExtraPorts({unitPort});
        return true;
    }

    TfrmMain *main() const { return app->mainWindow(); }
    QAbstractItemModel *tree() const { return main()->TreeView->model(); }
    bool select(const QString &text)
    {
        const QModelIndex i = findTreeText(tree(), text);
        if (!i.isValid())
            return false;
        main()->TreeView->expandAll();
        main()->TreeView->setCurrentIndex(i);
        // Returns true only when the view accepted the index as its current one.
        return main()->TreeView->currentIndex() == i;
    }
    std::optional<ServerStore::Equipment> stored(const QString &code) const { return sim->store().boosterByCode(code); }
    std::optional<ServerStore::Equipment> binned(const QString &user, const QString &code) const
    {
        // Returns the first entry in the user's recycle bin with that code, or nullopt when there
        // is none.
        for (const auto &e : sim->store().recycleBinOf(user))
            if (e.code == code)
                return e;
        return std::nullopt;
    }
};

} // namespace eqfix
