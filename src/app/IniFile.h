#pragma once

#include <QString>
#include <QStringList>

// INI settings file compatible with what the old client wrote: "[Section]" and
// "Key=Value" lines, names matched case-insensitively, values read back exactly
// as written (no list splitting, no quoting), booleans as "1"/"0".
// Every write goes straight to disk; lines the parser does not understand are
// kept as they are, so a damaged file falls back to defaults key by key and
// loses nothing else.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    // The same, with def and a logged warning for a value outside min..max.
    int readInteger(const QString &section, const QString &key, int def, int min, int max) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool valueExists(const QString &section, const QString &key) const;

    // False when the file could not be written (the value is still kept in memory).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    // Re-reads the file from disk.
    void reload();

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;
    bool save();

    QString m_fileName;
    QStringList m_lines;
    bool m_utf8 = true;
};
