/*
 * Cuts escaped frames out of a stream that arrives in pieces. append scans each piece for 0x7E
 * with memchr and collects the bytes after the last flag in m_run. Each flag hands the run to
 * closeRun, which queues it as a frame or counts it as short or oversize. next and feed drain the
 * queue in arrival order. Bytes before the very first flag are counted as discarded, because
 * m_open stays false until a flag arrives.
 */
#include "protocol/framereassembler.h"

#include <cstring>

namespace {
constexpr char kFlag = '\x7E';
}

DeviceFrameReassembler::DeviceFrameReassembler(qsizetype maxFrameBytes)
    : m_maxRun(2 * qMax<qsizetype>(maxFrameBytes, MinFrameBytes))
{
}

void DeviceFrameReassembler::append(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const auto *flag = static_cast<const char *>(std::memchr(p, kFlag, size_t(left)));
        const qsizetype span = flag ? flag - p : left;
        if (!m_open) {
            m_discarded += span; // noise before the first flag
        } else if (!m_overflow) {
            // Once over the limit, the run is freed at once and the bytes up to the next flag are
            // only counted, so memory stays bounded.
            if (m_run.size() + span > m_maxRun) {
                m_overflow = true;
                m_discarded += m_run.size() + span;
                m_run.clear();
            } else {
                m_run.append(p, span);
            }
        } else {
            m_discarded += span;
        }
        if (!flag)
            return;
        // A flag closes the run before it and also opens the next one, so a single flag can end
        // one frame and begin the following one.
        if (m_open)
            closeRun();
        m_open = true;
        p = flag + 1;
        // The extra 1 steps over the flag itself.
        left -= span + 1;
    }
}

void DeviceFrameReassembler::closeRun()
{
    if (m_overflow) {
        ++m_oversizeRuns;
    } else if (m_run.isEmpty()) {
        // Two flags in a row: the end of one frame and the start of the next.
    } else if (m_run.size() + 2 < MinFrameBytes) {
        ++m_shortRuns;
        m_discarded += m_run.size();
    } else {
        QByteArray frame;
        frame.reserve(m_run.size() + 2);
        frame.append(kFlag);
        frame.append(m_run);
        frame.append(kFlag);
        m_ready.push_back(std::move(frame));
    }
    m_run.clear();
    m_overflow = false;
}

std::optional<QByteArray> DeviceFrameReassembler::next()
{
    if (m_ready.empty())
        return std::nullopt;
    QByteArray frame = std::move(m_ready.front());
    m_ready.pop_front();
    return frame;
}

QList<QByteArray> DeviceFrameReassembler::feed(QByteArrayView bytes)
{
    append(bytes);
    QList<QByteArray> out;
    out.reserve(qsizetype(m_ready.size()));
    while (auto frame = next())
        out.append(std::move(*frame));
    return out;
}

QByteArray DeviceFrameReassembler::firstFrame(QByteArrayView bytes)
{
    // The limit is at least the input's size, so a frame that fills the whole input is never
    // dropped as oversize.
    DeviceFrameReassembler r(qMax<qsizetype>(bytes.size(), DefaultMaxFrameBytes));
    r.append(bytes);
    return r.next().value_or(QByteArray());
}

void DeviceFrameReassembler::reset()
{
    // The counters are kept, so discarded() and the run counts span resets.
    m_run.clear();
    m_open = false;
    m_overflow = false;
    m_ready.clear();
}
