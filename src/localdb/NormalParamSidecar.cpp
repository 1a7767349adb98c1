/*
 * Reads, writes and merges the settings files that hold NormalParam values kept outside the
 * database. Each object fixes two paths from the database's absolute path: the user's file, named
 * by file name plus a hash of that path, and the older file beside the database. load() reads the
 * beside file first and the user's file over it, so a key in both takes the user's value. set()
 * rewrites only the user's file and remove() rewrites both, each rereading the file first.
 * overlay() then applies a loaded list to a table read from the database.
 */
#include "localdb/NormalParamSidecar.h"

#include "protocol/localdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Matched case-insensitively and ignoring surrounding blanks on reading; written exactly as is.
const QString Section = QStringLiteral("[NormalParam]");

// Shared by every sidecar in the process and read when each one is constructed.
QString g_userFolder;

// Prefixes a backslash to a backslash and to every character in special, and writes line breaks as
// "\n" and "\r", so an item stays on one line. Example: key "a=b" becomes "a\=b". A tab is written
// as itself, though unescape() turns "\t" into one.
QString escape(const QString &text, const QString &special)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\\' || special.contains(c))
            out += u'\\', out += c;
        else
            out += c;
    }
    return out;
}

// Position of the first "=" not escaped by a backslash, or -1.
int separatorOf(const QString &line)
{
    // A backslash skips the character after it. Example: in "a\=b=c" the escaped "=" at 2 is
    // passed over and 4 is returned.
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'\\')
            ++i;
        else if (line.at(i) == u'=')
            return i;
    }
    return -1;
}

} // namespace

// Everything below comes from this absolute path, so a relative and an absolute path to the same
// file give the same sidecar.
NormalParamSidecar::NormalParamSidecar(const QString &databasePath)
    : m_databasePath(QFileInfo(databasePath).absoluteFilePath())
    , m_besidePath(m_databasePath + QStringLiteral(".settings"))
{
    // The full path tells two databases of the same name apart.
    const QByteArray hash = QCryptographicHash::hash(m_databasePath.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The first 8 hex digits of the SHA-1 of the UTF-8 path. userFolder() is read here, so a later
    // setUserFolder() does not move this object's file.
    m_path = userFolder() + u'/' + QFileInfo(m_databasePath).fileName() + u'-' + QString::fromLatin1(hash.left(8))
             + QStringLiteral(".settings");
}

void NormalParamSidecar::setUserFolder(const QString &folder)
{
    g_userFolder = folder;
}

QString NormalParamSidecar::userFolder()
{
    // cleanPath drops a trailing slash and "..", so the join in the constructor yields a single
    // separator.
    if (!g_userFolder.isEmpty())
        return QDir::cleanPath(g_userFolder);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvane-client");
}

QString NormalParamSidecar::escapeKey(const QString &key)
{
    // "=" is escaped so separatorOf() finds the real separator; ";", "#" and "[" are escaped so a
    // key can never make its line read as a comment or a section header.
    return escape(key, QStringLiteral("=;#["));
}

QString NormalParamSidecar::escapeValue(const QString &value)
{
    // The reader splits at the first unescaped "=", which is after the escaped key, so an "="
    // inside a value needs no escaping.
    return escape(value, QString());
}

QString NormalParamSidecar::unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // A lone backslash at the end is kept as itself. Any other escaped character stands for
        // itself, so "\=" gives "=" and "\\" gives "\".
        if (c == u'\\' && i + 1 < text.size()) {
            c = text.at(++i);
            if (c == u'n')
                c = u'\n';
            else if (c == u'r')
                c = u'\r';
            else if (c == u't')
                c = u'\t';
        }
        out += c;
    }
    return out;
}

