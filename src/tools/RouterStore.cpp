/*
 * Keeps the router list file: read decodes the whole file with the configured code page and
 * remembers the encoding it found, and write encodes the lines back in that remembered encoding
 * through QSaveFile. Both clear error() on entry and set it when they fail. Because write relies
 * on the encoding stored by read, a read normally comes before a write.
 */
#include "tools/RouterStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

RouterStore::RouterStore(const QString &path, const QByteArray &codePage)
    : m_path(path), m_codePage(codePage)
{
}

bool RouterStore::exists() const
{
    return QFileInfo(m_path).isFile();
}

bool RouterStore::read(QStringList &lines)
{
    lines.clear();
    m_error.clear();
    QFile file(m_path);
    // A missing file counts as an empty list and a success. The encoding is reset to the code
    // page, so the first write creates the file in the code page.
    if (!file.exists()) {
        m_encoding = routerfile::Encoding::CodePage;
        return true;
    }
    // The size is checked before the file is opened: a 5 MiB file exceeds the 4 MiB limit, so it
    // is refused and left untouched.
    if (file.size() > MaxFileBytes) {
        m_error = QStringLiteral("\"%1\" is too large to be a router list; it was left as it is.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    routerfile::FileText text = routerfile::decode(file.readAll(), m_codePage);
    m_encoding = text.encoding;
    lines = std::move(text.lines);
    return true;
}

bool RouterStore::write(const QStringList &lines)
{
    m_error.clear();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    // encode gets a local copy of the encoding, which is stored back only after commit succeeds.
    routerfile::Encoding encoding = m_encoding;
    file.write(routerfile::encode(lines, encoding, m_codePage));
    // commit replaces the target only when all the data was written; on failure the old file stays
    // as it was.
    if (!file.commit()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    m_encoding = encoding;
    return true;
}
