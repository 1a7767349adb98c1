#pragma once

#include "FrameReassembler.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// The unit's end of one link (serial or TCP): bytes in are gathered into frames, frames
// out are written one at a time with at least minGapMs between them. The gap matters
// on a serial line: the client takes at most one frame out of what arrives within
// 100 ms, so two frames written back to back would lose the second.
class UnitTransport : public QObject
{
    Q_OBJECT
public:
    explicit UnitTransport(int minGapMs, QObject *parent = nullptr);

    // Queues one frame (escaped wire bytes).
    void send(const QByteArray &wire);
    // Drops frames not yet written.
    void dropQueued();

    virtual bool isUp() const = 0;
    // Whether the unit may send a report (a frame nobody asked for) now.
    virtual bool acceptsReports() const { return isUp(); }

    // Time since the last valid frame arrived, or -1 when none has.
    qint64 msSinceLastFrame() const;
    // AP protocol type of the last valid frame.
    quint8 lastAgreementType() const { return m_lastAgreementType; }
    int framesWritten() const { return m_framesWritten; }
    qint64 bytesReceived() const { return m_bytesReceived; }

signals:
    // One un-escaped, CRC-checked frame.
    void frameReceived(const QByteArray &frame);

protected:
    void receiveBytes(QByteArrayView bytes);
    void resetReceiver() { m_reassembler.reset(); }
    // Writes one frame's bytes; false when the link is down.
    virtual bool writeBytes(const QByteArray &wire) = 0;

private:
    void flush();

    FrameReassembler m_reassembler;
    QList<QByteArray> m_queue;
    QElapsedTimer m_lastWrite;
    QElapsedTimer m_lastFrame;
    QTimer m_pace;
    int m_minGapMs;
    quint8 m_lastAgreementType = 0;
    int m_framesWritten = 0;
    qint64 m_bytesReceived = 0;
};
