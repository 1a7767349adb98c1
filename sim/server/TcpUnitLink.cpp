/*
 * Wraps one accepted TCP socket as a UnitLink. Incoming bytes pass through a frame reassembler and
 * come out as frameReceived signals, while outgoing wire bytes are written straight to the socket.
 * close() runs only once and is reached from a disconnect, a socket error, or a peer whose unsent
 * data passes the limit.
 */
#include "TcpUnitLink.h"

#include "SimServerLog.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace {
// A unit that does not read what it is sent is gone as far as the server cares.
constexpr qint64 kMaxUnsent = 4 * 1024 * 1024;

QString plainAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}
} // namespace

TcpUnitLink::TcpUnitLink(QTcpSocket *socket, QObject *parent)
    : UnitLink(parent), m_socket(socket)
{
    // The link now owns the socket, so the socket is destroyed along with the link.
    m_socket->setParent(this);
    m_address = plainAddress(m_socket->peerAddress());
    m_port = m_socket->peerPort();
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpUnitLink::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpUnitLink::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { close(); });
    // Queued, so that bytes the socket already holds are cut into frames only after the caller has
    // had the chance to connect to frameReceived.
    QMetaObject::invokeMethod(this, &TcpUnitLink::readAvailable, Qt::QueuedConnection);
}

void TcpUnitLink::send(const QByteArray &wire)
{
    if (m_closed)
        return;
    if (m_socket->bytesToWrite() > kMaxUnsent) {
        qCWarning(lcSimServer) << "unit" << equipmentCode() << "does not read; closing its link";
        close();
        return;
    }
    m_socket->write(wire);
}

void TcpUnitLink::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Disconnects before abort(), so the socket's disconnected or error signals cannot call
    // close() again.
    m_socket->disconnect(this);
    m_socket->abort();
    emit closed();
}

void TcpUnitLink::readAvailable()
{
    if (m_closed)
        return;
    // A frameReceived handler may close or even delete this link; the QPointer and m_closed stop
    // the loop before it touches freed or closed state.
    QPointer<TcpUnitLink> self(this);
    m_cutter.append(m_socket->readAll());
    while (auto frame = m_cutter.next()) {
        emit frameReceived(*frame);
        if (!self || m_closed)
            return;
    }
}
