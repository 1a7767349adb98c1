/*
 * Checks the router list text format, where each line is a mark character (0, or 1 for the current
 * router), the name, the separator #@*&, the host, the separator #@*% and a free description. Each
 * accepted parse row is also formatted back and must match its input. The list helpers run over
 * small line lists that mix valid and damaged lines. The byte layer decodes each sample and
 * encodes the lines back to identical bytes, with the encoding passed in and out so encode can
 * change it when the code page cannot hold the text.
 */
#include "protocol/routerfile.h"
#include "protocol/servercutter.h"

#include <QtTest>

using namespace routerfile;

// Each slot ending in _data feeds its rows to the slot of the same name; the other slots run fixed
// samples.
class TestRouterFile : public QObject
{
    Q_OBJECT
private slots:
    void parseLine_data();
    void parseLine();
    void listTextsOfTheSampleFile();
    void entryName_data();
    void entryName();
    void duplicates_data();
    void duplicates();
    void removeRouter_data();
    void removeRouter();
    void selectCurrentMarksOneLine();
    void decodeEncode_data();
    void decodeEncode();
    void textTheCodePageLacksSwitchesToUtf8();
};

void TestRouterFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("describe");
    // The first character is the mark: 1 sets current, 0 clears it, and any other character
    // rejects the line.
    QTest::newRow("current") << "1Office#@*&192.168.1.1#@*%main" << true << true << "Office" << "192.168.1.1" << "main";
    QTest::newRow("empty description") << "0Lab#@*&10.0.0.1#@*%" << true << false << "Lab" << "10.0.0.1" << "";
    // The description is everything after the #@*% separator, so a later #@*& inside it stays
    // plain text.
    QTest::newRow("separator text in description") << "0A#@*&h#@*%x#@*&y" << true << false << "A" << "h" << "x#@*&y";
    QTest::newRow("empty name") << "0#@*&h#@*%" << true << false << "" << "h" << "";
    // A line without the #@*% separator is rejected even when its name and host part looks whole,
    // so a line cut short is never read as a router.
    QTest::newRow("no host separator (cut short)") << "0Lab#@*&10.0." << false << false << "" << "" << "";
    QTest::newRow("no separators") << "0garbage" << false << false << "" << "" << "";
    QTest::newRow("mark not 0 or 1") << "xLab#@*&h#@*%" << false << false << "" << "" << "";
    QTest::newRow("empty line") << "" << false << false << "" << "" << "";
}

void TestRouterFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    Router r;
    // For rejected lines nothing else is checked, so the fields of r are unspecified after a
    // failed parse.
    QCOMPARE(routerfile::parseLine(line, r), ok);
    if (!ok)
        return;
    QTEST(r.current, "current");
    QTEST(r.name, "name");
    QTEST(r.host, "host");
    QTEST(r.describe, "describe");
    // Formatting the parsed router must give back the exact input, empty name or description
    // included, so rewriting unchanged lines does not alter them.
    QCOMPARE(formatLine(r), line);
}

void TestRouterFile::listTextsOfTheSampleFile()
{
    const QStringList lines{"1Office#@*&192.168.1.1#@*%main", "0Lab#@*&10.0.0.1#@*%"};
    // routers returns pairs whose second member is the parsed Router; both sample lines are valid,
    // so both appear.
    const auto list = routers(lines);
    QCOMPARE(list.size(), 2);
    // The current router's list text is its name, a blank and the square root sign; other routers
    // show the bare name.
    QCOMPARE(listText(list.at(0).second), QString::fromUtf8("Office \u221A"));
    QCOMPARE(listText(list.at(1).second), QStringLiteral("Lab"));
    // findCurrent works on the raw lines and gives the index of the line marked 1.
    QCOMPARE(findCurrent(lines), 0);
    // Fields are joined with three blanks, with no blank after each colon.
    QCOMPARE(infoLine(list.at(0).second), QStringLiteral("Name:Office   Host:192.168.1.1   Describe:main"));
}

void TestRouterFile::entryName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("marked") << QString::fromUtf8("Office \u221A") << "Office";
    QTest::newRow("plain") << "Lab" << "Lab";
    // Only the trailing blank and mark are removed, so a name that itself contains a blank keeps
    // it.
    QTest::newRow("name with a blank") << "Main office" << "Main office";
}

void TestRouterFile::entryName()
{
    QFETCH(QString, text);
    QTEST(routerfile::entryName(text), "name");
}

void TestRouterFile::duplicates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("expected");
    // The Duplicate values are stored as int because the data columns are declared as int.
    const int none = int(Duplicate::None), byName = int(Duplicate::Name), byHost = int(Duplicate::Host);
    QTest::newRow("same name, other host") << "Office" << "172.16.0.1" << -1 << byName;
    QTest::newRow("new name, same host") << "Cellar" << "10.0.0.1" << -1 << byHost;
    QTest::newRow("name of one, host of an earlier one") << "Lab" << "192.168.1.1" << -1 << byHost;
    QTest::newRow("new") << "Cellar" << "172.16.0.1" << -1 << none;
    // skip is the index of the router being edited and that line is left out; -1 checks every
    // line, while 0 lets Office keep its own name and host.
    QTest::newRow("modify keeps its own name and host") << "Office" << "192.168.1.1" << 0 << none;
    QTest::newRow("modify to another's name") << "Lab" << "192.168.1.1" << 0 << byName;
}

