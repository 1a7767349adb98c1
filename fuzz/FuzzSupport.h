// What the fuzz targets share: the shipped catalogue, loaded once, and ways to turn the
// fuzzer's bytes into the texts the parsers meet (Latin-1 off a socket, UTF-8 off a file).
#pragma once

#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"
#include "protocol/localdatabase.h"

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// Parsers log what they refuse; at fuzzing speed that log would be most of the work.
inline const bool quietLogs = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return true;
}();

// The catalogue of the default LocalData.mdb the build makes: every parser meets the
// names, types and units the client really has.
inline const Catalogue &shippedCatalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue c;
        QString error;
        const auto db = openLocalDatabase(QStringLiteral(ORVANE_LOCALDATA), &error);
        if (!db) {
            std::fprintf(stderr, "cannot open %s: %s\n", ORVANE_LOCALDATA, qPrintable(error));
            std::abort();
        }
        c.LoadLocalParameterList(*db);
        return c;
    }();
    return catalogue;
}

inline QByteArrayView bytesOf(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Aborts with a message: the fuzzer keeps the input that got here.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
