/*
 * Defines the logging category the serial link and its helpers write to.
 */
#include "locallink/LocalLinkLog.h"

Q_LOGGING_CATEGORY(lcLocalLink, "orvane.locallink")
