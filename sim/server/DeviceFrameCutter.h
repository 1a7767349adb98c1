#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Cuts escaped device frames (0x7E ... 0x7E) out of a byte stream. Noise before a
// start flag is skipped; a "frame" shorter than the 17-byte minimum is noise too and
// its closing flag is taken as the next start flag. Pending bytes beyond the limit
// without a complete frame are dropped.
class DeviceFrameCutter
{
public:
    explicit DeviceFrameCutter(qsizetype maxPending = 64 * 1024) : m_maxPending(maxPending) {}

    void append(QByteArrayView bytes);
    // The next whole frame as wire bytes, flags included.
    std::optional<QByteArray> next();

    qsizetype pending() const { return m_buf.size() - m_pos; }
    // Bytes thrown away as noise or overflow so far.
    qint64 discarded() const { return m_discarded; }

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_maxPending;
    qint64 m_discarded = 0;
};
