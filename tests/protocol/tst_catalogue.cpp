/*
 * Unit tests for the parameter catalogue. It reads ten tables from an in-memory database in a
 * fixed order, fills lookup containers and offers static helpers for display text, code-range
 * expansion, per-model names and range hints. The load tests add rows to a sample or empty
 * database and check three things: how a bad row is reported as a CatalogueError with its table,
 * row and reason; which tables are filled when loading stops; and that a reload first drops what
 * an earlier load held. The remaining tests check lookup defaults, the parsing rules of the
 * helpers, and how hint conditions are evaluated or raise ConversionError.
 */
#include "tst_catalogue_memorydb.h"

#include "protocol/conversionerror.h"

#include <QtTest>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data supplies rows for the slot of the same name without the suffix,
    // and QtTest runs that slot once per row.
    void load_readsTablesInOrder();
    void load_fillsContainers();
    void load_errorEndsAtRow_data();
    void load_errorEndsAtRow();
    void load_unreadableTable();
    void load_failedReloadLeavesNoOldTables();
    void displayPart_data();
    void displayPart();
    void expandCodeRanges_data();
    void expandCodeRanges();
    void expandCodeRanges_capsAtThousandSteps_data();
    void expandCodeRanges_capsAtThousandSteps();
    void lookups_defaults();
    void enumerations_data();
    void enumerations();
    void paramNameForType_data();
    void paramNameForType();
    void hint_operators_data();
    void hint_operators();
    void hint_itemSelection();
    void hint_conversionErrors_data();
    void hint_conversionErrors();
};

void TestCatalogue::load_readsTablesInOrder()
{
    // readOrder lists the tables in the order the loader read them, on a database nobody has read
    // yet.
    MemoryDatabase db = sampleCatalogueDb();
    Catalogue c;
    c.LoadLocalParameterList(db);
    // load_errorEndsAtRow relies on this same order to decide which tables must be filled or empty
    // after a failure.
    QCOMPARE(db.readOrder(),
             QStringList({"ParamProperty", "MapCommFlag", "ResponseFlag", "UnitName", "ProportionalName", "CommError",
                          "CodeName", "EquipmentType", "TypeParameterString", "ParameterHint"}));
}

void TestCatalogue::load_fillsContainers()
{
    const Catalogue c = sampleCatalogue();

    // The sample database holds eleven ParamProperty rows, each found again by its four-character
    // code.
    QCOMPARE(c.lstParamProperty.size(), 11);
    const TParameterRecord *port = c.findParam("0131");
    QVERIFY(port);
    QCOMPARE(port->Flag, QString("1"));
    QCOMPARE(port->ParamType, QString("16"));
    QCOMPARE(port->ParamUnit, QString("00"));
    QCOMPARE(port->CanSet, QString("01"));
    QCOMPARE(port->Len, QString("05"));
    // ParamName keeps every model's entry in one text, each of the form type*label:name;& and
    // picked apart by ParamNameForType.
    QCOMPARE(port->ParamName, QString("01*Port:Server Port;&02*b: Port Two ;&"));

    // Display parts: after the first "&", trimmed; whole text trimmed without "&".
    QCOMPARE(c.GetMapCommFlag("02"), QString("Query"));
    QCOMPARE(c.GetMapCommFlag("03"), QString("Set"));
    QCOMPARE(c.GetResponseFlag("01"), QString("Conditional"));
    QCOMPARE(c.GetUnit("02"), QString("dBm"));
    QCOMPARE(c.GetCommError("2"), QString("Set value out of range"));
    // Divisors stay exactly as stored.
    QCOMPARE(c.GetProportional("66"), QString(" x&7 "));
    QCOMPARE(c.GetProportional("61"), QString("10"));

    // CodeName rows are grouped by code into number#label strings in table order, so a code with
    // no rows has no list at all.
    QCOMPARE(c.lstCodeNameParam.value("0430"), QStringList({"0#SIM 1", "1#SIM 2", "2#Auto"}));
    QCOMPARE(c.lstCodeNameParam.value("0431"), QStringList({"5#Five"}));
    // Model numbers are not padded, so "20" stands beside "1" and "2" in one list.
    QCOMPARE(c.lstEquipmentType, QStringList({"1#Alder", "2#Linden", "20#Cypress"}));

    // Model lists are stored as raw text, keeping empty items and a lone ";".
    QCOMPARE(c.lstTypeParameterString.value("01"), QString("0410;0411;0470;;000"));
    QCOMPARE(c.lstTypeParameterString.value("02"), QString(";"));

    // The sample puts one hint in each of the two hint lists; the first covers every model, with
    // type 0.
    QCOMPARE(int(c.lstParameterHint1.size()), 1);
    // The stored code string is already expanded, one code per item, from a range in the database.
    QCOMPARE(c.lstParameterHint1[0].ParameterCodeStr, QString("0410;0411;0412;0413;"));
    QCOMPARE(int(c.lstParameterHint1[0].EquipmentType), 0);
    QCOMPARE(c.lstParameterHint1[0].ValueRange, QString(">=<=:0 31;"));
    QCOMPARE(c.lstParameterHint1[0].HintContent, QString("Attenuation 0-31 dB"));
    QCOMPARE(int(c.lstParameterHint2.size()), 1);
    QCOMPARE(int(c.lstParameterHint2[0].EquipmentType), 2);
}

