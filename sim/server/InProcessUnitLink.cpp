/*
 * Wraps a UnitBackend as a UnitLink. send queues the request, and the backend's reply bytes are
 * cut into frames and emitted as frameReceived. close only marks the link and signals closed.
 */
#include "InProcessUnitLink.h"

#include "UnitBackend.h"

#include <QMetaObject>
#include <QPointer>

InProcessUnitLink::InProcessUnitLink(std::unique_ptr<UnitBackend> backend, const QString &address,
                                     quint16 port, QObject *parent)
    : UnitLink(parent), m_backend(std::move(backend)), m_address(address), m_port(port)
{
}

InProcessUnitLink::~InProcessUnitLink() = default;

void InProcessUnitLink::send(const QByteArray &wire)
{
    if (m_closed)
        return;
    // The QPointer lets the queued call see whether the link was deleted before the event loop ran
    // it.
    QPointer<InProcessUnitLink> self(this);
    QMetaObject::invokeMethod(this, [self, wire] {
        if (!self || self->m_closed)
            return;
        self->m_cutter.append(self->m_backend->handleFrame(wire));
        while (auto frame = self->m_cutter.next()) {
            emit self->frameReceived(*frame);
            // A slot may close or delete the link, so this is checked again after each emit.
            if (!self || self->m_closed)
                return;
        }
    }, Qt::QueuedConnection);
}

void InProcessUnitLink::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}
