#pragma once

#include "protocol/framereassembler.h"
#include "UnitLink.h"

class QTcpSocket;

// A unit that connected to the server by TCP and speaks device frames.
class TcpUnitLink : public UnitLink
{
    Q_OBJECT
public:
    // Takes the socket over (with whatever it has buffered).
    explicit TcpUnitLink(QTcpSocket *socket, QObject *parent = nullptr);

    void send(const QByteArray &wire) override;
    void close() override;
    QString peerAddress() const override { return m_address; }
    quint16 peerPort() const override { return m_port; }

private:
    void readAvailable();

    QTcpSocket *m_socket;
    DeviceFrameReassembler m_cutter;
    QString m_address;
    quint16 m_port = 0;
    bool m_closed = false;
};