void TestCatalogue::load_errorEndsAtRow_data()
{
    // Each row names a table, a row the loader accepts, a row it must reject, and a piece of the
    // expected reason.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("goodRow");
    QTest::addColumn<QStringList>("badRow");
    QTest::addColumn<QString>("reasonPart");

    // The same row added twice gives a duplicate key on its first column.
    const QStringList pp1 = {"0100", "1", "12", "00", "00", "04", "01*a:A;&"};
    QTest::newRow("ParamProperty duplicate") << "ParamProperty" << pp1 << pp1 << "duplicate key \"0100\"";
    QTest::newRow("MapCommFlag duplicate") << "MapCommFlag" << QStringList{"09", "a&b"} << QStringList{"09", "c"}
                                           << "duplicate key";
    QTest::newRow("ResponseFlag duplicate") << "ResponseFlag" << QStringList{"09", "x"} << QStringList{"09", "y"}
                                            << "duplicate key";
    QTest::newRow("UnitName duplicate") << "UnitName" << QStringList{"09", "x"} << QStringList{"09", "y"}
                                        << "duplicate key";
    QTest::newRow("ProportionalName duplicate") << "ProportionalName" << QStringList{"69", "5"}
                                                << QStringList{"69", "6"} << "duplicate key";
    QTest::newRow("CommError duplicate") << "CommError" << QStringList{"9", "x"} << QStringList{"9", "y"}
                                         << "duplicate key";
    QTest::newRow("TypeParameterString duplicate") << "TypeParameterString" << QStringList{"09", "0410;"}
                                                   << QStringList{"09", "0411;"} << "duplicate key";
    // The second hint column is the model type. It must be a decimal number that fits in a byte,
    // so "0x1", "" and "300" are each rejected.
    QTest::newRow("hint type not decimal") << "ParameterHint" << QStringList{"0500;", "3", ">:1;", "h", "1"}
                                           << QStringList{"0501;", "0x1", ">:1;", "h", "1"} << "0x1";
    QTest::newRow("hint type empty") << "ParameterHint" << QStringList{"0500;", "3", ">:1;", "h", "1"}
                                     << QStringList{"0501;", "", ">:1;", "h", "1"} << "not a valid integer";
    QTest::newRow("hint type beyond a byte") << "ParameterHint" << QStringList{"0500;", "3", ">:1;", "h", "1"}
                                             << QStringList{"0501;", "300", ">:1;", "h", "1"} << "300";
    // A code range whose start is not four hex digits fails the hint table, with "code range" in
    // the reason.
    QTest::newRow("hint range not hex") << "ParameterHint" << QStringList{"0500;", "3", ">:1;", "h", "1"}
                                        << QStringList{"05G0-0503;", "0", ">:1;", "h", "1"} << "code range";
}

