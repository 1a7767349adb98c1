/*
 * Defines the logging category under which all of the simulated server's messages are written.
 */
#include "SimServerLog.h"

Q_LOGGING_CATEGORY(lcSimServer, "orvane.sim.server")