void TestRouterFile::duplicates()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(int, skip);
    // The damaged third line must neither match nor stop the scan.
    const QStringList lines{"1Office#@*&192.168.1.1#@*%main", "0Lab#@*&10.0.0.1#@*%", "damaged"};
    QTEST(int(findDuplicate(lines, name, host, skip)), "expected");
}

void TestRouterFile::removeRouter_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("newCurrent");
    // Removing the current router marks the next valid line as current and returns its index in
    // the shortened list; trailing blanks on rewritten lines are trimmed.
    QTest::newRow("current goes, next becomes current, rest trimmed")
        << QStringList{"1Office#@*&192.168.1.1#@*%main", "0Lab#@*&10.0.0.1#@*%  "} << 0
        << QStringList{"1Lab#@*&10.0.0.1#@*%"} << 0;
    // When a non-current router goes, -1 means the current mark did not move.
    QTest::newRow("other goes, current stays")
        << QStringList{"1Office#@*&192.168.1.1#@*%main", "0Lab#@*&10.0.0.1#@*%"} << 1
        << QStringList{"1Office#@*&192.168.1.1#@*%main"} << -1;
    QTest::newRow("last goes") << QStringList{"1Office#@*&h#@*%"} << 0 << QStringList{} << -1;
    // Unparsable lines stay where they are and are passed over when choosing the new current, so
    // the returned index 1 counts the junk line before Lab.
    QTest::newRow("damaged lines are skipped and kept")
        << QStringList{"1Office#@*&h#@*%", "junk", "0Lab#@*&g#@*%"} << 0
        << QStringList{"junk", "1Lab#@*&g#@*%"} << 1;
}

void TestRouterFile::removeRouter()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    // removeRouter edits lines in place and returns the new current index, or -1.
    QTEST(routerfile::removeRouter(lines, index), "newCurrent");
    QTEST(lines, "after");
}

void TestRouterFile::selectCurrentMarksOneLine()
{
    // Office's trailing blank and the junk line show that valid lines are rewritten trimmed while
    // damaged ones are left as they are.
    QStringList lines{"1Office#@*&192.168.1.1#@*%main ", "junk", "0Lab#@*&10.0.0.1#@*%", "0Lab#@*&10.0.0.2#@*%"};
    selectCurrent(lines, QStringLiteral("Lab"));
    QCOMPARE(lines, (QStringList{"0Office#@*&192.168.1.1#@*%main", "junk", "1Lab#@*&10.0.0.1#@*%",
                                 "0Lab#@*&10.0.0.2#@*%"}));
}

void TestRouterFile::decodeEncode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    // Line ends are stripped on decode and written back as CR LF on encode, so the CR LF after the
    // last line survives the round trip; byte E9 is read through the server code page.
    QTest::newRow("code page, CR LF") << QByteArray("1Caf\xE9#@*&h#@*%\r\n0Lab#@*&g#@*%\r\n")
                                      << QStringList{QString::fromUtf8("1Caf\u00E9#@*&h#@*%"), "0Lab#@*&g#@*%"}
                                      << int(Encoding::CodePage);
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" "1\xE5\x8A\x9E\xE5\x85\xAC#@*&h#@*%\r\n")
                                    << QStringList{QString::fromUtf8("1\u529E\u516C#@*&h#@*%")}
                                    << int(Encoding::Utf8Bom);
    // The length is given because the literal holds zero bytes: a 2-byte BOM plus 13 characters of
    // 2 bytes each makes 28.
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE" "1\0A\0#\0@\0*\0&\0h\0#\0@\0*\0%\0\r\0\n\0", 28)
                                     << QStringList{"1A#@*&h#@*%"} << int(Encoding::Utf16LeBom);
    // No bytes decode to no lines and the code page encoding, and encoding no lines gives no
    // bytes, not even a BOM.
    QTest::newRow("empty") << QByteArray() << QStringList{} << int(Encoding::CodePage);
}

void TestRouterFile::decodeEncode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    const ServerCodePage cp;
    const FileText text = decode(bytes, cp);
    QTEST(text.lines, "lines");
    QCOMPARE(int(text.encoding), encoding);
    // encode takes the encoding by reference and may change it; for text the detected encoding can
    // hold, it must come back unchanged.
    Encoding back = text.encoding;
    QCOMPARE(encode(text.lines, back, cp), bytes);
    QCOMPARE(int(back), encoding);
}

void TestRouterFile::textTheCodePageLacksSwitchesToUtf8()
{
    const ServerCodePage cp;
    // These characters are outside the code page, so encode switches to UTF-8 with BOM rather than
    // lose them, and decoding those bytes restores the same lines.
    const QStringList lines{QString::fromUtf8("0\u529E\u516C\u5BA4#@*&10.0.0.9#@*%")};
    Encoding encoding = Encoding::CodePage;
    const QByteArray bytes = encode(lines, encoding, cp);
    QCOMPARE(int(encoding), int(Encoding::Utf8Bom));
    QCOMPARE(decode(bytes, cp).lines, lines);
}

// No application object is created, as these routerfile functions are called without one.
QTEST_APPLESS_MAIN(TestRouterFile)
#include "tst_tools_routerfile.moc"
