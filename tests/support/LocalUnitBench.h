#pragma once

// orvane-unit-sim (model 1) on a pseudo-terminal and the main window with its panels and
// query controller, ready to log in to the unit in local mode through the login window.
#include "ClientLogin.h"
#include "QueryWindow.h"
#include "ScriptedDialogs.h"
#include "UnitSimProcess.h"

#include "app/DmNet.h"
#include "app/LoginF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"

#include <memory>

struct LocalUnitBench
{
    TdmNet dm;
    UnitSimProcess unit;
    QString pty;
    std::unique_ptr<ScriptedDialogs> boxes;
    std::unique_ptr<QueryWindow> w;
    std::unique_ptr<TfrmLogin> login;

    // The unit with this ID code and the windows, in `folder`; empty on success, else why.
    QString start(const QString &folder, const QString &id)
    {
        Waits::setScale(0.1);
        QString error;
        if (!dm.DataModuleCreate(shippedDatabasePath(), &error))
            return error;
        netD().reset();
        pty = folder + QStringLiteral("/ttyUnit");
        if (!unit.start({"--type", "1", "--id", id, "--site", "0x01020304", "--pty", pty, "--tick", "0"}))
            return QStringLiteral("orvane-unit-sim did not start: ") + unit.output();
        ComPorts::addExtraPorts({pty});
        boxes = std::make_unique<ScriptedDialogs>();
        w = std::make_unique<QueryWindow>(folder);
        login = std::make_unique<TfrmLogin>();
        return QString();
    }

    void logIn()
    {
        w->main->setLoginGate(login.get());
        logInLocallyThroughWindow(*login, pty);
    }

    void stop()
    {
        if (netD().LocalCom)
            netD().LocalCom->CloseCom();
        login.reset();
        w.reset();
        boxes.reset();
        unit.stop();
    }
};
