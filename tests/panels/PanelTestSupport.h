#pragma once
// Moved: include "../support/PanelWindow.h" and "../support/DeviceFrames.h".
#include "../support/DeviceFrames.h"
#include "../support/PanelWindow.h"

using frames::objectCodes;
