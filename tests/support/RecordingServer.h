#pragma once

// A loopback peer that stands in for the monitoring server: it records what the client
// writes on its latest connection and answers when the test tells it to.
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class RecordingServer : public QObject
{
public:
    QTcpServer server;
    QPointer<QTcpSocket> client;   // the latest connection
    QByteArray received;           // bytes of the latest connection
    int connections = 0;

    RecordingServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                client = s;
                received.clear();
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (s == client)
                        received += s->readAll();
                    else
                        s->readAll();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    void reply(const QByteArray &frame)
    {
        if (!client)
            return;
        client->write(frame);
        client->flush();
    }
    void clear() { received.clear(); }

    // The "*...*" frames received so far, without their stars.
    QStringList frames() const
    {
        static const QRegularExpression re(QStringLiteral("\\*([^*]*)\\*"));
        QStringList out;
        for (auto it = re.globalMatch(QString::fromLatin1(received)); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    // Waits until a frame with this content has arrived.
    bool waitFor(const QString &content, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return frames().contains(content); }, timeoutMs);
    }
    // Waits until a connection is up.
    bool waitForClient(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return !client.isNull(); }, timeoutMs);
    }
};
