#pragma once

#include <QByteArray>

// A unit hosted inside the server process. It sees exactly what a unit on a link
// sees: the wire bytes of one request frame in, the wire bytes of its reply out
// (empty: no reply). A reply may hold more than one frame.
class UnitBackend
{
public:
    virtual ~UnitBackend() = default;
    virtual QByteArray handleFrame(const QByteArray &request) = 0;
};
