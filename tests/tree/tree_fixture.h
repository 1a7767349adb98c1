/*
 * Gives tree tests the shared window fixture under their older names.
 */
#pragma once
// Moved: include "../support/TreeWindow.h".
#include "../support/TreeWindow.h"

using RecordingPeer = RecordingServer;
inline bool loadCatalogue(QString *error)
{
    return loadShippedCatalogue(error);
}
