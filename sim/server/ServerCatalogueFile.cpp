/*
 * Opens the catalogue file as a read-only SQLite connection under a name unique to each instance,
 * and returns whole tables as rows of strings. Writing is always refused. Failures leave their
 * text in m_error for error().
 */
#include "ServerCatalogueFile.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {
// A counter that gives each instance its own Qt connection name, so several files can be open at
// once.
QAtomicInt s_connections;
}

ServerCatalogueFile::ServerCatalogueFile(const QString &path)
    : m_connection(QStringLiteral("orvane-sim-server-catalogue-%1").arg(s_connections.fetchAndAddRelaxed(1)))
{
    // A missing path leaves m_open false with a readable error and no connection added.
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("no file %1").arg(path);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

ServerCatalogueFile::~ServerCatalogueFile()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ServerCatalogueFile::readTable(const QString &name, DbTable &out)
{
    out = DbTable();
    // The name is pasted into SQL text, so only plain identifiers pass. For example, a name
    // containing a quote or a space is refused.
    static const QRegularExpression identifier(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!m_open || !identifier.match(name).hasMatch()) {
        m_error = QStringLiteral("cannot read table %1").arg(name);
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // ORDER BY rowid returns rows in their stored order.
    if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name))) {
        m_error = q.lastError().text();
        return false;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out.columns.append(rec.fieldName(i));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.value(i).toString());
        out.rows.append(row);
    }
    // Success clears an error left by an earlier call.
    m_error.clear();
    return true;
}

bool ServerCatalogueFile::writeNormalParam(const QString &, const QString &)
{
    m_error = QStringLiteral("the server reads the catalogue only");
    return false;
}
