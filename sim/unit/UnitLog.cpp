/*
 * Defines the logging category that the unit simulator's messages use.
 */
#include "UnitLog.h"

Q_LOGGING_CATEGORY(lcUnitSim, "orvane.sim.unit")