bool NormalParamSidecar::loadFile(const QString &path, Items *items, QString *error)
{
    QFile file(path);
    // A missing file holds no items, and error is left untouched.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    bool inSection = false;
    // A trailing carriage return is dropped, so files with either line ending read the same.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[')) {
            // Every "[" line starts a section. Only [NormalParam] switches reading on; any other
            // section switches it off again.
            inSection = line.trimmed().compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const int eq = separatorOf(line);
        if (eq < 0)
            continue;
        const QString key = unescape(line.left(eq));
        const QString value = unescape(line.mid(eq + 1));
        // Replaces in place, keeping the first position. This also replaces items from an earlier
        // loadFile() call on the same list, which is how load() lays the user's file over the
        // beside one.
        auto it = std::find_if(items->begin(), items->end(),
                               [&](const auto &item) { return item.first == key; });
        if (it != items->end())
            it->second = value;
        else
            items->append({key, value});
    }
    return true;
}

bool NormalParamSidecar::load(Items *items, QString *error) const
{
    items->clear();
    // Read both even when one fails: what can be read still applies.
    const bool beside = loadFile(m_besidePath, items, error);
    QString why;
    const bool own = loadFile(m_path, items, &why);
    // When both files fail, the user's file's message replaces the beside file's.
    if (!own)
        *error = why;
    return beside && own;
}

bool NormalParamSidecar::save(const QString &path, const Items &items, QString *error)
{
    // With no items left, the file is deleted rather than left holding only a header. A file
    // already gone counts as success.
    if (items.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            *error = QStringLiteral("Cannot remove \"%1\"").arg(path);
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Cannot create the folder \"%1\"").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QString text = QStringLiteral(
        "; Settings of the database \"%1\" that could not be written into it.\n"
        "; They take the place of the NormalParam rows of the same SetItem.\n")
                       .arg(m_databasePath);
    text += Section + u'\n';
    for (const auto &item : items)
        text += escapeKey(item.first) + u'=' + escapeValue(item.second) + u'\n';
    // QSaveFile writes a temporary file and renames it over path on commit(), so a failed write
    // leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool NormalParamSidecar::set(const QString &key, const QString &value, QString *error)
{
    // A value for the same key in the beside file stays, but load() lets this one hide it.
    Items items;
    if (!loadFile(m_path, &items, error))
        return false;
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const auto &item) { return item.first == key; });
    if (it != items.end())
        it->second = value;
    else
        items.append({key, value});
    return save(m_path, items, error);
}

bool NormalParamSidecar::removeFrom(const QString &path, const QString &key, QString *error)
{
    Items items;
    if (!loadFile(path, &items, error))
        return false;
    const auto removed = items.removeIf([&](const auto &item) { return item.first == key; });
    // Nothing removed: the file is not rewritten, even when it does not exist.
    return removed == 0 || save(path, items, error);
}

bool NormalParamSidecar::remove(const QString &key, QString *error)
{
    // If the user's file fails, the beside file is not touched.
    return removeFrom(m_path, key, error) && removeFrom(m_besidePath, key, error);
}

void NormalParamSidecar::overlay(DbTable &table, const Items &items)
{
    if (items.isEmpty())
        return;
    // Missing columns are appended at the end. Every row is then padded with empty strings to the
    // new width, so row.at() and row[] below stay in range.
    int itemColumn = table.column(QStringLiteral("SetItem"));
    int valueColumn = table.column(QStringLiteral("SetValue"));
    if (itemColumn < 0) {
        itemColumn = int(table.columns.size());
        table.columns.append(QStringLiteral("SetItem"));
    }
    if (valueColumn < 0) {
        valueColumn = int(table.columns.size());
        table.columns.append(QStringLiteral("SetValue"));
    }
    const int width = int(table.columns.size());
    for (QStringList &row : table.rows)
        while (row.size() < width)
            row.append(QString());
    for (const auto &[key, value] : items) {
        bool found = false;
        for (QStringList &row : table.rows) {
            // Exact, case-sensitive match. Every row holding the key gets the value, not just the
            // first.
            if (row.at(itemColumn) == key) {
                row[valueColumn] = value;
                found = true;
            }
        }
        if (!found) {
            // A new row has only the two settings columns filled and goes after the existing rows,
            // in item order.
            QStringList row(width);
            row[itemColumn] = key;
            row[valueColumn] = value;
            table.rows.append(row);
        }
    }
}
