// Parameter files (JSON and CSV) written and read back, damaged files refused with a
// reason, and the two comparisons: a file against the readings now, two boosters.
#include "protocol/parameterset.h"

#include <QtTest>

using namespace parameterset;

// Registers Format with Qt's meta-type system, which QTest::addColumn<Format> and QFETCH(Format,
// ...) need in order to carry the enum as a data column.
Q_DECLARE_METATYPE(parameterset::Format)

namespace {

// Readings and head fields are chosen to need CSV quoting: a comma and doubled quotes in the
// equipment name, and a reading name with a comma, quotes and a line break. The readings also
// cover a negative number, an empty value, both settable states and a code with a hex letter.
ParameterSet sample()
{
    ParameterSet s;
    s.modelType = "0C";
    s.modelName = "Redwood2";
    s.equipmentCode = "ORV-0042";
    s.equipmentName = "Dock, \"north\" side";
    // UTC with whole seconds, so the saved time survives a text round trip unchanged;
    // damagedFilesAreRefused replaces the exact time text the JSON writer produces from this
    // value.
    s.saved = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5), Qt::UTC);
    s.readings = {{"0470", "Uplink Attenuation", "12", "dB", true},
                  {"0410", "RF Switch", "ON", "", true},
                  {"0503", "Alarm, text \"quoted\"\nsecond line", "-45.5", "dBm", false},
                  {"0A10", "Empty value", "", "", false}};
    return s;
}

// Damaged-file rows edit these bytes by text replacement, so each replaced text must occur
// verbatim in the writer's output; if it did not, replace would change nothing and the read would
// succeed, failing the row.
QByteArray validJson()
{
    return write(sample(), Format::Json);
}

QByteArray validCsv()
{
    return write(sample(), Format::Csv);
}

} // namespace