void TestCatalogue::load_errorEndsAtRow()
{
    QFETCH(QString, table);
    QFETCH(QStringList, goodRow);
    QFETCH(QStringList, badRow);
    QFETCH(QString, reasonPart);

    // The sample already fills every keyed table, so without the good row the bad one still lands
    // after existing rows.
    MemoryDatabase db = sampleCatalogueDb();
    // Keyed tables already hold rows: the good row comes after them, the bad one last.
    db.addRow(table, goodRow);
    db.addRow(table, badRow);
    // Reading the table back counts its rows. The bad row was added last, so its one-based number
    // equals that count, for example 5 when three sample rows and the good row precede it.
    DbTable t;
    db.readTable(table, t);
    const int badRowNumber = t.rows.size();

    Catalogue c;
    // QFAIL marks the case failed when no exception comes; a thrown CatalogueError skips it.
    try {
        c.LoadLocalParameterList(db);
        QFAIL("load accepted a bad row");
    } catch (const CatalogueError &e) {
        QCOMPARE(e.table(), table);
        QCOMPARE(e.row(), badRowNumber);
        QVERIFY2(e.reason().contains(reasonPart), qPrintable(e.reason()));
        // The text from what() also names the table, so a log shows where loading stopped.
        QVERIFY(QString::fromStdString(e.what()).contains(table));
    }

    const QStringList order = {"ParamProperty", "MapCommFlag", "ResponseFlag", "UnitName", "ProportionalName",
                               "CommError", "CodeName", "EquipmentType", "TypeParameterString", "ParameterHint"};
    const int failed = order.indexOf(table);
    // Sizes follow the order list, with the two hint lists counted as one table.
    const QList<qsizetype> sizes = {c.lstParamProperty.size(),
                                    c.lstMapCommFlag.size(),
                                    c.lstResponseFlag.size(),
                                    c.lstUnitNameParam.size(),
                                    c.lstProportionalNameParam.size(),
                                    c.lstCommError.size(),
                                    c.lstCodeNameParam.size(),
                                    c.lstEquipmentType.size(),
                                    c.lstTypeParameterString.size(),
                                    qsizetype(c.lstParameterHint1.size() + c.lstParameterHint2.size())};
    // Tables read before the failing one must still hold rows, tables after it must be empty, and
    // the failing one keeps only what came before the bad row.
    for (int i = 0; i < order.size(); ++i) {
        if (i < failed) {
            QVERIFY2(sizes[i] > 0, qPrintable(order[i] + " lost its rows"));
        } else if (i > failed) {
            QVERIFY2(sizes[i] == 0, qPrintable(order[i] + " was loaded after the error"));
        } else {
            // The table at fault keeps exactly the rows before the bad one.
            QVERIFY2(sizes[i] == badRowNumber - 1 || order[i] == "ParameterHint",
                     qPrintable(QString("%1 holds %2 rows").arg(order[i]).arg(sizes[i])));
        }
    }
    // The failing hint table is checked here instead: the good row joins the sample's hint in the
    // first list, which is left with 2 items.
    if (table == "ParameterHint") {
        QCOMPARE(int(c.lstParameterHint1.size()), 2); // the sample's hint and the good row
        QCOMPARE(c.lstParameterHint1.back().ParameterCodeStr, QString("0500;"));
    }
}

