/*
 * Keeps unread bytes in one buffer with a read position m_pos. append compacts the buffer and caps
 * what is pending, and next scans from m_pos for flag-to-flag frames. Every byte skipped either
 * way is added to m_discarded.
 */
#include "DeviceFrameCutter.h"

#include "protocol/deviceframe.h"

#include <cstring>

void DeviceFrameCutter::append(QByteArrayView bytes)
{
    // Compacting only once the consumed prefix is at least half the buffer spreads the cost of
    // remove() over many frames.
    if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    m_buf.append(bytes.data(), bytes.size());
    if (pending() > m_maxPending) {
        // Keep only what follows the last start flag: a frame may still be arriving.
        const qsizetype last = m_buf.lastIndexOf(char(kFrameFlag));
        // Nothing is kept if the last flag is already consumed or leaves more than the limit after
        // it. For example, 70 KiB pending with the last flag 1 KiB from the end keeps that 1 KiB.
        const qsizetype keepFrom = (last >= m_pos && m_buf.size() - last <= m_maxPending) ? last : m_buf.size();
        m_discarded += keepFrom - m_pos;
        m_pos = keepFrom;
    }
}

std::optional<QByteArray> DeviceFrameCutter::next()
{
    for (;;) {
        const qsizetype start = m_buf.indexOf(char(kFrameFlag), m_pos);
        if (start < 0) {
            m_discarded += m_buf.size() - m_pos;
            m_buf.clear();
            m_pos = 0;
            return std::nullopt;
        }
        m_discarded += start - m_pos;
        m_pos = start;
        const qsizetype end = m_buf.indexOf(char(kFrameFlag), start + 1);
        if (end < 0)
            return std::nullopt;
        if (end - start + 1 < kFrameOverhead) {
            m_discarded += end - start;
            // m_pos stops on the closing flag rather than after it, so that flag is retried as a
            // start.
            m_pos = end;
            continue;
        }
        QByteArray frame = m_buf.mid(start, end - start + 1);
        m_pos = end + 1;
        return frame;
    }
}
