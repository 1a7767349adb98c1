#pragma once

#include "UnitTransport.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTimer>

class QTcpSocket;

// The unit's TCP connection to its server (the monitoring server, or the client's
// network-test listener). Reconnects while it has a target.
class UnitTcpClient : public UnitTransport
{
    Q_OBJECT
public:
    static constexpr int kReconnectMs = 2000;

    explicit UnitTcpClient(QObject *parent = nullptr);

    // Connects to host:port, dropping any other connection; an empty host disconnects
    // and stays away. The same target again changes nothing.
    void setTarget(const QString &host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Drops the connection and stays away for ms (a restarting unit).
    void pause(int ms);

    bool isUp() const override;

signals:
    void connected();
    void disconnected();

protected:
    bool writeBytes(const QByteArray &wire) override;

private:
    void connectNow();
    void scheduleReconnect(int ms);

    QTcpSocket *m_socket;
    QTimer m_retry;
    QDeadlineTimer m_paused; // no connection attempt before it expires
    QString m_host;
    quint16 m_port = 0;
};
