/*
 * Returns the one NetD, a function-local static made on first call.
 */
#include "app/NetD.h"

NetD &netD()
{
    static NetD instance;
    return instance;
}
