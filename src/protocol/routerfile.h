#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ServerCodePage;

// The router list file: one router a line, "1" or "0" (current or not), the
// name, "#@*&", the host, "#@*%", the description. Lines that do not have this
// shape are kept as they are and never listed, so a damaged file loses nothing.
namespace routerfile {

inline const QString NameSeparator = QStringLiteral("#@*&");
inline const QString HostSeparator = QStringLiteral("#@*%");
// What the list shows after the current router's name.
inline const QString CurrentMark = QStringLiteral(" \u221A");

struct Router
{
    bool current = false;
    QString name;
    QString host;
    QString describe;
    bool operator==(const Router &) const = default;
};

// Reads one line; false when it does not have the router shape.
bool parseLine(const QString &line, Router &router);
QString formatLine(const Router &router);
// "Name:" + name + "   Host:" + host + "   Describe:" + description.
QString infoLine(const Router &router);
// The list text: the name, with the current mark when current.
QString listText(const Router &router);
// The name behind a list text, with or without the current mark.
QString entryName(const QString &listText);

// Index of the first well-formed line with this name, -1 when none.
int findByName(const QStringList &lines, const QString &name);
// Index of the first well-formed line marked current, -1 when none.
int findCurrent(const QStringList &lines);
// Every well-formed line, in file order, with its index.
QList<QPair<int, Router>> routers(const QStringList &lines);
int damagedCount(const QStringList &lines);

enum class Duplicate { None, Name, Host };
// Checks the other routers in file order: the first line with the same name
// gives Name, else the first with the same host gives Host. skipIndex is the
// line being modified (-1 for a new router).
Duplicate findDuplicate(const QStringList &lines, const QString &name, const QString &host,
                        int skipIndex = -1);

// Marks the first router named name current and every other router not current.
void selectCurrent(QStringList &lines, const QString &name);

// Removes line index. When the removed router was current and routers remain,
// the first router becomes current; returns its index then, else -1.
int removeRouter(QStringList &lines, int index);

// The file's text encoding: what it was read in is what it is written in.
enum class Encoding { CodePage, Utf8Bom, Utf16LeBom };

struct FileText
{
    QStringList lines;
    Encoding encoding = Encoding::CodePage;
};

// Splits the file's bytes into lines (CR LF or LF; no empty last line).
FileText decode(const QByteArray &bytes, const ServerCodePage &codePage);
// Lines joined with CR LF. A text the code page cannot carry switches the file to
// UTF-8 with a byte order mark (encoding is updated), so nothing typed is lost.
QByteArray encode(const QStringList &lines, Encoding &encoding, const ServerCodePage &codePage);

} // namespace routerfile
