// The settings file: arbitrary bytes as ClientConfig.ini, read, one value written and the
// file read again. Whatever the file holds: no crash, the written value reads back as
// written, and every other value reads back unchanged.

#include "FuzzSupport.h"

#include "app/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using fuzzsupport::fail;

namespace {

struct Entry
{
    QString section;
    QString key;
};

// The section and key names the file seems to hold, as a user's editor would see them.
QList<Entry> entriesOf(const QString &text)
{
    QList<Entry> entries;
    QString section;
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = line.mid(1, line.size() - 2).trimmed();
        } else if (const qsizetype eq = raw.indexOf(u'='); eq > 0 && entries.size() < 32) {
            entries.push_back({section, raw.left(eq).trimmed()});
        }
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientConfig.ini"));
    // The first byte picks the value written: Latin text, a character the code page
    // lacks, or text from the file itself.
    const QByteArrayView bytes = fuzzsupport::bytesOf(data + 1, size - 1);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes.data(), bytes.size());
    }

    IniFile ini(path);
    const QString asText = QString::fromUtf8(bytes);
    QList<Entry> entries = entriesOf(asText);
    entries += entriesOf(QString::fromLatin1(bytes));
    QStringList before;
    for (const Entry &e : entries)
        before << ini.readString(e.section, e.key, QStringLiteral("\x01missing"));

    QString value;
    switch (data[0] % 3) {
    case 0: value = QStringLiteral("alice"); break;
    case 1: value = QStringLiteral("\u0410\u043b\u0451\u043d\u0430"); break;
    default:
        value = asText.left(40);
        if (!value.isEmpty() && value.back().isHighSurrogate())
            value.chop(1); // half a character is no text a user can type
        break;
    }
    value.remove(u'\r');
    value.remove(u'\n');
    value = value.trimmed();
    const QString section = QStringLiteral("Set"), key = QStringLiteral("UserName");
    if (!ini.writeString(section, key, value))
        return 0; // a file that cannot be written is reported, not a fault of the reader

    IniFile again(path);
    if (again.readString(section, key, QStringLiteral("\x01missing")) != value)
        fail("the written value did not read back");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        if (again.readString(e.section, e.key, QStringLiteral("\x01missing")) != before.at(i))
            fail("writing one value changed another");
    }
    return 0;
}
