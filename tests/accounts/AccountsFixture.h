#pragma once

#include "../support/RecordingServer.h"
#include "../support/ScriptedDialogs.h"
#include "app/AccountWiring.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "platform/Waits.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The main and login windows against a RecordingServer, with scripted boxes.
class AccountsFixture
{
public:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDialogs> boxes;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmLogin> login;

    void setUp()
    {
        Waits::setScale(0.01);
        netD().reset();
        QFile::remove(dir.filePath("ClientConfig.ini"));
        boxes = std::make_unique<ScriptedDialogs>();
        server = std::make_unique<RecordingServer>();
        main = std::make_unique<TfrmMain>(dir.path());
        login = std::make_unique<TfrmLogin>();
        main->setLoginGate(login.get());
        login->edtServerIp->setText(QStringLiteral("127.0.0.1"));
        netD().ServerPort = server->port();
        // Tests cut frames themselves, one per cutOnce().
        link()->setCutterEnabled(false);
    }
    void tearDown()
    {
        login.reset();
        main.reset();
        server.reset();
        boxes.reset();
    }

    ServerLink *link() const { return main->serverLink(); }
    // What the program hands the account windows.
    AccountHost host() { return accountHostOf(main.get(), [this] { return login.get(); }); }

    bool connectLink()
    {
        return main->connection()->ConnectToSocketServer(QStringLiteral("127.0.0.1"), server->port());
    }

    // What the client sent since the last take(), once `expected` bytes arrived.
    bool waitReceived(const QByteArray &expected)
    {
        (void)QTest::qWaitFor([&] { return server->received.size() >= expected.size(); }, 5000);
        const bool ok = server->received == expected;
        if (!ok)
            qWarning() << "received" << server->received << "expected" << expected;
        server->received.clear();
        return ok;
    }

    // Nothing went out: a probe sent now is the first thing the server reads.
    bool nothingSent()
    {
        link()->send(QStringLiteral("*41probe*"));
        return waitReceived("*41probe*");
    }

    // The server answers with a frame; the client cuts and handles it.
    bool deliver(const QByteArray &frame)
    {
        server->reply(frame);
        return QTest::qWaitFor([this] { return link()->cutOnce() == ServerCut::Frame; }, 5000);
    }
};
