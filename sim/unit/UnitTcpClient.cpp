/*
 * Keeps the unit's TCP connection to its server. setTarget aims it, and each failed attempt or
 * dropped connection schedules another try after kReconnectMs, unless a reboot pause holds it off
 * longer. The pause deadline is read by scheduleReconnect and cleared by setTarget. Writes succeed
 * only while connected.
 */
#include "UnitTcpClient.h"

#include "UnitLog.h"

#include <QTcpSocket>

UnitTcpClient::UnitTcpClient(QObject *parent)
    : UnitTransport(0, parent)
    , m_socket(new QTcpSocket(this))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &UnitTcpClient::connectNow);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { receiveBytes(m_socket->readAll()); });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        qCInfo(lcUnitSim) << "connected to" << m_host << m_port;
        // A new connection starts with no partial frame left over from the previous one.
        resetReceiver();
        emit connected();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        emit disconnected();
        scheduleReconnect(kReconnectMs);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A refused or failed attempt never reaches "disconnected".
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            scheduleReconnect(kReconnectMs);
    });
}

void UnitTcpClient::setTarget(const QString &host, quint16 port)
{
    // The same target is skipped only while a connection is live or being attempted; an idle
    // socket aimed at the same target is reconnected.
    if (host == m_host && port == m_port && (!host.isEmpty() && m_socket->state() != QAbstractSocket::UnconnectedState))
        return;
    m_host = host;
    m_port = port;
    m_retry.stop();
    // A new target ends any reboot pause at once.
    m_paused = QDeadlineTimer();
    dropQueued();
    m_socket->abort();
    if (!m_host.isEmpty() && m_port != 0)
        connectNow();
}

void UnitTcpClient::pause(int ms)
{
    m_retry.stop();
    m_paused.setRemainingTime(ms);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost(); // writes what is queued, then closes
    else
        m_socket->abort();
    scheduleReconnect(ms);
}

void UnitTcpClient::scheduleReconnect(int ms)
{
    if (!m_host.isEmpty() && m_port != 0)
        m_retry.start(m_paused.hasExpired() ? ms : int(m_paused.remainingTime()));
}

void UnitTcpClient::connectNow()
{
    if (m_host.isEmpty() || m_port == 0 || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_socket->connectToHost(m_host, m_port);
}

bool UnitTcpClient::isUp() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool UnitTcpClient::writeBytes(const QByteArray &wire)
{
    if (!isUp())
        return false;
    return m_socket->write(wire) == wire.size();
}
