/*
 * Opens the LocalData.mdb at the path and loads its parameter list into the catalogue. An open
 * failure or a CatalogueError becomes false with a message naming the path. The error pointer may
 * be null.
 */
#include "CatalogueFile.h"

#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"
#include "protocol/localdatabase.h"

bool loadCatalogueFile(const QString &path, Catalogue &catalogue, QString *error)
{
    QString why;
    const auto db = openLocalDatabase(path, &why);
    if (!db) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, why);
        return false;
    }
    try {
        catalogue.LoadLocalParameterList(*db);
    } catch (const CatalogueError &e) {
        // The message names the table, row and reason the catalogue reported.
        if (error)
            *error = QStringLiteral("%1: table %2, row %3: %4").arg(path, e.table()).arg(e.row()).arg(e.reason());
        return false;
    }
    return true;
}
