/*
 * Holds the shared send queue and receive side of a link. send queues a frame and flushes at once
 * unless the pace timer is waiting out the gap. Received bytes become frames through the
 * reassembler, and each frame is announced with frameReceived.
 */
#include "UnitTransport.h"

#include <QPointer>

UnitTransport::UnitTransport(int minGapMs, QObject *parent)
    : QObject(parent)
    , m_minGapMs(minGapMs)
{
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, &UnitTransport::flush);
}

void UnitTransport::send(const QByteArray &wire)
{
    if (wire.isEmpty())
        return;
    m_queue.append(wire);
    if (!m_pace.isActive())
        flush();
}

void UnitTransport::dropQueued()
{
    m_queue.clear();
    m_pace.stop();
}

void UnitTransport::flush()
{
    while (!m_queue.isEmpty()) {
        if (m_minGapMs > 0 && m_lastWrite.isValid()) {
            // For example, with a 150 ms gap and 40 ms since the last write, the pace timer waits
            // the remaining 110 ms.
            const qint64 wait = m_minGapMs - m_lastWrite.elapsed();
            if (wait > 0) {
                m_pace.start(int(wait));
                return;
            }
        }
        const QByteArray wire = m_queue.takeFirst();
        if (!writeBytes(wire))
            continue; // link down: the frame is lost, as on the unit
        ++m_framesWritten;
        m_lastWrite.start();
    }
}

qint64 UnitTransport::msSinceLastFrame() const
{
    return m_lastFrame.isValid() ? m_lastFrame.elapsed() : -1;
}

void UnitTransport::receiveBytes(QByteArrayView bytes)
{
    m_bytesReceived += bytes.size();
    // A frameReceived handler may delete this link, so the loop stops as soon as the guard is
    // cleared.
    QPointer<UnitTransport> self(this);
    for (const QByteArray &frame : m_reassembler.feed(bytes)) {
        m_lastFrame.start();
        m_lastAgreementType = quint8(frame.at(1));
        emit frameReceived(frame);
        if (!self)
            return;
    }
}
