#pragma once

#include <QString>

class Catalogue;

// Loads the parameter catalogue from a LocalData.mdb (SQLite or Access) the way the
// client does. False with a message naming the file and the problem.
bool loadCatalogueFile(const QString &path, Catalogue &catalogue, QString *error);
