/*
 * Gathers incoming bytes into one chunk. It emits the chunk after the silence interval passes with
 * no new bytes, or at once when the chunk reaches the maximum size.
 */
#include "locallink/ChunkGatherer.h"

ChunkGatherer::ChunkGatherer(QObject *parent)
    : QObject(parent)
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(DefaultSilenceMs);
    connect(&m_silence, &QTimer::timeout, this, &ChunkGatherer::flush);
}

void ChunkGatherer::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending.append(bytes);
    // A chunk may exceed the maximum by part of one append. The timer is stopped so no second
    // flush follows.
    if (m_pending.size() >= m_maxChunk) {
        m_silence.stop();
        flush();
        return;
    }
    m_silence.start();
}

void ChunkGatherer::clear()
{
    m_silence.stop();
    m_pending.clear();
}

void ChunkGatherer::setSilenceMs(int ms)
{
    m_silence.setInterval(qMax(0, ms));
}

void ChunkGatherer::flush()
{
    if (m_pending.isEmpty())
        return;
    // Take the bytes first: the receiver may run an event loop and gather more.
    QByteArray chunk;
    chunk.swap(m_pending);
    emit chunkReady(chunk);
}