class TestParameterSet : public QObject
{
    Q_OBJECT
private slots:
    // The lead column is prepended to some fields: an empty lead gives a plain round trip, and
    // U+FEFF checks that a byte order mark inside a text is kept and not taken for the file's own.
    void roundTrip_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("lead");
        QTest::newRow("json") << Format::Json << QString();
        QTest::newRow("csv") << Format::Csv << QString();
        // Found by fuzzing: the JSON reader drops a byte order mark that opens a text.
        QTest::newRow("json, texts opening with a byte order mark") << Format::Json << QString(QChar(0xFEFF));
        QTest::newRow("csv, texts opening with a byte order mark") << Format::Csv << QString(QChar(0xFEFF));
    }
    void roundTrip()
    {
        QFETCH(Format, format);
        QFETCH(QString, lead);
        ParameterSet s = sample();
        // The lead goes on a head field, the equipment code, the first reading's value and the
        // last reading's name, so both the head section and the first and last rows carry it.
        s.equipmentName.prepend(lead);
        s.equipmentCode.prepend(lead);
        s.readings.first().value.prepend(lead);
        s.readings.last().name.prepend(lead);
        // read is given no format, so it has to tell JSON from CSV by the bytes alone.
        const ReadResult r = read(write(s, format));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.set, s);
    }

    // Texts a spreadsheet would run as formulas are marked in the file and read back as
    // they were.
    void hostileCellsReadBackIdentical_data()
    {
        // inFile is the exact byte run the CSV must contain for the text, proving how it was
        // marked or quoted.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("inFile");
        QTest::newRow("formula") << "=1+2" << QByteArray("'=1+2");
        QTest::newRow("command") << "=cmd|' /C calc'!A0" << QByteArray("'=cmd|' /C calc'!A0");
        QTest::newRow("plus") << "+A1" << QByteArray("'+A1");
        QTest::newRow("minus") << "-A1" << QByteArray("'-A1");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        // A carriage return also forces quoting, so the apostrophe mark sits inside the quotes.
        QTest::newRow("carriage return") << "\r=1" << QByteArray("\"'\r=1\"");
        // A text already opening with an apostrophe gets a second one, so reading back can strip
        // exactly one mark and still return "'=1".
        QTest::newRow("already marked") << "'=1" << QByteArray("''=1");
        // The surrounding commas prove "-45.5" is a whole, unmarked field: a leading minus is
        // marked only when the text is not a plain number, unlike "-A1" above.
        QTest::newRow("plain negative number") << "-45.5" << QByteArray(",-45.5,");
    }
    void hostileCellsReadBackIdentical()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, inFile);
        ParameterSet s = sample();
        // The same text goes into a head field, a reading value and a reading name, so head lines
        // and reading rows are both checked.
        s.equipmentName = text;
        s.readings[1].value = text;
        s.readings[2].name = text;
        const QByteArray bytes = write(s, Format::Csv);
        QVERIFY2(bytes.contains(inFile), bytes.constData());
        const ReadResult r = read(bytes);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.set, s);

        // The text appears three times in the booster sheet: as the first booster's column
        // heading, as the row's name and as its first value; "-3" and "South" never contain it.
        const QByteArray compared = boostersCsv({{"0470", text, "dB", text, "-3", true}}, text, "South");
        // For the plain number row the commas are cut off before counting: ",-45.5," has size 7,
        // and mid(1, 5) gives "-45.5".
        QCOMPARE(compared.count(inFile.startsWith(',') ? inFile.mid(1, inFile.size() - 2) : inFile), 3);
    }

    void lowerCaseCodesAreTakenUpperCase()
    {
        QByteArray csv = validCsv();
        // The reading rows end with CRLF and begin with the code, so "\r\n0A10," matches only the
        // start of the 0A10 row.
        csv.replace("\r\n0A10,", "\r\n0a10,");
        csv.replace("Model Type,0C", "Model Type,0c");
        const ReadResult r = read(csv);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.set.readings.last().code, QString("0A10"));
        QCOMPARE(r.set.modelType, QString("0C"));
    }

    // Only the file name's own suffix counts, compared without regard to case; anything but .csv,
    // including no suffix or a folder named *.csv, gives Json.
    void formatFromFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Format>("format");
        QTest::newRow("json") << "a.json" << Format::Json;
        QTest::newRow("csv") << "a.csv" << Format::Csv;
        QTest::newRow("CSV upper") << "A.CSV" << Format::Csv;
        QTest::newRow("no suffix") << "params" << Format::Json;
        QTest::newRow("csv in folder only") << "/tmp/x.csv/params.json" << Format::Json;
    }
    void formatFromFileName()
    {
        QFETCH(QString, name);
        QFETCH(Format, format);
        QCOMPARE(formatForFileName(name), format);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row's expected reason only has to be contained in the error text, not match it
        // whole.
        QTest::addColumn<QString>("reason"); // part of the error
        const QByteArray json = validJson();
        const QByteArray csv = validCsv();
        auto jsonWith = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray b = json;
            b.replace(from, to);
            return b;
        };
        auto csvWith = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray b = csv;
            b.replace(from, to);
            return b;
        };
        QTest::newRow("empty") << QByteArray() << "empty";
        QTest::newRow("blanks") << QByteArray("  \n\t") << "empty";
        // Half the bytes cut the JSON mid-document, so the parser fails before any field is
        // checked.
        QTest::newRow("json cut short") << json.left(json.size() / 2) << "not valid JSON";
        QTest::newRow("json array") << QByteArray("[1,2]") << "not a parameter file";
        QTest::newRow("json other format") << jsonWith("Orvane parameter set", "Something else") << "not a parameter file";
        // The space after the colon matches the indented form the JSON writer produces.
        QTest::newRow("json newer version") << jsonWith("\"version\": 1", "\"version\": 2") << "version";
        QTest::newRow("json model not hex") << jsonWith("\"0C\"", "\"ZZ\"") << "model type";
        QTest::newRow("json model missing") << jsonWith("\"modelType\"", "\"modelKind\"") << "modelType";
        QTest::newRow("json bad time") << jsonWith("2026-12-13T09:30:05Z", "yesterday") << "saved";
        // A value must be a JSON string; the number 12 is refused even though its text is the
        // same.
        QTest::newRow("json value a number") << jsonWith("\"value\": \"12\"", "\"value\": 12") << "value";
        QTest::newRow("json settable a text") << jsonWith("\"settable\": true", "\"settable\": \"yes\"") << "settable";
        QTest::newRow("json short code") << jsonWith("\"0470\"", "\"470\"") << "four hex digits";
        // Renaming 0410 to 0470 gives two readings with one code.
        QTest::newRow("json code twice") << jsonWith("\"0410\"", "\"0470\"") << "listed twice";
        QTest::newRow("json parameters missing") << jsonWith("\"parameters\"", "\"params\"") << "parameters";
        // A closing brace after a complete document still counts as invalid JSON.
        QTest::newRow("json trailing garbage") << json + "}" << "not valid JSON";
        // The explicit length keeps the leading zero byte, which would otherwise end the literal
        // at once.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF garbage", 13) << "not a parameter file";
        QTest::newRow("csv other first line") << csvWith("Orvane parameter set,1", "Code,Name") << "not a parameter file";
        QTest::newRow("csv newer version") << csvWith("Orvane parameter set,1", "Orvane parameter set,2") << "version";
        QTest::newRow("csv no heading") << csvWith("Code,Name,Value,Unit,Settable", "Code,Name,Value") << "heading";
        // "0470,12" leaves the row with two fields instead of the heading's five.
        QTest::newRow("csv short row") << csvWith("0470,Uplink Attenuation,12,dB,Yes", "0470,12") << "fields";
        QTest::newRow("csv settable maybe") << csvWith("12,dB,Yes", "12,dB,Maybe") << "Settable";
        // The appended quote is never closed before the end of the file.
        QTest::newRow("csv open quote") << csv + "\"0B00,x" << "quoted field";
        // Text right after a closing quote, before the next comma, is refused.
        QTest::newRow("csv text after quote") << csvWith("\"Dock, \"\"north\"\" side\"", "\"Dock\"x") << "quoted field";
        QTest::newRow("csv saved missing") << csvWith("Saved,", "Stored,") << "Saved";
        // Head lines must hold exactly two fields, a name and a value.
        QTest::newRow("csv head line of three") << csvWith("Model,Redwood2", "Model,Redwood2,extra") << "name and a value";
        QTest::newRow("csv code not hex") << csvWith("0470,", "04G0,") << "four hex digits";
        // The file is all blanks, yet the error names the size, not emptiness, so the size limit
        // is checked first.
        QTest::newRow("too large") << QByteArray(kMaxFileBytes + 1, ' ') << "larger than";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const ReadResult r = read(bytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(reason), qPrintable(r.error));
    }

    // unknownCodes returns the set's reading codes missing from the given list, in the set's
    // reading order: the sample holds 0470, 0410, 0503, 0A10, so leaving out 0410 and 0A10 gives
    // 0470, 0503.
    void unknownCodesInFileOrder()
    {
        const QStringList unknown = unknownCodes(sample(), {"0410", "0A10"});
        QCOMPARE(unknown, (QStringList{"0470", "0503"}));
        QVERIFY(unknownCodes(sample(), {"0470", "0410", "0503", "0A10"}).isEmpty());
    }

    void sameValue_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "ON" << "ON" << true;
        // Blanks around a value are ignored, and numbers compare by value, so "12" and "12.0" are
        // the same.
        QTest::newRow("blanks") << " 12 " << "12" << true;
        QTest::newRow("decimals") << "12" << "12.0" << true;
        QTest::newRow("negative") << "-3.5" << "-3.50" << true;
        QTest::newRow("case counts") << "ON" << "On" << false;
        QTest::newRow("numbers differ") << "12" << "13" << false;
        // An empty value is not taken as zero, and "12dB" is not read as the number 12.
        QTest::newRow("empty and zero") << "" << "0" << false;
        QTest::newRow("text and number") << "12dB" << "12" << false;
    }
    void sameValue()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(parameterset::sameValue(a, b), same);
        // Both argument orders are checked, so the comparison must be symmetric.
        QCOMPARE(parameterset::sameValue(b, a), same);
    }

    void comparisonAndChangedOnlyFilter()
    {
        const QList<Reading> now = {{"0470", "Attenuation UL", "12.0", "dB", true},
                                    {"0410", "RF Switch", "OFF", "", true},
                                    {"0503", "Input Power", "-40", "dBm", false},
                                    {"0999", "Not in file", "1", "", false}};
        const QList<Reading> file = {{"0410", "RF Switch (old name)", "ON", "", true},
                                     {"0470", "Attenuation", "12", "dB", true},
                                     {"0503", "Input Power", "-45.5", "dBm", false},
                                     {"0600", "Not shown now", "7", "s", true}};
        // Rows follow the file's order; 0999, present only now, is left out. Names and units come
        // from the current readings where present, so 0410 shows "RF Switch" and not the file's
        // name. Only 0470 and 0410, the codes in the third argument, come out settable. Changed
        // uses sameValue, so "12.0" against "12" is not changed.
        const QList<ComparedRow> rows = compare(now, file, {"0470", "0410"});
        QCOMPARE(rows.size(), 4); // the file's rows, in file order
        QCOMPARE(rows.at(0), (ComparedRow{"0410", "RF Switch", "", "OFF", "ON", true, true}));
        QCOMPARE(rows.at(1), (ComparedRow{"0470", "Attenuation UL", "dB", "12.0", "12", true, false}));
        QCOMPARE(rows.at(2), (ComparedRow{"0503", "Input Power", "dBm", "-40", "-45.5", false, true}));
        // Not shown now: changed, named as the file names it, and not settable now.
        QCOMPARE(rows.at(3), (ComparedRow{"0600", "Not shown now", "s", "", "7", false, true}));

        QCOMPARE(visibleRows(rows, false), (QList<int>{0, 1, 2, 3}));
        // With the changed-only filter, visibleRows gives the indexes of changed rows: 1 (0470) is
        // dropped.
        QCOMPARE(visibleRows(rows, true), (QList<int>{0, 2, 3}));
        QVERIFY(visibleRows({}, true).isEmpty());
    }

    void boostersSideBySide()
    {
        const QList<Reading> a = {{"0470", "Attenuation", "12", "dB", true}, {"0410", "RF Switch", "ON", "", true},
                                  {"0503", "Input Power", "-40", "dBm", false}};
        const QList<Reading> b = {{"0503", "Input Power", "-40.0", "dBm", false}, {"0470", "Attenuation", "15", "dB", true},
                                  {"0600", "Timer", "7", "s", true}};
        // The result holds every code from either list, in ascending code order whatever the input
        // order. A value missing on one side is empty and counts as differing, and "-40" against
        // "-40.0" does not differ, as in sameValue.
        const QList<BoosterRow> rows = compareBoosters(a, b);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (BoosterRow{"0410", "RF Switch", "", "ON", "", true}));
        QCOMPARE(rows.at(1), (BoosterRow{"0470", "Attenuation", "dB", "12", "15", true}));
        QCOMPARE(rows.at(2), (BoosterRow{"0503", "Input Power", "dBm", "-40", "-40.0", false}));
        QCOMPARE(rows.at(3), (BoosterRow{"0600", "Timer", "s", "", "7", true}));

        const QByteArray csv = boostersCsv(rows, "North, 1", "South");
        // The sheet opens with a UTF-8 byte order mark, and lines end with CRLF, so splitting on
        // '\n' leaves a '\r' on each line.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> lines = csv.mid(3).split('\n');
        QCOMPARE(lines.at(0), QByteArray("Code,Name,\"North, 1\",South,Unit,Differs\r"));
        QCOMPARE(lines.at(2), QByteArray("0470,Attenuation,12,15,dB,Yes\r"));
        QCOMPARE(lines.at(3), QByteArray("0503,Input Power,-40,-40.0,dBm,No\r"));
    }

    void cachedObjectsOfOneBooster()
    {
        const QStringList cache = {"AB#:0A70040C", "ABC#:0A700401", "AB#1:05100400", "AB#x:0599", "ZZ#:01", "AB#2"};
        // Every tab's entry of the booster, not those of a code it begins, nor a malformed key.
        QCOMPARE(cachedObjects(cache, "AB"), QString("0A70040C05100400"));
        QCOMPARE(cachedObjects(cache, "ABC"), QString("0A700401"));
        QVERIFY(cachedObjects(cache, "A").isEmpty());
        QVERIFY(cachedObjects({}, "AB").isEmpty());
    }

    void csvFieldQuoting_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
        // An empty text stays empty rather than becoming a quoted "".
        QTest::newRow("empty") << "" << "";
        QTest::newRow("formula") << "=1+2" << "'=1+2";
    }
    void csvFieldQuoting()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(csvField(in), out);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestParameterSet)
#include "tst_parameterset.moc"
