/*
 * Reads, writes and edits the lines of the router list file, and turns the file's bytes into lines
 * and back. parseLine is the one test of a well-formed line: every finder and editor goes through
 * it, so lines that fail it are passed over but stay in the list untouched. decode records the
 * encoding it found from the byte order mark, and encode writes in that encoding. The caller
 * passes the encoding from decode to encode and keeps whatever encode leaves in it.
 */
#include "protocol/routerfile.h"

#include "protocol/servercutter.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace routerfile {

bool parseLine(const QString &line, Router &router)
{
    // The empty check must come first because at(0) needs a character; any flag other than '0' or
    // '1' means the line is not a router.
    if (line.isEmpty() || (line.at(0) != u'0' && line.at(0) != u'1'))
        return false;
    // The search starts at 1, so the name may be empty. For example, "0Lab#@*&host1#@*%rack" gives
    // current false, name "Lab", host "host1" and describe "rack".
    const qsizetype nameEnd = line.indexOf(NameSeparator, 1);
    if (nameEnd < 0)
        return false;
    const qsizetype hostStart = nameEnd + NameSeparator.size();
    const qsizetype hostEnd = line.indexOf(HostSeparator, hostStart);
    if (hostEnd < 0)
        return false;
    router.current = line.at(0) == u'1';
    router.name = line.mid(1, nameEnd - 1);
    router.host = line.mid(hostStart, hostEnd - hostStart);
    // The description is everything after the first host separator that follows the name, so it
    // may itself contain either separator.
    router.describe = line.mid(hostEnd + HostSeparator.size());
    return true;
}

QString formatLine(const Router &router)
{
    return (router.current ? u'1' : u'0') + router.name + NameSeparator + router.host
         + HostSeparator + router.describe;
}

QString infoLine(const Router &router)
{
    return QStringLiteral("Name:") + router.name + QStringLiteral("   Host:") + router.host
         + QStringLiteral("   Describe:") + router.describe;
}

QString listText(const Router &router)
{
    return router.current ? router.name + CurrentMark : router.name;
}

QString entryName(const QString &text)
{
    // Appending the mark means indexOf always finds one, so unmarked text comes back whole. For
    // example, "Lab √" becomes "Lab √ √" and then "Lab".
    const QString marked = text + CurrentMark;
    return marked.left(marked.indexOf(CurrentMark));
}

int findByName(const QStringList &lines, const QString &name)
{
    // One Router is reused for every line; parseLine writes its fields only when the line is
    // well-formed, so r never holds a damaged line's data.
    Router r;
    for (int i = 0; i < lines.size(); ++i)
        if (parseLine(lines.at(i), r) && r.name == name)
            return i;
    return -1;
}

int findCurrent(const QStringList &lines)
{
    Router r;
    for (int i = 0; i < lines.size(); ++i)
        if (parseLine(lines.at(i), r) && r.current)
            return i;
    return -1;
}

QList<QPair<int, Router>> routers(const QStringList &lines)
{
    QList<QPair<int, Router>> out;
    Router r;
    for (int i = 0; i < lines.size(); ++i)
        if (parseLine(lines.at(i), r))
            out.append({i, r});
    return out;
}

int damagedCount(const QStringList &lines)
{
    Router r;
    int n = 0;
    for (const QString &line : lines)
        if (!parseLine(line, r))
            ++n;
    return n;
}

Duplicate findDuplicate(const QStringList &lines, const QString &name, const QString &host, int skipIndex)
{
    Router r;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == skipIndex || !parseLine(lines.at(i), r))
            continue;
        // On each line the name is tested before the host, so a line matching both gives Name.
        if (r.name == name)
            return Duplicate::Name;
        if (r.host == host)
            return Duplicate::Host;
    }
    return Duplicate::None;
}

void selectCurrent(QStringList &lines, const QString &name)
{
    Router r;
    bool marked = false;
    for (QString &line : lines) {
        if (!parseLine(line, r))
            continue;
        // Only the first router of that name: at most one line is ever current.
        const bool current = !marked && r.name == name;
        marked = marked || current;
        // Only well-formed lines are rewritten, with the flag replaced and whitespace trimmed from
        // both ends of the rest; damaged lines keep their exact text.
        line = (current ? u'1' : u'0') + line.mid(1).trimmed();
    }
}

int removeRouter(QStringList &lines, int index)
{
    if (index < 0 || index >= lines.size())
        return -1;
    Router removed;
    // This must be read before removeAt, because the index then points at the next line.
    const bool wasCurrent = parseLine(lines.at(index), removed) && removed.current;
    lines.removeAt(index);
    if (!wasCurrent)
        return -1;
    Router r;
    // The first well-formed line left after the removal gets the '1' flag; damaged lines are never
    // chosen.
    for (int i = 0; i < lines.size(); ++i) {
        if (parseLine(lines.at(i), r)) {
            lines[i] = u'1' + lines.at(i).mid(1).trimmed();
            return i;
        }
    }
    return -1;
}

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeBom("\xFF\xFE", 2);

QStringList splitLines(const QString &text)
{
    // Splitting on LF and chopping a trailing CR accepts both CR LF and LF. The empty piece after
    // a final newline is dropped, so empty text gives no lines.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

FileText decode(const QByteArray &bytes, const ServerCodePage &codePage)
{
    FileText out;
    // The byte order mark is stripped before decoding; bytes without one are read with the
    // server's code page.
    if (bytes.startsWith(Utf8Bom)) {
        out.encoding = Encoding::Utf8Bom;
        QStringDecoder utf8(QStringConverter::Utf8);
        out.lines = splitLines(utf8.decode(QByteArrayView(bytes).sliced(3)));
    } else if (bytes.startsWith(Utf16LeBom)) {
        out.encoding = Encoding::Utf16LeBom;
        QStringDecoder utf16(QStringConverter::Utf16LE);
        out.lines = splitLines(utf16.decode(QByteArrayView(bytes).sliced(2)));
    } else {
        out.encoding = Encoding::CodePage;
        out.lines = splitLines(codePage.decode(bytes));
    }
    return out;
}

QByteArray encode(const QStringList &lines, Encoding &encoding, const ServerCodePage &codePage)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (encoding == Encoding::CodePage) {
        const QByteArray bytes = codePage.encode(text);
        // The round trip detects characters the code page cannot hold. When it fails, the encoding
        // switches to UTF-8 with a mark and falls through to that branch below.
        if (codePage.decode(bytes) == text)
            return bytes;
        encoding = Encoding::Utf8Bom;
    }
    if (encoding == Encoding::Utf16LeBom) {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return Utf16LeBom + QByteArray(utf16.encode(text));
    }
    // Both Utf8Bom and a code page that failed the round trip end here.
    return Utf8Bom + text.toUtf8();
}

} // namespace routerfile
