#pragma once

#include "protocol/localdatabase.h"

#include <memory>

// Opens the local database at path with the backend its first bytes call for: SQLite
// ("SQLite format 3") or Microsoft Access (Jet 3, Jet 4, ACE). A missing, unreadable
// or unrecognised file gives nullptr and, in error, a message naming the file (full
// path) and what is wrong with it.
std::unique_ptr<LocalDatabase> openLocalDatabase(const QString &path, QString *error);