void TestCatalogue::load_unreadableTable()
{
    MemoryDatabase db = sampleCatalogueDb();
    // A table that cannot be read fails as a whole, so the error carries row 0 and the database's
    // own reason.
    db.setUnreadable("CodeName");
    Catalogue c;
    try {
        c.LoadLocalParameterList(db);
        QFAIL("load ignored an unreadable table");
    } catch (const CatalogueError &e) {
        QCOMPARE(e.table(), QString("CodeName"));
        QCOMPARE(e.row(), 0);
        QVERIFY(e.reason().contains("no such table"));
    }
    // CommError, read before CodeName, still answers after the failure.
    QCOMPARE(c.GetCommError("1"), QString("Object identifier unknown"));
    QVERIFY(c.lstCodeNameParam.isEmpty());
    QVERIFY(c.lstEquipmentType.isEmpty());
    // The loader stops at the unreadable table: the table after it was never asked for.
    QCOMPARE(db.readOrder().last(), QString("CodeName"));
}

void TestCatalogue::load_failedReloadLeavesNoOldTables()
{
    // Starts from a full catalogue, so leftovers of the earlier load would show below.
    Catalogue c = sampleCatalogue();
    QVERIFY(!c.lstEquipmentType.isEmpty());

    MemoryDatabase db = emptyCatalogueDb();
    // The second row repeats key "01", so the load fails inside MapCommFlag.
    db.addRow("MapCommFlag", {"01", "a"});
    db.addRow("MapCommFlag", {"01", "b"});
    QVERIFY_THROWS_EXCEPTION(CatalogueError, c.LoadLocalParameterList(db));
    // Nothing of the earlier load survives beside the half-loaded new tables.
    QVERIFY(c.lstParamProperty.isEmpty());
    // MapCommFlag keeps its first row, read before the duplicate; the earlier 11 ParamProperty
    // rows are gone, although the new ParamProperty table was empty.
    QCOMPARE(c.lstMapCommFlag.size(), 1);
    QVERIFY(c.lstEquipmentType.isEmpty());
    QVERIFY(c.lstTypeParameterString.isEmpty());
    QVERIFY(c.lstParameterHint1.empty());
}

// displayPart keeps the text after the first "&", trimmed, or the whole text trimmed when there is
// none: "q & Query " gives "Query" and "a&b&c" gives "b&c".
void TestCatalogue::displayPart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pair") << "x&Query" << "Query";
    QTest::newRow("blanks no amp") << "  Set  " << "Set";
    QTest::newRow("pair with blanks") << "q & Query " << "Query";
    QTest::newRow("first amp only") << "a&b&c" << "b&c";
    QTest::newRow("amp only") << "&" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCatalogue::displayPart()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Catalogue::displayPart(name), expected);
}

// expandCodeRanges rewrites the string in place and returns false when a range start is not four
// hex digits. Each start-end item becomes start, then the following codes as four upper-case hex
// digits, up to the end.
void TestCatalogue::expandCodeRanges_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simple") << "0401-0404;" << true << "0401;0402;0403;0404;";
    QTest::newRow("range then code") << "0450-0453;0470;" << true << "0450;0451;0452;0453;0470;";
    QTest::newRow("code then range") << "0470;0450-0451;" << true << "0470;0450;0451;";
    QTest::newRow("two ranges") << "0401-0402;0501-0503;" << true << "0401;0402;0501;0502;0503;";
    // Counting runs in hex, so 00FF is followed by 0100.
    QTest::newRow("hex carry, upper case") << "00FE-0101;" << true << "00FE;00FF;0100;0101;";
    // The start code is kept as written; only the generated codes come out upper-case.
    QTest::newRow("lower-case start") << "00fe-0100;" << true << "00fe;00FF;0100;";
    QTest::newRow("no range") << "0401;0402;" << true << "0401;0402;";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("start not hex") << "04G1-0404;" << false << "";
    QTest::newRow("start too short") << "41-0404;" << false << "";
    QTest::newRow("dash first") << "-0404;" << false << "";
}

void TestCatalogue::expandCodeRanges()
{
    QFETCH(QString, codes);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QCOMPARE(Catalogue::expandCodeRanges(codes), ok);
    // After a failure the string's content is left unchecked.
    if (ok)
        QCOMPARE(codes, expected);
}

