#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

// Collects bytes that arrive piecemeal (serial port, TCP connection) into one chunk and
// hands it over after a quiet gap, so that a device frame normally arrives whole, as the
// old serial component's read-interval time-out delivered it.
class ChunkGatherer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultSilenceMs = 100;
    // The driver queue of the serial component: a chunk never grows beyond it, so a line
    // that never falls silent still gets handled.
    static constexpr qsizetype DefaultMaxChunk = 4096;

    explicit ChunkGatherer(QObject *parent = nullptr);

    void append(const QByteArray &bytes);
    // Forgets bytes not yet handed over (port closed, connection gone).
    void clear();
    bool hasPending() const { return !m_pending.isEmpty(); }
    qsizetype pendingSize() const { return m_pending.size(); }

    void setSilenceMs(int ms);
    int silenceMs() const { return m_silence.interval(); }
    void setMaxChunk(qsizetype bytes) { m_maxChunk = bytes > 0 ? bytes : DefaultMaxChunk; }

signals:
    void chunkReady(const QByteArray &chunk);

private:
    void flush();

    QTimer m_silence;
    QByteArray m_pending;
    qsizetype m_maxChunk = DefaultMaxChunk;
};
