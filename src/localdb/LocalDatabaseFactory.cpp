/*
 * Picks the database class for a file from its first 32 bytes: a SQLite header at offset 0, or a
 * Jet or ACE header at offset 4. A missing, folder, unreadable, empty or unrecognised file gets a
 * message naming its absolute path. When a recognised opener fails, that opener's own message is
 * passed on unchanged.
 */
#include "localdb/LocalDatabaseFactory.h"

#include "localdb/AccessDatabase.h"
#include "localdb/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray SqliteMagic("SQLite format 3\0", 16);
// At offset 4 of the first page of every Access file.
const QByteArray JetMagic("Standard Jet DB\0", 16);
const QByteArray AceMagic("Standard ACE DB\0", 16);

} // namespace

std::unique_ptr<LocalDatabase> openLocalDatabase(const QString &path, QString *error)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    auto fail = [&](const QString &why) -> std::unique_ptr<LocalDatabase> {
        if (error)
            *error = QStringLiteral("The local database \"%1\" %2").arg(full, why);
        return nullptr;
    };

    const QFileInfo info(full);
    if (!info.exists())
        return fail(QStringLiteral("does not exist"));
    if (info.isDir())
        return fail(QStringLiteral("is a folder, not a file"));
    QFile file(full);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    // A file shorter than 20 bytes gives a short slice at offset 4 that matches neither Access
    // header, so it is reported as unrecognised.
    const QByteArray head = file.read(32);
    file.close();
    if (head.isEmpty())
        return fail(QStringLiteral("is empty"));

    QString why;
    if (head.startsWith(SqliteMagic)) {
        if (auto db = SqliteDatabase::open(full, &why))
            return db;
    } else if (head.mid(4, 16) == JetMagic || head.mid(4, 16) == AceMagic) {
        if (auto db = AccessDatabase::open(full, &why))
            return db;
    } else {
        return fail(QStringLiteral("is neither a SQLite nor a Microsoft Access (Jet/ACE) database"));
    }
    if (error)
        *error = why;
    return nullptr;
}