// When counting never reaches the end code, the expansion stops after 1000 steps and then appends
// the end code as written, 1002 items in all.
void TestCatalogue::expandCodeRanges_capsAtThousandSteps_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("tail");
    QTest::newRow("end below start") << "0500-0400;" << "0400;";
    // Counting starts after the start code, so an end equal to the start is never met either.
    QTest::newRow("end equals start") << "0401-0401;" << "0401;";
    // Generated codes are upper-case, so a lower-case end never matches and the cap applies.
    QTest::newRow("end in lower case never matches") << "0401-040a;" << "040a;";
}

void TestCatalogue::expandCodeRanges_capsAtThousandSteps()
{
    QFETCH(QString, codes);
    QFETCH(QString, tail);
    const QString start = codes.left(4);
    QVERIFY(Catalogue::expandCodeRanges(codes));
    const QStringList parts = codes.split(';', Qt::SkipEmptyParts);
    QCOMPARE(parts.size(), 1 + 1000 + 1);
    QCOMPARE(parts.first(), start);
    // Item 1000 is the start plus 1000 in four-digit upper-case hex: for 0500 that is 0x500 +
    // 0x3E8 = 08E8.
    QCOMPARE(parts.at(1000), QString("%1").arg(start.toUInt(nullptr, 16) + 1000, 4, 16, QChar('0')).toUpper());
    QVERIFY(codes.endsWith(";" + tail));
}

void TestCatalogue::lookups_defaults()
{
    const Catalogue c = sampleCatalogue();
    // A missing key gives an empty string for MapCommFlag, UnitName and ProportionalName.
    // ResponseFlag and CommError fall back to fixed texts, and numeric lookups return -1 or 0.
    QCOMPARE(c.GetMapCommFlag("7F"), QString(""));
    QCOMPARE(c.GetResponseFlag("FE"), QString("Other Error"));
    QCOMPARE(c.GetUnit("99"), QString(""));
    QCOMPARE(c.GetProportional("6F"), QString(""));
    QCOMPARE(c.GetCommError("7"), QString("The other error is not list"));
    QCOMPARE(c.ParamNameToCode("0999", "SIM 1"), -1);
    QCOMPARE(c.ParamNameToCode("0430", "SIM 9"), -1);
    QCOMPARE(c.CodeToParamName("0999", 0), QString(""));
    QCOMPARE(c.CodeToParamName("0430", 7), QString(""));
    QCOMPARE(c.NameToEquipmentType("Nope"), 0);
    QCOMPARE(c.EquipmentTypeToName(99), QString(""));
    QVERIFY(!c.findParam("9999"));
    // Keys match exactly: case and blanks matter.
    QVERIFY(!c.findParam("000a"));
    QVERIFY(c.findParam("000A"));
    QCOMPARE(c.GetMapCommFlag(" 02"), QString(""));

    // A catalogue that never loaded gives the same fallbacks.
    const Catalogue empty;
    QCOMPARE(empty.GetResponseFlag("00"), QString("Other Error"));
    QCOMPARE(empty.GetCommError("1"), QString("The other error is not list"));
    QCOMPARE(empty.ParamNameToCode("0430", "SIM 1"), -1);
    QCOMPARE(empty.NameToEquipmentType("Alder"), 0);
}

