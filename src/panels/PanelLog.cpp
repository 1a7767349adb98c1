/*
 * Defines the "orvane.panels" logging category behind the panels' log calls.
 */
#include "panels/PanelLog.h"

Q_LOGGING_CATEGORY(lcPanels, "orvane.panels")
