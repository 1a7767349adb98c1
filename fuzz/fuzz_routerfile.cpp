// The router list file: arbitrary bytes as RouterFile.txt, decoded, its routers listed,
// edited as the router window edits them and written back. Whatever the file holds: no
// crash, a written file reads back line for line, a router line reads back as itself,
// and lines that are not routers survive every edit.

#include "FuzzSupport.h"

#include "protocol/routerfile.h"
#include "protocol/servercutter.h"

using fuzzsupport::fail;
namespace rf = routerfile;

namespace {

QStringList damagedLines(const QStringList &lines)
{
    QStringList out;
    rf::Router r;
    for (const QString &line : lines)
        if (!rf::parseLine(line, r))
            out << line;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    static const ServerCodePage codePage;
    const QByteArray bytes = fuzzsupport::bytesOf(data + 1, size - 1).toByteArray();

    const rf::FileText file = rf::decode(bytes, codePage);
    rf::Encoding encoding = file.encoding;
    const QByteArray written = rf::encode(file.lines, encoding, codePage);
    const rf::FileText back = rf::decode(written, codePage);
    if (back.lines != file.lines)
        fail("a written file does not read back line for line");
    if (back.encoding != encoding)
        fail("a written file reads back in another encoding");

    const auto routers = rf::routers(file.lines);
    if (routers.size() + rf::damagedCount(file.lines) != file.lines.size())
        fail("routers and damaged lines do not add up to the file");
    for (const auto &[index, router] : routers) {
        rf::Router again;
        if (!rf::parseLine(rf::formatLine(router), again) || !(again == router))
            fail("a router line does not read back as itself");
        (void)rf::infoLine(router);
        if (rf::entryName(rf::listText(router)) != router.name)
            fail("the list text does not give the router's name back");
        (void)rf::findDuplicate(file.lines, router.name, router.host, index);
    }

    QStringList lines = file.lines;
    const QStringList damaged = damagedLines(lines);
    if (!routers.isEmpty()) {
        const rf::Router &pick = routers.at(data[0] % routers.size()).second;
        rf::selectCurrent(lines, pick.name);
        // Selecting rewrites every router line with its rest trimmed: a name loses
        // leading blanks.
        QString name = pick.name;
        while (!name.isEmpty() && name.front().isSpace())
            name.remove(0, 1);
        rf::Router current;
        const int at = rf::findCurrent(lines);
        if (at < 0 || !rf::parseLine(lines.at(at), current) || current.name != name)
            fail("the selected router is not the current one");
        if (std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) {
                rf::Router r;
                return rf::parseLine(l, r) && r.current;
            }) != 1)
            fail("more than one current router");
        (void)rf::removeRouter(lines, routers.at((data[0] >> 4) % routers.size()).first);
    }
    if (damagedLines(lines) != damaged)
        fail("an edit changed a line that is not a router");
    return 0;
}
