#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <deque>
#include <optional>

// Device frames out of a byte stream that arrives in pieces (serial chunks, TCP
// segments): the one cutter of the local link, the unit simulator and the server
// simulator, which differ only in what they do with the frames.
//
// Frames are cut on 0x7E flag bytes. Every flag closes the run before it and opens the
// next one, so noise before a frame, the flag pair between two frames and a frame that
// shares its flag with the next all cost nothing but themselves. A run is handed out as
// a frame when it is at least 17 bytes long with both flags (the smallest frame) and
// its inner bytes stay within twice the largest un-escaped frame (escaping at most
// doubles a frame); shorter runs are noise, longer ones are dropped when their closing
// flag comes. Frames are handed out as they came, still escaped, flags included:
// un-escaping, the CRC and the header are the receiver's business.
class DeviceFrameReassembler
{
public:
    static constexpr qsizetype MinFrameBytes = 17;
    static constexpr qsizetype DefaultMaxFrameBytes = 4096;

    explicit DeviceFrameReassembler(qsizetype maxFrameBytes = DefaultMaxFrameBytes);

    // Takes the next piece of the stream.
    void append(QByteArrayView bytes);
    // The oldest frame completed so far and not yet taken.
    std::optional<QByteArray> next();
    // append(), then every frame completed so far, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    // The first frame in bytes taken as a whole (nothing carried over); empty when none.
    static QByteArray firstFrame(QByteArrayView bytes);

    // Forgets a frame half received and the frames not taken.
    void reset();

    // Bytes after the last flag, waiting for the flag that closes them.
    qsizetype pending() const { return m_run.size(); }
    // Bytes that went into no frame: noise before a flag, short runs, oversize runs.
    qint64 discarded() const { return m_discarded; }
    // Runs between flags too short to be a frame (empty ones, two flags in a row, aside).
    int shortRuns() const { return m_shortRuns; }
    // Runs dropped for growing past the size limit.
    int oversizeRuns() const { return m_oversizeRuns; }

private:
    void closeRun();

    qsizetype m_maxRun; // inner bytes of an escaped frame
    QByteArray m_run;   // inner bytes after the opening flag
    bool m_open = false;
    bool m_overflow = false;
    std::deque<QByteArray> m_ready;
    qint64 m_discarded = 0;
    int m_shortRuns = 0;
    int m_oversizeRuns = 0;
};