void TestCatalogue::enumerations_data()
{
    // Each triple becomes a CodeName row. The triples for the tested code also become
    // EquipmentType rows, so one set of expectations checks both tables.
    QTest::addColumn<QStringList>("codeName"); // Code, KeyNum, Name triples
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("lookupNumber");
    QTest::addColumn<QString>("lookupLabel");

    QTest::newRow("plain") << QStringList{"0430", "0", "a&Off", "0430", "1", "a&On"} << "0430" << "On" << 1 << 0
                           << "Off";
    // The first matching entry wins both ways: label Dup gives 3, and 3 gives Dup, not Later.
    QTest::newRow("first entry wins both ways")
        << QStringList{"0430", "3", "x&Dup", "0430", "4", "x&Dup", "0430", "3", "x&Later"} << "0430" << "Dup" << 3
        << 3 << "Dup";
    // The number is read up to the first "#", so a "#" inside the label stays part of it.
    QTest::newRow("label holding #") << QStringList{"0430", "7", "x&A#B"} << "0430" << "A#B" << 7 << 7 << "A#B";
    // A row whose number does not parse is dropped, so On maps to 2.
    QTest::newRow("bad number skipped") << QStringList{"0430", "x", "a&On", "0430", "2", "a&On"} << "0430" << "On"
                                        << 2 << 2 << "On";
    // The number is trimmed before it is parsed, so " 12 " gives 12.
    QTest::newRow("number with blanks") << QStringList{"0430", " 12 ", "a&Twelve"} << "0430" << "Twelve" << 12 << 12
                                        << "Twelve";
    QTest::newRow("trimmed compare, label blanks kept out at load")
        << QStringList{"0430", "5", "a&  Five  "} << "0430" << "Five" << 5 << 5 << "Five";
    // Numbers are looked up per code, so 1 gives One under 0430 and Uno under 0431.
    QTest::newRow("codes kept apart") << QStringList{"0430", "1", "One", "0431", "1", "Uno"} << "0431" << "Uno" << 1
                                      << 1 << "Uno";
}

void TestCatalogue::enumerations()
{
    QFETCH(QStringList, codeName);
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(int, number);
    QFETCH(int, lookupNumber);
    QFETCH(QString, lookupLabel);

    MemoryDatabase db = emptyCatalogueDb();
    // The i + 2 bound skips a trailing, incomplete triple.
    for (int i = 0; i + 2 < codeName.size(); i += 3)
        db.addRow("CodeName", {codeName[i], codeName[i + 1], codeName[i + 2]});
    // The same shape for models: KeyNum, Name pairs taken from the triples.
    for (int i = 0; i + 2 < codeName.size(); i += 3)
        if (codeName[i] == code)
            db.addRow("EquipmentType", {codeName[i + 1], codeName[i + 2]});
    Catalogue c;
    c.LoadLocalParameterList(db);

    QCOMPARE(c.ParamNameToCode(code, label), number);
    QCOMPARE(c.CodeToParamName(code, lookupNumber), lookupLabel);
    QCOMPARE(c.NameToEquipmentType(label), number);
    QCOMPARE(c.EquipmentTypeToName(lookupNumber), lookupLabel);
}

// ParamNameForType finds the type followed by "*", then takes the text after the next ":" up to
// ";&", trimmed; any other shape names nothing.
void TestCatalogue::paramNameForType_data()
{
    QTest::addColumn<QString>("paramName");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    const QString two = "01*Alder:LTE_A Uplink Gain;&02*Linden: Cellular Gain ;&";
    QTest::newRow("first model") << two << "01" << "LTE_A Uplink Gain";
    QTest::newRow("second model, trimmed") << two << "02" << "Cellular Gain";
    QTest::newRow("model without entry") << two << "03" << "";
    QTest::newRow("empty column") << "" << "01" << "";
    QTest::newRow("empty type") << two << "" << "";
    // "01 y" lacks the "*", and "0A" is another type, so nothing matches.
    QTest::newRow("type must be followed by *") << "0A*x:A;&01 y:B;&" << "01" << "";
    // The first "01" is followed by "0", not "*", so the search goes on to the later "01*".
    QTest::newRow("later occurrence with *") << "0101:x;&01*y:Real;&" << "01" << "Real";
    // The type can match one character into "111*", at "11*".
    QTest::newRow("overlapping occurrence") << "111*x:Eleven;&" << "11" << "Eleven";
    // An entry cut short names nothing, however much text follows its colon.
    QTest::newRow("last entry without ;&") << "01*x:Tail " << "01" << "";
    QTest::newRow("last entry ends in ; only") << "02*x:Two;&01*x:Tail;" << "01" << "";
    QTest::newRow("earlier entry whole, last cut") << "01*x:One;&02*x:Tail" << "01" << "One";
    QTest::newRow("no colon") << "01*x;&" << "01" << "";
    // The colon search runs past the end of the first entry, so "01*;&" picks up the name of the
    // entry after it.
    QTest::newRow("colon of a later entry") << "01*;&02*x:Two;&" << "01" << "Two";
}

