#pragma once
// Moved: include "../support/QueryWindow.h" and "../support/DeviceFrames.h".
#include "../support/DeviceFrames.h"
#include "../support/QueryWindow.h"

using frames::deviceFrame;
using frames::escaped;
using frames::relayPayload;
