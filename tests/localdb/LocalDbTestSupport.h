#pragma once

// Helpers of the local database tests: fixture copies and the mdb-export oracle.

#include "protocol/localdatabase.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace localdbtest {

inline QString fixture(const QString &name)
{
    return QStringLiteral(ORVANE_FIXTURES_DIR "/access/") + name;
}

// A writable copy of an Access fixture in dir (the originals are read-only).
inline QString copyFixture(const QTemporaryDir &dir, const QString &name,
                           const QString &as = QString())
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    QFile::remove(target);
    if (!QFile::copy(fixture(name), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                      | QFile::ReadOther);
    return target;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString mdbTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Records of comma-separated text as mdb-export writes it: fields in double quotes may
// hold commas, line breaks and doubled quotes; a record ends at a line feed outside
// quotes.
inline QList<QStringList> parseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
            any = true;
        } else if (c == u'\n') {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

// What "mdb-export FILE TABLE" prints, as a table; false with a message when it fails.
inline bool mdbExport(const QString &file, const QString &table, DbTable *out, QString *error)
{
    QProcess p;
    p.start(mdbTool("mdb-export"), {file, table});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("mdb-export %1 %2 failed: %3")
                     .arg(file, table, QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    QList<QStringList> records = parseCsv(p.readAllStandardOutput());
    if (records.isEmpty()) {
        *error = QStringLiteral("mdb-export printed no header");
        return false;
    }
    *out = DbTable();
    out->columns = records.takeFirst();
    out->rows = records;
    return true;
}

// The user tables as "mdb-tables -1" lists them.
inline QStringList mdbTables(const QString &file)
{
    QProcess p;
    p.start(mdbTool("mdb-tables"), {QStringLiteral("-1"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<mdb-tables failed>")};
    QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    names.removeAll(QString());
    return names;
}

} // namespace localdbtest
