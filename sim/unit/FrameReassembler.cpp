#include "FrameReassembler.h"

#include "UnitWireFrame.h"

#include "protocol/deviceframe.h"

FrameReassembler::FrameReassembler(qsizetype maxFrameBytes)
    : m_maxFrameBytes(maxFrameBytes)
{
}

QList<QByteArray> FrameReassembler::feed(QByteArrayView bytes)
{
    QList<QByteArray> out;
    for (char c : bytes) {
        if (quint8(c) == 0x7E) {
            if (m_open)
                closeCandidate(out);
            m_open = true;
            m_body.clear();
            m_overflow = false;
            continue;
        }
        if (!m_open || m_overflow)
            continue;
        // Escaping at most doubles a frame.
        if (m_body.size() >= 2 * m_maxFrameBytes) {
            m_overflow = true;
            m_body.clear();
            continue;
        }
        m_body.append(c);
    }
    return out;
}

void FrameReassembler::closeCandidate(QList<QByteArray> &out)
{
    if (m_body.isEmpty() && !m_overflow)
        return; // back-to-back flags: the second one opens the frame
    if (m_overflow) {
        ++m_rejected;
        return;
    }
    QByteArray frame;
    const QByteArray inner = UnescapeFrame(m_body);
    frame.reserve(inner.size() + 2);
    frame.append(char(0x7E));
    frame.append(inner);
    frame.append(char(0x7E));
    if (frame.size() > m_maxFrameBytes || !UnitWireFrame::parse(frame)) {
        ++m_rejected;
        return;
    }
    out.append(frame);
}

void FrameReassembler::reset()
{
    m_body.clear();
    m_open = false;
    m_overflow = false;
}
