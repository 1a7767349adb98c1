#include "ServerSession.h"

#include "SimServerLog.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace {
// A client that stops reading its replies is dropped before it costs the server
// unbounded memory.
constexpr qint64 kMaxUnsent = 64 * 1024 * 1024;
} // namespace

ServerSession::ServerSession(QTcpSocket *socket, const QByteArray &codePage, qsizetype maxPending, QObject *parent)
    : QObject(parent), m_socket(socket), m_cutter(codePage), m_maxPending(maxPending)
{
    m_socket->setParent(this);
    // Bytes beyond this wait in the kernel until we have cut what we hold.
    m_socket->setReadBufferSize(256 * 1024);
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerSession::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &ServerSession::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { close(); });
    QMetaObject::invokeMethod(this, &ServerSession::readAvailable, Qt::QueuedConnection);
}

void ServerSession::sendFrame(const QString &code, const QString &payload)
{
    if (m_closed)
        return;
    if (m_socket->bytesToWrite() > kMaxUnsent) {
        qCWarning(lcSimServer) << "session" << m_peer << "does not read its replies; dropped";
        close();
        return;
    }
    QString text;
    text.reserve(payload.size() + code.size() + 2);
    text += QLatin1Char('*');
    text += code;
    text += payload;
    text += QLatin1Char('*');
    m_socket->write(m_cutter.codePage().encode(text));
}

void ServerSession::sendNotice(const QString &text)
{
    QString clean = text;
    clean.replace(QLatin1Char('*'), QLatin1Char(' '));
    sendFrame(QStringLiteral("21"), clean);
}

void ServerSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
    emit closed(this);
}

void ServerSession::readAvailable()
{
    if (m_closed)
        return;
    QPointer<ServerSession> self(this);
    m_cutter.append(m_socket->readAll());
    for (;;) {
        const ServerCut cut = m_cutter.cutOne();
        if (cut.kind == ServerCut::Nothing)
            break;
        if (cut.kind != ServerCut::Frame)
            continue;
        ++m_framesReceived;
        emit frameReceived(this, cut);
        if (!self || m_closed)
            return;
    }
    // Whatever is left waits for its closing star; a client that sends endless text
    // without one is cut off, not buffered without limit.
    if (m_cutter.pendingBytes() > m_maxPending) {
        qCWarning(lcSimServer) << "session" << m_peer << "sent" << m_cutter.pendingBytes()
                               << "bytes without completing a frame; dropped";
        close();
    }
}
