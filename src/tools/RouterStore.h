#pragma once

#include "protocol/routerfile.h"
#include "protocol/servercutter.h"

#include <QString>
#include <QStringList>

// RouterFile.txt on disk: read whole, written whole through a temporary file and
// an atomic replace, in the encoding it was read in (a new file in the code page).
class RouterStore
{
public:
    RouterStore(const QString &path, const QByteArray &codePage);

    QString path() const { return m_path; }
    bool exists() const;
    // Reads the file afresh. A missing file is an empty list; false with error()
    // when the file cannot be read or is too large to be a router list.
    bool read(QStringList &lines);
    // False with error() when the file cannot be written; the old file stays whole.
    bool write(const QStringList &lines);
    QString error() const { return m_error; }

    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

private:
    QString m_path;
    ServerCodePage m_codePage;
    routerfile::Encoding m_encoding = routerfile::Encoding::CodePage;
    QString m_error;
};
