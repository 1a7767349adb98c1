#pragma once
// Moved: include "../support/PtyPair.h".
#include "../support/PtyPair.h"
