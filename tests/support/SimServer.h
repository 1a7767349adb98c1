#pragma once

// The server simulator in this process on a free loopback port, and a client logged in
// to it through the real login window over a real socket.
#include "ServerSim.h"
#include "UnitBackend.h"
#include "UnitHub.h"

#include "app/LoginF.h"
#include "core/NetD.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

struct SimServerSetup
{
    bool seedDemo = true;          // the demo accounts, folders and boosters
    bool withCatalogue = true;     // the shipped catalogue (units answer by it)
    bool hostUnits = true;         // the stored boosters' units on line before clients come
    int pollIntervalMs = 0;        // 0: units polled only when they come on line
    int lineStateIntervalMs = 0;   // 0: line states only on changes and on request
    // Makes the in-process unit of a hosted booster (empty: the server's choice).
    std::function<std::unique_ptr<UnitBackend>(const QString &code, const QString &type, const Catalogue *catalogue)>
        unitFactory;
};

class SimServer
{
public:
    // The server's store lives in `folder` (a temporary folder of the test).
    bool start(const QString &folder, const SimServerSetup &setup = {}, const QString &dbName = QStringLiteral("server.db"))
    {
        ServerSimOptions options;
        options.databasePath = folder + u'/' + dbName;
        if (setup.withCatalogue)
            options.cataloguePath = QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb");
        options.pollIntervalMs = setup.pollIntervalMs;
        options.lineStateIntervalMs = setup.lineStateIntervalMs;
        options.unitFactory = setup.unitFactory;
        m_sim = std::make_unique<ServerSim>(options);
        if (!m_sim->open()) {
            m_error = m_sim->errorString();
            return false;
        }
        if (setup.seedDemo && !m_sim->seedDemo()) {
            m_error = QStringLiteral("demo data not stored");
            return false;
        }
        const int hosted = setup.hostUnits ? m_sim->hostStoredUnits() : 0;
        if (!m_sim->start(0, QHostAddress::LocalHost)) {
            m_error = m_sim->errorString();
            return false;
        }
        if (!QTest::qWaitFor([&] { return m_sim->units().onlineCodes().size() >= hosted; }, 8000)) {
            m_error = QStringLiteral("hosted units did not come on line");
            return false;
        }
        return true;
    }
    void stop() { m_sim.reset(); }

    ServerSim *operator->() const { return m_sim.get(); }
    ServerSim &sim() const { return *m_sim; }
    quint16 port() const { return m_sim->port(); }
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<ServerSim> m_sim;
    QString m_error;
};

// Logs in through the login window as a user would (remote mode, the server's address
// typed in, "Login" clicked), and waits until the login is recorded.
inline bool logInThroughWindow(TfrmLogin &login, quint16 port, const QString &user, const QString &password,
                               int timeoutMs = 10000)
{
    login.rdoRemote->click();
    login.edtServerIp->setText(QStringLiteral("127.0.0.1"));
    netD().ServerPort = port;
    login.edtUserName->setText(user);
    login.edtPassword->setText(password);
    login.btnLoginClick();
    return QTest::qWaitFor([&] { return netD().OperateUserName == user && netD().RemoteMode; }, timeoutMs);
}
