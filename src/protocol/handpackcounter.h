#pragma once

#include <QtGlobal>

// Serial numbers of the frames the client composes: 0x0001 .. 0x5FFF, then 0x0001 again.
// One counter is shared by every frame of the run, whatever the booster.
class HandPackCounter
{
public:
    static constexpr qint32 kLast = 0x5FFF;

    // Advances and returns the serial number for the next frame.
    qint32 next();
    // The serial number handed out last (0 before the first frame).
    qint32 value() const { return m_value; }
    void setValue(qint32 value) { m_value = value; }

private:
    qint32 m_value = 0;
};
