/*
 * Holds the settings file as a list of raw lines. reload() decodes the bytes, normalises line ends
 * and splits them. Lookups scan the lines for a section header and then for a key until the next
 * header. Each write edits the list in place and saves it at once. m_utf8 records the encoding
 * that was read, so save() writes back in the same one unless a value would be lost.
 */
#include "app/IniFile.h"

#include "protocol/servercutter.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcSettings, "orvane.settings")

namespace {

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    // Example: "  [ Set ] " gives the name "Set", and "[]" is a header with an empty name.
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key of a "Key=Value" line; empty for comments and lines without "=".
QString keyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return {};
    // Searches the untrimmed line, so a line like "=x" or " =x" yields an empty key.
    const int eq = line.indexOf(u'=');
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    QFile f(m_fileName);
    // An unreadable or missing file leaves no lines, so every read returns its default; m_utf8
    // keeps its earlier value.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Saved as "Unicode" by an editor: read as UTF-16 by its byte order mark, and
        // written back as UTF-8, which every reader of the file takes.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16.decode(bytes.mid(2));
        m_utf8 = true;
    } else {
        // Files from the old client are in the ANSI code page (Windows-1252); take
        // them so when they are not valid UTF-8, and write them back the same way.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        m_utf8 = !utf8.hasError();
        if (!m_utf8)
            text = ServerCodePage().decode(bytes);
    }
    // Drops a leading U+FEFF so the first section line still parses.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    // A file ending in a newline splits into a final empty string, which is removed so that saving
    // does not add a blank line each time.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const
{
    QString name;
    // The first matching header wins, so a repeated section is never read.
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines.at(i)))
            break;
        if (keyOf(m_lines.at(i)).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    if (k < 0)
        return def;
    const QString &line = m_lines.at(k);
    // Everything after the first "=", trimmed: "Path = a=b " gives "a=b".
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    int value;
    // Examples: "$1F" and "0x1f" both give 31, "12" gives 12, and "12a" or "" give def.
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def, int min, int max) const
{
    const int value = readInteger(section, key, def);
    if (value >= min && value <= max)
        return value;
    qCWarning(lcSettings).nospace().noquote() << "[" << section << "] " << key << "=" << value << " is outside "
                                              << min << ".." << max << "; using " << def;
    return def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer is true; text that is not an integer, such as "yes", gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + value;
    int s = findSection(section);
    if (s < 0) {
        // A new section is appended, after one blank line when the file does not already end in
        // one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    } else if (const int k = findKey(s, key); k >= 0) {
        // The line is rewritten with the caller's spelling of the key and no spaces around "=".
        m_lines[k] = line;
    } else {
        // After the section's last non-blank line.
        int at = s + 1;
        // Example: lines "[Set]", "A=1", "", "[X]" put B=2 at index 2, before the blank line that
        // separates the next section.
        for (int i = s + 1; i < m_lines.size() && !isSectionLine(m_lines.at(i)); ++i)
            if (!m_lines.at(i).trimmed().isEmpty())
                at = i + 1;
        m_lines.insert(at, line);
    }
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save()
{
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcSettings) << "cannot write" << m_fileName << f.errorString();
        return false;
    }
    // Always written with CRLF line ends and a final CRLF.
    const QString text = m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    QByteArray bytes;
    if (!m_utf8) {
        // A character the code page lacks would come back as "?": the file turns
        // UTF-8 then, which keeps every value, old ones included.
        const ServerCodePage ansi;
        bytes = ansi.encode(text);
        // Encoding and then decoding back detects any character the code page cannot hold.
        if (ansi.decode(bytes) != text) {
            qCInfo(lcSettings) << m_fileName << "now written as UTF-8 to keep a value the ANSI code page lacks";
            m_utf8 = true;
        }
    }
    if (m_utf8)
        bytes = text.toUtf8();
    f.write(bytes);
    // QSaveFile replaces the old file only on commit, so a failed write leaves it as it was.
    if (!f.commit()) {
        qCWarning(lcSettings) << "cannot write" << m_fileName << f.errorString();
        return false;
    }
    return true;
}
