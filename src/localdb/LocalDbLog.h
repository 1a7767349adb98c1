#pragma once

#include <QLoggingCategory>

// Messages of the local database backends.
Q_DECLARE_LOGGING_CATEGORY(lcLocalDb)
