/*
 * Sets up history window tests. It resets the process-wide state, loads the catalogue from the
 * local database, signs in alice, and adds equipment rows for two users. It then connects the
 * server link to a local listener so the test can act as the server through peer. setUp must
 * return true before nextFrame or reply are used, because peer is null until then.
 */
#pragma once

#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "serverlink/ServerLink.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The program's catalogue and a logged-in user in the process-wide state, and a server
// link connected to a local listener that plays the monitoring server.
struct HistoryWindowFixture
{
    QTcpServer server;
    ServerLink link;
    QTcpSocket *peer = nullptr;
    QByteArray received;

    bool setUp()
    {
        netD().reset();
        QString why;
        auto db = openLocalDatabase(ORVANE_BIN_DIR "/LocalData.mdb", &why);
        if (!db)
            return false;
        netD().catalogue.LoadLocalParameterList(*db);
        netD().OperateUserName = "alice";
        const auto row = [](const QString &user, const QString &folder, const QString &code, const QString &name) {
            TUserEquipmentField f;
            f.UserName = user;
            f.FolderClassify = folder;
            f.EquipmentCode = code;
            f.EquipmentName = name;
            f.EquipmentType = "01";
            return f;
        };
        netD().lstUserEquipmentTable = {row("alice", "", "ORV1", "Dock Booster"), row("bob", "", "ORV2", "Shop 12"),
                                        row("alice", "Office", "ORV3", "Front Desk")};
        // Port 0 lets the system pick a free port, which is read back through serverPort.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        link.connectToServer("127.0.0.1", server.serverPort());
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections() && link.isConnected(); }, 5000))
            return false;
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll(); });
        link.setCutterEnabled(true);
        return true;
    }

    // The next frame the client sent ("" after 5 s without one).
    QString nextFrame()
    {
        // A frame is delimited by '*' at both ends, so two stars must arrive before one can be
        // cut.
        QTest::qWaitFor([this] { return received.count('*') >= 2; }, 5000);
        const qsizetype end = received.indexOf('*', 1);
        if (!received.startsWith('*') || end < 0)
            return {};
        const QString frame = QString::fromLatin1(received.left(end + 1));
        // Only the returned frame is removed, and later bytes stay for the next call.
        received.remove(0, end + 1);
        return frame;
    }

    void reply(const QString &frame) { peer->write(frame.toUtf8()); }
};
