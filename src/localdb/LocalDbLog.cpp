/*
 * Defines the logging category the local database backends write their warnings to.
 */
#include "localdb/LocalDbLog.h"

Q_LOGGING_CATEGORY(lcLocalDb, "orvane.localdb")