void TestCatalogue::paramNameForType()
{
    QFETCH(QString, paramName);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(Catalogue::ParamNameForType(paramName, type), expected);
}

// Each range holds conditions of the form op:operands;. The value breaks the hint only when no
// condition is met. Comparisons such as ">" are numeric, and in two-bound forms "=" marks which
// bound counts as inside. Plain "=" and "!=" compare the text exactly.
void TestCatalogue::hint_operators_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("breaks");

    QTest::newRow(">= <= inside") << ">=<=:0 31;" << "31" << false;
    QTest::newRow(">= <= above") << ">=<=:0 31;" << "32" << true;
    QTest::newRow(">= <= low bound") << ">=<=:0 31;" << "0" << false;
    QTest::newRow(">= <= below") << ">=<=:0 31;" << "-0.5" << true;
    QTest::newRow("> met") << ">:5;" << "5.01" << false;
    QTest::newRow("> bound") << ">:5;" << "5" << true;
    QTest::newRow(">= bound") << ">=: 5 ;" << "5" << false;
    QTest::newRow(">= below") << ">=:5;" << "4.99" << true;
    QTest::newRow("< met") << "<:-3;" << "-4" << false;
    QTest::newRow("< bound") << "<:-3;" << "-3" << true;
    QTest::newRow("<= bound") << "<=:-3;" << "-3" << false;
    QTest::newRow("<= above") << "<=:-3;" << "-2.9" << true;
    QTest::newRow(">< inside") << "><:1 3;" << "2" << false;
    // "><" excludes both bounds, while ">=<" takes the low one and "><=" the high one.
    QTest::newRow(">< low bound") << "><:1 3;" << "1" << true;
    QTest::newRow(">< high bound") << "><:1 3;" << "3" << true;
    QTest::newRow(">=< low bound") << ">=<:1 3;" << "1" << false;
    QTest::newRow(">=< high bound") << ">=<:1 3;" << "3" << true;
    QTest::newRow("><= low bound") << "><=:1 3;" << "1" << true;
    QTest::newRow("><= high bound") << "><=:1 3;" << "3" << false;
    QTest::newRow(">=<= blanks between bounds") << ">=<=:1    3;" << "3" << false;
    QTest::newRow("= text equal") << "=:ON;" << "ON" << false;
    QTest::newRow("= case matters") << "=:ON;" << "on" << true;
    QTest::newRow("= is text, not number") << "=:5;" << "5.0" << true;
    QTest::newRow("!= differs") << "!=:OFF;" << "ON" << false;
    QTest::newRow("!= same") << "!=:OFF;" << "OFF" << true;
    // Conditions are tried in turn and one met is enough: 11 fails "=:A" but passes ">:10".
    QTest::newRow("second condition met") << "=:A; >:10;" << "11" << false;
    QTest::newRow("no condition met") << "=:A;>:10;" << "9" << true;
    QTest::newRow("empty range fails everything") << "" << "1" << true;
    // Only text ending in ";" counts as a condition, so ">:0" alone leaves nothing that can be
    // met.
    QTest::newRow("text without ; holds no condition") << ">:0" << "1" << true;
    QTest::newRow("unknown operator never met") << "~:1;" << "1" << true;
    QTest::newRow("condition without colon never met") << "5;" << "5" << true;
}

