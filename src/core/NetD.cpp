/*
 * Returns the one process-wide NetD, built on first use.
 */
#include "core/NetD.h"

NetD &netD()
{
    static NetD instance;
    return instance;
}
