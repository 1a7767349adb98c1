#pragma once

#include <QByteArrayView>
#include <QString>

// Takes the one device frame a received chunk is handled for. Nothing is carried over
// between chunks: a frame split over two chunks is lost, a second frame in the same
// chunk is ignored. Used by the local link and by the add-equipment window.
class ChunkFrameCutter
{
public:
    // Shortest frame worth handling: 17 bytes (more than 33 hex digits).
    static constexpr qsizetype MinFrameBytes = 17;

    // The first run from a 0x7E flag byte to the next one that is at least MinFrameBytes
    // long, flags included, as upper-case hex text exactly as received (still escaped);
    // "" when there is none. A shorter run (noise, or an end flag right before a start
    // flag) is skipped and its closing flag taken as the next opening one.
    static QString cutOneFrame(QByteArrayView chunk);
};
