#include "handpackcounter.h"

qint32 HandPackCounter::next()
{
    // Also pulls a value set out of range (negative or past the top) back into the cycle.
    if (m_value >= kLast || m_value < 0)
        m_value = 0;
    return ++m_value;
}
