#pragma once

#include <QLoggingCategory>

// Serial link, test listener and ping to one unit.
Q_DECLARE_LOGGING_CATEGORY(lcLocalLink)
