#pragma once
// Moved: include "../support/ScriptedDialogs.h".
#include "../support/ScriptedDialogs.h"
