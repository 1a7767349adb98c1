#pragma once

#include "protocol/framereassembler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What the unit does with the frames of its byte stream (serial chunks, TCP segments):
// the stream is cut by the shared DeviceFrameReassembler; each frame is un-escaped and
// kept only when it fits the size limit and its CRC matches.
class FrameReassembler
{
public:
    explicit FrameReassembler(qsizetype maxFrameBytes = 4096);

    // Un-escaped, CRC-checked frames (flags included) completed by this piece, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    // Forgets a half-received frame.
    void reset();

    // Candidates between flags that were not frames (noise, bad CRC, oversize).
    int rejected() const { return m_rejected + m_frames.shortRuns() + m_frames.oversizeRuns(); }

private:
    DeviceFrameReassembler m_frames;
    qsizetype m_maxFrameBytes;
    int m_rejected = 0;
};
