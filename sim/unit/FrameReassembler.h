#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Gathers device frames from a byte stream that arrives in arbitrary pieces (serial
// chunks, TCP segments). Frames are cut on 0x7E flags and un-escaped; what is too
// short, fails its CRC or grows past the size limit is dropped. A flag that closes a
// rejected candidate may open the next frame, so noise between frames costs nothing
// but the noise.
class FrameReassembler
{
public:
    explicit FrameReassembler(qsizetype maxFrameBytes = 4096);

    // Un-escaped, CRC-checked frames (flags included) completed by this piece, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    // Forgets a half-received frame.
    void reset();

    // Candidates between flags that were not frames (noise, bad CRC, oversize).
    int rejected() const { return m_rejected; }

private:
    void closeCandidate(QList<QByteArray> &out);

    qsizetype m_maxFrameBytes;
    QByteArray m_body; // escaped bytes after the opening flag
    bool m_open = false;
    bool m_overflow = false;
    int m_rejected = 0;
};