void TestCatalogue::hint_operators()
{
    QFETCH(QString, range);
    QFETCH(QString, value);
    QFETCH(bool, breaks);

    TParameterHintList hints(1);
    hints[0].ParameterCodeStr = "0410;";
    hints[0].ValueRange = range;
    hints[0].HintContent = "Out of range";
    QString content = "untouched";
    // A broken hint returns true and copies its HintContent into content; otherwise content keeps
    // its text.
    QCOMPARE(Catalogue::AnalysisParameterHint(hints, "0410", 1, content, value), breaks);
    QCOMPARE(content, breaks ? QString("Out of range") : QString("untouched"));
}

void TestCatalogue::hint_itemSelection()
{
    const Catalogue c = sampleCatalogue();
    QString content;
    // The sample hint covers 0410-0413 for every model (expanded at load).
    QVERIFY(Catalogue::AnalysisParameterHint(c.lstParameterHint1, "0412", 7, content, "32"));
    QCOMPARE(content, QString("Attenuation 0-31 dB"));
    // 0414 is outside the expanded 0410 to 0413, so no hint applies.
    QVERIFY(!Catalogue::AnalysisParameterHint(c.lstParameterHint1, "0414", 7, content, "32"));
    // Codes match whole items, so "041" matches none.
    QVERIFY(!Catalogue::AnalysisParameterHint(c.lstParameterHint1, "041", 7, content, "32"));

    TParameterHintList hints(3);
    hints[0] = {"0500;", 3, ">:100;", "model three"};
    hints[1] = {"0400;0500;", 0, ">:10;", "all models"};
    hints[2] = {"0500;", 0, ">:0;", "never reached"};
    content.clear();
    // Model 3 takes its own hint; only that first matching item is examined.
    QVERIFY(Catalogue::AnalysisParameterHint(hints, "0500", 3, content, "50"));
    QCOMPARE(content, QString("model three"));
    // Another model skips it and takes the one for all models.
    QVERIFY(!Catalogue::AnalysisParameterHint(hints, "0500", 4, content, "50"));
    QVERIFY(Catalogue::AnalysisParameterHint(hints, "0500", 4, content, "5"));
    QCOMPARE(content, QString("all models"));
    // No covering item: false, the text stays.
    content = "kept";
    QVERIFY(!Catalogue::AnalysisParameterHint(hints, "0600", 3, content, "x"));
    QCOMPARE(content, QString("kept"));
}

// Numeric conditions throw ConversionError when the value or an operand is not a number, while
// text compares never parse.
void TestCatalogue::hint_conversionErrors_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("throws");
    QTest::newRow("value not a number") << ">:5;" << "abc" << true;
    QTest::newRow("empty value") << "<:5;" << "" << true;
    QTest::newRow("operand not a number") << ">:five;" << "5" << true;
    QTest::newRow("high bound not a number") << "><:1 x;" << "0" << true;
    // A two-bound operator with one operand has no high bound to convert.
    QTest::newRow("range without high bound") << ">=<=:5;" << "5" << true;
    QTest::newRow("text compare needs no number") << "=:ON;" << "abc" << false;
    // Evaluation stops at the first met condition, so the bad operand after it is never converted.
    QTest::newRow("met before the bad condition") << "=:abc;>:x;" << "abc" << false;
    QTest::newRow("bad condition after unmet ones") << "=:z;>:x;" << "1" << true;
    // Numbers are read with a point, so "1,5" does not convert.
    QTest::newRow("comma is not a decimal point") << ">:1,5;" << "2" << true;
}

void TestCatalogue::hint_conversionErrors()
{
    QFETCH(QString, range);
    QFETCH(QString, value);
    QFETCH(bool, throws);
    TParameterHintList hints(1);
    hints[0] = {"0410;", 0, range, "h"};
    QString content;
    // Rows that do not throw only need to finish; their result is not checked here.
    if (throws)
        QVERIFY_THROWS_EXCEPTION(ConversionError, Catalogue::AnalysisParameterHint(hints, "0410", 1, content, value));
    else
        Catalogue::AnalysisParameterHint(hints, "0410", 1, content, value);
}

// The tests create no widgets, so they run without an application object.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
