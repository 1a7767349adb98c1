/*
 * Wraps the shared reassembler: each flag-delimited frame it cuts is un-escaped, re-framed with
 * flags, then size-checked and parsed; failures only add to the rejected count.
 */
#include "FrameReassembler.h"

#include "UnitWireFrame.h"

#include "protocol/deviceframe.h"

FrameReassembler::FrameReassembler(qsizetype maxFrameBytes)
    : m_frames(maxFrameBytes)
    , m_maxFrameBytes(maxFrameBytes)
{
}

QList<QByteArray> FrameReassembler::feed(QByteArrayView bytes)
{
    QList<QByteArray> out;
    for (const QByteArray &wire : m_frames.feed(bytes)) {
        QByteArray frame;
        // The slice drops the first and last bytes, the two flags, and un-escapes only what lies
        // between them.
        const QByteArray inner = UnescapeFrame(QByteArrayView(wire).sliced(1, wire.size() - 2));
        frame.reserve(inner.size() + 2);
        frame.append(char(kFrameFlag));
        frame.append(inner);
        frame.append(char(kFrameFlag));
        // The limit applies to the un-escaped size, flags included.
        if (frame.size() > m_maxFrameBytes || !UnitWireFrame::parse(frame)) {
            ++m_rejected;
            continue;
        }
        out.append(frame);
    }
    return out;
}

void FrameReassembler::reset()
{
    m_frames.reset();
}
