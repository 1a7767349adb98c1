#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ServerLink;

// Opening the server connection and noticing when it stands: the socket tag
// (0 while a connection is being opened, 1 once one has stood) and the automatic
// re-login on a re-connection.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectPolls = 31;
    static constexpr int ConnectPollMs = 180;

    explicit ServerConnection(ServerLink *link, QObject *parent = nullptr);

    // Closes the socket, connects to address (IPv4 literal or host name) and waits
    // up to 31 x 180 ms with events running. True when the connection stands.
    bool ConnectToSocketServer(const QString &address, quint16 port);

    // 0 or 1, see above.
    int socketTag() const { return m_tag; }

    // Closes and connects again to the last address, without waiting and without
    // touching the tag: a re-connection, whose connect event sends the re-login.
    void reopen();
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

signals:
    // ConnectToSocketServer begins: whatever kept the old connection lets go.
    void opening();
    // The first connect since ConnectToSocketServer (the tag became 1).
    void established();

public:
    ServerLink *link() const { return m_link; }
    void setLogCallback(std::function<void(const QString &, quint32)> log) { m_log = std::move(log); }

private:
    void ClientSocketConnect();

    ServerLink *m_link;
    int m_tag = 0;
    QString m_address;
    quint16 m_port = 0;
    std::function<void(const QString &, quint32)> m_log;
};
