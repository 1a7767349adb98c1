/*
 * Opens the local database, loads the NormalParam settings rows into the process-wide netD() state
 * and writes single settings back. One TdmNet at a time is reachable through dmNet(): the
 * constructor registers it and the destructor unregisters it. DataModuleCreate must succeed before
 * database() returns anything or writeNormalParam can write. On either failure the database
 * pointer is left empty.
 */
#include "app/DmNet.h"

#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/localdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDmNet, "orvane.app.database")

namespace {
TdmNet *g_dmNet = nullptr;
}

TdmNet *dmNet()
{
    return g_dmNet;
}

TdmNet::TdmNet()
{
    g_dmNet = this;
}

TdmNet::~TdmNet()
{
    // Clears the global only when it still points here, so destroying an older instance after a
    // newer one was made keeps the newer one reachable.
    if (g_dmNet == this)
        g_dmNet = nullptr;
}

bool TdmNet::DataModuleCreate(const QString &path, QString *error)
{
    NetD &d = netD();
    // Cleared first so a table without a DefaultDomainName row leaves it empty.
    d.DefaultDomainName.clear();
    m_path = QFileInfo(path).absoluteFilePath();

    QString why;
    m_db = openLocalDatabase(m_path, &why);
    if (!m_db) {
        if (error)
            *error = QStringLiteral("Cannot open the local database \"%1\" in the folder \"%2\": %3")
                         .arg(QFileInfo(m_path).fileName(),
                              QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()), why);
        return false;
    }

    DbTable table;
    if (!m_db->readTable(QStringLiteral("NormalParam"), table)) {
        if (error)
            *error = QStringLiteral("Cannot read the settings table of \"%1\" in the folder \"%2\": %3")
                         .arg(QFileInfo(m_path).fileName(),
                              QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()), m_db->error());
        // Dropped so database() returns null after a failed read, the same as after a failed open.
        m_db.reset();
        return false;
    }
    // A missing column gives -1, and then every row is skipped.
    const int item = table.column(QStringLiteral("SetItem"));
    const int value = table.column(QStringLiteral("SetValue"));
    for (const QStringList &row : std::as_const(table.rows)) {
        if (item < 0 || value < 0 || item >= row.size() || value >= row.size())
            continue;
        const QString &name = row.at(item);
        const QString &v = row.at(value);
        if (name == QLatin1String("SoftWareVerNumber"))
            d.SoftWareVerNumber = v;
        else if (name == QLatin1String("ServerPortStr"))
            d.ServerPortStr = v;
        else if (name == QLatin1String("CanvasSelect"))
            d.CanvasSelect = v.trimmed().toInt();   // not a number: 0, no logo
        else if (name == QLatin1String("DefaultDomainName"))
            d.DefaultDomainName = v;
    }
    return true;
}

bool TdmNet::writeNormalParam(const QString &item, const QString &value)
{
    if (!m_db)
        return false;
    if (!m_db->writeNormalParam(item, value)) {
        qCWarning(lcDmNet) << "cannot write" << item << "to" << m_path << m_db->error();
        return false;
    }
    return true;
}
