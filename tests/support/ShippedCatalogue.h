#pragma once

// The default LocalData.mdb the build makes next to the binaries, and its catalogue.
#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/localdatabase.h"

#include <QString>

#include <exception>

inline QString shippedDatabasePath()
{
    return QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb");
}

// Loads the shipped catalogue into `catalogue` (netD()'s by default); false with the
// reason in *why.
inline bool loadShippedCatalogue(QString *why, Catalogue *catalogue = nullptr)
{
    auto db = openLocalDatabase(shippedDatabasePath(), why);
    if (!db)
        return false;
    try {
        (catalogue ? *catalogue : netD().catalogue).LoadLocalParameterList(*db);
    } catch (const std::exception &e) {
        *why = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}
