/*
 * Checks IniFile against settings files as older clients left them: CRLF lines, a one-byte code
 * page, UTF-16 or UTF-8 with a byte order mark, and damaged lines. Reads ignore the case of
 * section and key names, trim surrounding blanks, keep commas inside a value and fall back to the
 * caller's default. Writes edit the file in place and keep comments and other sections. They turn
 * the whole file UTF-8 once a value will not fit the one-byte code page, or when the file was
 * UTF-16. Each test builds its file in a fresh QTemporaryDir.
 */
#include "app/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Text as an editor saves it as "Unicode": the byte order mark, then UTF-16.
    static QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
    {
        // WriteBom puts the byte order mark first, so IniFile has to find the encoding from the
        // mark instead of assuming one byte per character.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A missing or unreadable file reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void readsOldClientFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray old = "[Set]\r\nServerPort=6000\r\nUserName=a,b\r\nServerIp= host.example \r\n"
                               "RemoteMode=0\r\nComName=COM3\r\n[DefaultVersion]\r\nVersion1=V1.2,X\r\n";
        QTest::newRow("integer text") << old << "Set" << "ServerPort" << "6000";
        QTest::newRow("comma stays one value") << old << "Set" << "UserName" << "a,b";
        QTest::newRow("blanks around trimmed") << old << "Set" << "ServerIp" << "host.example";
        QTest::newRow("names ignore case") << old << "set" << "remotemode" << "0";
        QTest::newRow("other section") << old << "DefaultVersion" << "Version1" << "V1.2,X";
        QTest::newRow("missing key gives default") << old << "Set" << "Nothing" << "<def>";
        QTest::newRow("key of another section not seen") << old << "DefaultVersion" << "ComName" << "<def>";
        // A byte above 0x7F that is not valid UTF-8 is read through the one-byte code page.
        QTest::newRow("latin-1 bytes") << QByteArray("[Set]\nUserName=Jos\xe9\n") << "Set" << "UserName"
                                       << QString::fromUtf8("José");
        const QString unicode = QString::fromUtf8("[Set]\r\nUserName=Ren\u00e9e \u0141\r\nServerPort=6000\r\n");
        QTest::newRow("UTF-16LE with byte order mark") << utf16(unicode, QStringConverter::Utf16LE) << "Set"
                                                       << "UserName" << QString::fromUtf8("Ren\u00e9e \u0141");
        QTest::newRow("UTF-16LE number") << utf16(unicode, QStringConverter::Utf16LE) << "Set" << "ServerPort"
                                         << "6000";
        QTest::newRow("UTF-16BE with byte order mark") << utf16(unicode, QStringConverter::Utf16BE) << "Set"
                                                       << "UserName" << QString::fromUtf8("Ren\u00e9e \u0141");
        QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBF[Set]\r\nServerPort=6000\r\n") << "Set"
                                                    << "ServerPort" << "6000";
        // Lines without '=' and a header without its closing bracket are skipped. The later
        // complete [Set] opens the section and the bare "x" is ignored, so ServerPort reads 7.
        QTest::newRow("damaged lines skipped") << QByteArray("garbage\x01\x02\n[Set\nServerPort\n[Set]\nx\nServerPort=7\n")
                                               << "Set" << "ServerPort" << "7";
    }
    void readsOldClientFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        writeFile(path, content);
        IniFile ini(path);
        QCOMPARE(ini.readString(section, key, "<def>"), expected);
    }

    void typedReadsFallBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        writeFile(path, "[Set]\nServerPort=abc\nAlarmFlash=1\nBaudRate=\nOff=0\n");
        IniFile ini(path);
        // Text that is not a number, or an empty value, gives the default rather than 0.
        QCOMPARE(ini.readInteger("Set", "ServerPort", 5212), 5212);
        QCOMPARE(ini.readInteger("Set", "BaudRate", 9600), 9600);
        // "1" reads true and "0" reads false; only an absent key gives the default.
        QCOMPARE(ini.readBool("Set", "AlarmFlash", false), true);
        QCOMPARE(ini.readBool("Set", "Off", true), false);
        QCOMPARE(ini.readBool("Set", "Missing", true), true);
    }

    void writesInPlaceAndKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        writeFile(path, "; kept comment\r\n[Set]\r\nUserName=old\r\nServerPort=5212\r\n\r\n[Other]\r\nA=1\r\n");
        IniFile ini(path);
        QVERIFY(ini.writeString("Set", "UserName", "x,y;z=w"));
        QVERIFY(ini.writeBool("Set", "AlarmFlash", true));
        QVERIFY(ini.writeString("New", "Key", ""));
        const QByteArray bytes = readFile(path);
        QVERIFY(bytes.contains("; kept comment"));
        QVERIFY(bytes.contains("[Other]\r\nA=1"));
        QVERIFY(bytes.contains("UserName=x,y;z=w\r\n"));
        // A new key in an existing section goes at the end of that section, before the next
        // header, not at the end of the file.
        QVERIFY(bytes.indexOf("AlarmFlash=1") < bytes.indexOf("[Other]"));   // stays in its section
        // A new section is appended with its header and key, using the file's CRLF endings. An
        // empty value is written as "Key=".
        QVERIFY(bytes.contains("[New]\r\nKey=\r\n"));

        IniFile again(path);
        QCOMPARE(again.readString("Set", "UserName", ""), QString("x,y;z=w"));
        QVERIFY(again.valueExists("New", "Key"));
        // A stored empty value reads as empty, not as the default.
        QCOMPARE(again.readString("New", "Key", "-1"), QString());
    }

    // A file in its one-byte code page keeps its bytes while what is written fits; a
    // value the code page cannot hold turns the file UTF-8 (no "?" in place of the
    // characters), the older values with it.
    void valueOutsideTheCodePageTurnsTheFileUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        writeFile(path, "[Set]\r\nUserName=Jos\xe9\r\nServerIp=host\r\n");
        IniFile ini(path);
        QVERIFY(ini.writeString("Set", "UserName", QString::fromUtf8("Ren\u00e9e \u20ac")));
        // This value still fits the code page, so the file keeps one byte per character.
        QVERIFY(readFile(path).contains("UserName=Ren\xe9" "e \x80\r\n"));
        QVERIFY(ini.writeString("Set", "Note", QString::fromUtf8("Jos\u00e9")));
        // Ł does not fit the code page, so this write re-encodes the whole file, including the
        // Note and ServerIp lines written earlier.
        QVERIFY(ini.writeString("Set", "UserName", QString::fromUtf8("\u0141ukasz")));
        const QByteArray bytes = readFile(path);
        QVERIFY(bytes.contains(QString::fromUtf8("UserName=\u0141ukasz\r\n").toUtf8()));
        QVERIFY(bytes.contains(QString::fromUtf8("Note=Jos\u00e9\r\n").toUtf8()));
        // No character was replaced by '?' during re-encoding.
        QVERIFY(!bytes.contains('?'));
        const IniFile back(path);
        QCOMPARE(back.readString("Set", "UserName", ""), QString::fromUtf8("\u0141ukasz"));
        QCOMPARE(back.readString("Set", "Note", ""), QString::fromUtf8("Jos\u00e9"));
        QCOMPARE(back.readString("Set", "ServerIp", ""), QString("host"));
    }

    // A file saved as UTF-16 keeps every value through a write, which turns it UTF-8.
    void utf16FileSurvivesAWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        writeFile(path, utf16(QString::fromUtf8("[Set]\r\nUserName=Ren\u00e9e\r\nServerIp=host\r\n"
                                                "[DefaultVersion]\r\nVersion1=V1.2,X\r\n"),
                              QStringConverter::Utf16LE));
        IniFile ini(path);
        QVERIFY(ini.writeInteger("Set", "ServerPort", 5300));
        const QByteArray bytes = readFile(path);
        // No zero bytes remain, so the file is no longer UTF-16. The exact compare below also
        // shows that no byte order mark is written and that ServerPort goes at the end of [Set],
        // before [DefaultVersion].
        QVERIFY(!bytes.contains('\0'));
        QCOMPARE(bytes, QString::fromUtf8("[Set]\r\nUserName=Ren\u00e9e\r\nServerIp=host\r\nServerPort=5300\r\n"
                                          "[DefaultVersion]\r\nVersion1=V1.2,X\r\n")
                            .toUtf8());
        const IniFile back(path);
        QCOMPARE(back.readString("Set", "UserName", ""), QString::fromUtf8("Ren\u00e9e"));
        QCOMPARE(back.readInteger("Set", "ServerPort", 0), 5300);
        QCOMPARE(back.readString("DefaultVersion", "Version1", ""), QString("V1.2,X"));
    }

    void missingFileCreatedOnFirstWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        IniFile ini(path);
        QCOMPARE(ini.readInteger("Set", "ServerPort", 5212), 5212);
        // A read of a missing file creates nothing; the first write creates it.
        QVERIFY(!QFile::exists(path));
        QVERIFY(ini.writeInteger("Set", "ServerPort", 5300));
        QVERIFY(QFile::exists(path));
        QCOMPARE(IniFile(path).readInteger("Set", "ServerPort", 0), 5300);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_app_settings.moc"
