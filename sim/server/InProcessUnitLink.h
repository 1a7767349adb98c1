#pragma once

#include "protocol/framereassembler.h"
#include "UnitLink.h"

#include <memory>

class UnitBackend;

// A link to a unit living in this process. Replies are delivered from the event
// loop, never from inside send(), so both ends see the same order of events as on a
// socket.
class InProcessUnitLink : public UnitLink
{
    Q_OBJECT
public:
    InProcessUnitLink(std::unique_ptr<UnitBackend> backend, const QString &address, quint16 port,
                      QObject *parent = nullptr);
    ~InProcessUnitLink() override;

    void send(const QByteArray &wire) override;
    void close() override;
    QString peerAddress() const override { return m_address; }
    quint16 peerPort() const override { return m_port; }

    UnitBackend *backend() const { return m_backend.get(); }

private:
    std::unique_ptr<UnitBackend> m_backend;
    DeviceFrameReassembler m_cutter;
    QString m_address;
    quint16 m_port;
    bool m_closed = false;
};
