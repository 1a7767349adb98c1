#pragma once

#include "protocol/servercutter.h"

#include <QObject>
#include <QString>

class QTcpSocket;

// One client connection: its receive buffer and frame cutter, and who is logged in
// on it. Frames are handed on as they are cut; replies are written as ANSI text in
// the server's code page.
class ServerSession : public QObject
{
    Q_OBJECT
public:
    // Takes the socket over, with whatever it has buffered.
    ServerSession(QTcpSocket *socket, const QByteArray &codePage, qsizetype maxPending, QObject *parent = nullptr);

    void sendFrame(const QString &code, const QString &payload);
    // A text the client logs in its message pane (command 21).
    void sendNotice(const QString &text);
    void close();

    bool isLoggedIn() const { return !m_user.isEmpty(); }
    QString user() const { return m_user; }
    bool isSuper() const { return m_super; }
    void setUser(const QString &user, bool super)
    {
        m_user = user;
        m_super = super;
    }
    // The session may act for this user: its own account, or anyone for the super user.
    bool mayActFor(const QString &user) const { return isLoggedIn() && (m_super || user == m_user); }

    QString peer() const { return m_peer; }
    quint64 framesReceived() const { return m_framesReceived; }

signals:
    void frameReceived(ServerSession *session, const ServerCut &cut);
    void closed(ServerSession *session);

private:
    void readAvailable();

    QTcpSocket *m_socket;
    ServerCutter m_cutter;
    qsizetype m_maxPending;
    QString m_user;
    bool m_super = false;
    bool m_closed = false;
    QString m_peer;
    quint64 m_framesReceived = 0;
};
