// Integrity of the shipped parameter catalogue (the default LocalData.mdb): it loads
// through the client's own loader, every field is well-formed, and every code that a
// model panel, window or tool uses is named for the models that show it. The panel
// content below is written from the panel layouts and slot formulas, independently of
// the SQL that builds the catalogue.
#include "protocol/catalogue.h"
#include "protocol/localdatabase.h"
#include "protocol/resolve.h"

#include "localdb/LocalDatabaseFactory.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Four upper-case hex digits with zero padding, the form catalogue codes use; e.g. 0x470 gives
// "0470".
QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}
// Two upper-case hex digits; e.g. 20 gives "14", the text form of an equipment type number.
QString hex2(int v)
{
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// ---- The band grid -------------------------------------------------------------

enum Col { ATT, MAN, AGC, GAIN, OUT, STATUS, ONOFF, OVER, OSC, MSO, OFFSET, OPPWR, CURST, ATTOFF, BIAS };
using Cols = QList<Col>;

// The eleven columns of a full band row; the sets that follow extend or cut it down for particular
// models.
const Cols kStd{ATT, MAN, AGC, GAIN, OUT, STATUS, ONOFF, OVER, OSC, MSO, OFFSET};
// Public-safety rows add three columns to the standard set; kPsBias adds a fourth.
const Cols kPs = kStd + Cols{OPPWR, CURST, ATTOFF};
const Cols kPsBias = kPs + Cols{BIAS};
// Reduced column sets for single rows: the Tamarack 5G row, the Cypress RF rows, and the WIFI and
// HDTV rows of Birch and Maple.
const Cols kTamarack{ATT, AGC, GAIN, OUT, STATUS, OVER, OSC};
const Cols kRfState{ATT, MAN, AGC, STATUS, ONOFF, OVER, OSC, MSO, OFFSET, ATTOFF};
const Cols kBirchWifi{ONOFF, STATUS};
const Cols kMapleWifi{ATT, MAN, AGC, GAIN, OUT, OFFSET};
const Cols kMapleHdtv{ATT, MAN};

// The code of a grid column in a row of band slot b: d = b - 5, c = b - 1.
int gridCode(Col col, int b, bool up)
{
    // Worked example: ATT uplink at slot 7 is 0x0470 + 2*2 = 0x0474, the first Cellular code of
    // the report pages below; uplink takes the even code and downlink the odd one.
    const int d = b - 5;
    // For slot 5 the base is 0x0540, so GAIN uplink is 0x0544 and OUT uplink 0x0541, matching the
    // LTE_A report series.
    const int c5 = 0x0500 + 0x10 * (b - 1); // 05cX
    // For slot 5 the base is 0x0350: OVER uplink 0x0354, OVER downlink 0x0350, OSC 0x0358 and
    // 0x035A, as in the LTE_A alarm series.
    const int c3 = 0x0300 + 0x10 * b;       // 03bX
    switch (col) {
    case ATT: return (up ? 0x0470 : 0x0471) + 2 * d;
    case MAN: return c5 + (up ? 0xB : 0xC);
    case AGC: return c5 + (up ? 0xD : 0xE);
    case GAIN: return c5 + (up ? 0x4 : 0x5);
    case OUT: return c5 + (up ? 0x1 : 0x2);
    case STATUS: return c5 + (up ? 0xA : 0x9);
    // ON/OFF steps by one per slot, not two: slot 8 uplink is 0x0410 + 3 = 0x0413, and downlink
    // codes start 8 higher.
    case ONOFF: return (up ? 0x0410 : 0x0418) + d;
    case OVER: return c3 + (up ? 0x4 : 0x0);
    case OSC: return c3 + (up ? 0x8 : 0xA);
    case MSO: return c3 + (up ? 0xC : 0xD);
    case OFFSET: return (up ? 0x0450 : 0x0451) + 2 * d;
    case OPPWR: return (up ? 0x05C0 : 0x05C1) + 2 * d;
    case CURST: return c3 + (up ? 0xE : 0xF);
    case ATTOFF: return (up ? 0x0460 : 0x0461) + 2 * d;
    case BIAS: return (up ? 0x0320 : 0x0321) + 2 * d;
    }
    // Only reached for a value outside Col, since each enumerator returns above.
    return -1;
}

// Columns the panel can set; the pick-list or check-box ON/OFF column is settable but is no edit
// box.
bool isSettableCol(Col c)
{
    return c == ATT || c == ONOFF || c == OFFSET || c == ATTOFF || c == BIAS;
}
// Settable columns typed into an edit box; editBoxesGuardTheirEncoding checks their range hints.
bool isEditCol(Col c)
{
    return c == ATT || c == OFFSET || c == ATTOFF || c == BIAS;
}
// Columns that carry an alarm mark, which panelCodes requires to be of parameter type 03.
bool isAlarmCol(Col c)
{
    return c == OVER || c == OSC || c == MSO || c == CURST;
}

// One band of a panel: slot picks the codes through gridCode, up and down say which directions
// exist, and token must start each code's name.
struct BandRow
{
    QString token;
    int slot;
    bool up;
    bool down;
    Cols cols;
};

// Expected content of one model panel, filled in declaration order by the brace lists in panels().
struct Panel
{
    QString name;
    QStringList types;      // equipment types (two hex digits) it shows
    QList<BandRow> rows;    // band rows with codes of their own
    QStringList extra;      // codes outside the grid
    QStringList settable;   // extra codes set from a pick list or check box
    QStringList editable;   // extra codes set from an edit box
    QStringList alarms;     // extra codes with an alarm mark
    // Extra codes missing from this map have an empty token, so only the presence of their name is
    // checked.
    QHash<QString, QString> extraTokens; // band token of extra codes that belong to a band
};

// One code a panel shows, with the checks panelCodes applies to its catalogue entry.
struct PanelCode
{
    QString code;
    QString token;     // expected first word of the name; empty: no band
    QString direction; // "Uplink", "Downlink" or empty
    bool settable = false;
    bool editable = false;
    bool alarm = false;
};

// Expands every row into its codes, uplink before downlink and in the row's column order, then
// appends the extra codes; codes are not de-duplicated.
QList<PanelCode> codesOf(const Panel &p)
{
    QList<PanelCode> out;
    for (const BandRow &r : p.rows) {
        for (int dir = 0; dir < 2; ++dir) {
            const bool up = dir == 0;
            // Skips a missing direction, so row("LTE_V", 6, "U", ...) yields only uplink codes.
            if ((up && !r.up) || (!up && !r.down))
                continue;
            for (Col c : r.cols) {
                PanelCode pc;
                pc.code = hex4(gridCode(c, r.slot, up));
                pc.token = r.token;
                // Only grid codes get a direction; extras keep it empty, so for them only the band
                // token is checked.
                pc.direction = up ? QStringLiteral("Uplink") : QStringLiteral("Downlink");
                pc.settable = isSettableCol(c);
                pc.editable = isEditCol(c);
                pc.alarm = isAlarmCol(c);
                out.append(pc);
            }
        }
    }
    for (const QString &code : p.extra) {
        PanelCode pc;
        pc.code = code;
        pc.token = p.extraTokens.value(code);
        // An edit-box code also counts as settable, so the panel check requires CanSetOnModel for
        // it as well.
        pc.settable = p.settable.contains(code) || p.editable.contains(code);
        pc.editable = p.editable.contains(code);
        pc.alarm = p.alarms.contains(code);
        out.append(pc);
    }
    return out;
}

// dirs holds the letters U and/or D; e.g. "D" gives a downlink-only row.
BandRow row(const char *token, int slot, const char *dirs, const Cols &cols)
{
    const QByteArray d(dirs);
    return {QString::fromLatin1(token), slot, d.contains('U'), d.contains('D'), cols};
}

// The five bands on slots 5 to 9 shared by several models; slot 6 has only an uplink.
QList<BandRow> fiveBands()
{
    return {row("LTE_A", 5, "UD", kStd), row("LTE_V", 6, "U", kStd), row("Cellular", 7, "UD", kStd),
            row("PCS", 8, "UD", kStd), row("AWS", 9, "UD", kStd)};
}

// The Cypress panel has two RF rows and a large per-channel block for each of its two bands, added
// as extras under that band's token.
Panel cypressPanel()
{
    Panel p;
    p.name = QStringLiteral("Cypress");
    p.types = {QStringLiteral("13"), QStringLiteral("14")};
    p.rows = {row("PS700", 5, "UD", kRfState), row("PS800", 6, "D", kRfState)};
    p.extra = QStringList{"000A", "0030", "000B", "000C", "000D", "000E", "030E", "0317", "031D", "031E", "0318"};
    p.settable = QStringList{"0318"};
    p.alarms = QStringList{"030E", "0317", "031D", "031E"};
    // Each band's block spans from its base up to base + 0xF0, so the two bands never overlap.
    const struct { int base; const char *token; } bands[] = {{0x0200, "PS700"}, {0x0600, "PS800"}};
    for (const auto &band : bands) {
        const QString token = QString::fromLatin1(band.token);
        // Records one extra code with its band token and the checks it must pass.
        auto add = [&](int code, bool edit, bool pick, bool alarm) {
            const QString c = hex4(code);
            p.extra.append(c);
            p.extraTokens.insert(c, token);
            if (edit)
                p.editable.append(c);
            if (pick)
                p.settable.append(c);
            if (alarm)
                p.alarms.append(c);
        };
        // Six groups of 32 channels, 0x20 apart: e.g. for PS700 channel 0 the codes are 0200,
        // 0220, 0240, 0260, 0280 and 02A0; 027F is the downlink ATT of channel 31.
        for (int n = 0; n < 32; ++n) {
            add(band.base + n, true, false, false);         // centre frequency
            add(band.base + 0x20 + n, false, true, false);  // switch
            add(band.base + 0x40 + n, true, false, false);  // uplink ATT
            add(band.base + 0x60 + n, true, false, false);  // downlink ATT
            add(band.base + 0x80 + n, false, false, false); // uplink Pin
            add(band.base + 0xA0 + n, false, false, false); // downlink Pin
        }
        // Codes base + E0 to base + E5 are all edit boxes.
        for (int k = 0xE0; k <= 0xE5; ++k)
            add(band.base + k, true, false, false);         // DIF ATT and sleep thresholds
        // base + E6 is the only alarm in the block, and base + F0 the only code above it.
        add(band.base + 0xE6, false, false, true);          // DIF Alert
        add(band.base + 0xF0, false, true, false);          // bandwidth
    }
    // The 700 MHz page's hidden auxiliary channel.
    for (int k = 0x02F1; k <= 0x02F6; ++k) {
        const QString c = hex4(k);
        p.extra.append(c);
        p.extraTokens.insert(c, QStringLiteral("PS700"));
        if (k == 0x02F2)
            p.settable.append(c);
        else if (k <= 0x02F4)
            p.editable.append(c);
    }
    return p;
}

// Built once on first call; every caller gets the same list, so Panel pointers into it stay valid
// for the whole run.
const QList<Panel> &panels()
{
    static const QList<Panel> list = [] {
        // Extras shared by most models; each panel that uses them lists 0308 as an alarm.
        const QStringList statusFull{"000A", "0308"};
        const QStringList publicSafety{"000A", "0030", "030E"};
        QList<Panel> l;
        // Alder adds 0170 to the shared extras and sets it from a pick list.
        l.append({"Alder", {"01"}, fiveBands(), {"000A", "0308", "0170"}, {"0170"}, {}, {"0308"}, {}});
        l.append({"Linden", {"02"}, fiveBands(), statusFull, {}, {}, {"0308"}, {}});
        l.append({"Myrtle", {"0F"}, fiveBands(), statusFull, {}, {}, {"0308"}, {}});
        l.append({"Olive", {"0E"}, {row("PCS", 8, "UD", kStd), row("LTE2600", 9, "UD", kStd)}, statusFull, {}, {},
                  {"0308"}, {}});
        // Cedar has seven rows, from slot 4 up to slot 0xA, and two pick-list extras.
        l.append({"Cedar",
                  {"11"},
                  {row("5G", 4, "UD", kStd), row("LTE_A", 5, "UD", kStd), row("LTE_V", 6, "U", kStd),
                   row("Cellular", 7, "UD", kStd), row("EPCS", 8, "UD", kStd), row("EAWS", 9, "UD", kStd),
                   row("WCS", 0xA, "UD", kStd)},
                  {"000A", "0308", "0170", "0309"},
                  {"0170", "0309"},
                  {},
                  {"0308"},
                  {}});
        // Birch shows types 09 and 0B; its WIFI row has only the ON/OFF and status columns.
        l.append({"Birch",
                  {"09", "0B"},
                  fiveBands() + QList<BandRow>{row("WIFI", 0xA, "D", kBirchWifi), row("HDTV", 0xB, "D", kStd)},
                  statusFull, {}, {}, {"0308"}, {}});
        l.append({"Maple",
                  {"07"},
                  fiveBands() + QList<BandRow>{row("WIFI", 0xA, "D", kMapleWifi), row("HDTV", 0xB, "D", kMapleHdtv)},
                  statusFull, {}, {}, {"0308"}, {}});
        l.append({"Hazel", {"05"}, {row("LTE_A", 5, "UD", kStd), row("Cellular", 7, "UD", kStd), row("PCS", 8, "UD", kStd)},
                  statusFull, {}, {}, {"0308"}, {}});
        l.append({"Hickory", {"04"}, {row("Cellular", 7, "UD", kStd), row("PCS", 8, "UD", kStd), row("AWS", 9, "UD", kStd)},
                  statusFull, {}, {}, {"0308"}, {}});
        l.append({"Hawthorn", {"06"}, {row("LTE_V", 6, "UD", kStd), row("Cellular", 7, "UD", kStd), row("PCS", 8, "UD", kStd)},
                  statusFull, {}, {}, {"0308"}, {}});
        l.append({"Larch", {"03"}, {row("Cellular", 7, "UD", kStd), row("PCS", 8, "UD", kStd)}, statusFull, {}, {},
                  {"0308"}, {}});
        // Spruce takes the public-safety extras plus 0308 and 0510, and marks 0308 and 030E as
        // alarms.
        l.append({"Spruce",
                  {"08"},
                  {row("PS700", 5, "UD", kPs), row("PS800", 6, "D", kPs), row("SMR900", 7, "UD", kPs)},
                  publicSafety + QStringList{"0308", "0510"},
                  {},
                  {},
                  {"0308", "030E"},
                  {}});
        // Antenna codes appear both as extras and, with 030E, as alarms on the Redwood, Redwood2
        // and Poplar panels.
        const QStringList antennas{"0317", "0314", "031D", "031E"};
        const QStringList antennaAlarms = QStringList{"030E"} + antennas;
        l.append({"Redwood",
                  {"0A"},
                  {row("PS700", 5, "UD", kPsBias), row("PS800", 6, "D", kPsBias), row("SMR900", 7, "UD", kPsBias)},
                  publicSafety + QStringList{"0510"} + antennas, {}, {}, antennaAlarms, {}});
        l.append({"Redwood2", {"0C"}, {row("PS700", 5, "UD", kPsBias)}, publicSafety + antennas, {}, {}, antennaAlarms, {}});
        l.append({"Poplar", {"0D"}, {row("PS700", 5, "UD", kPsBias), row("PS800", 6, "D", kPsBias)},
                  publicSafety + antennas, {}, {}, antennaAlarms, {}});
        // Aspen also shows type 14, so that type has two panels, Aspen and Cypress, and its checks
        // cover both.
        l.append({"Aspen",
                  {"10", "14"},
                  {row("PS700", 5, "UD", kPs), row("PS800", 6, "D", kPs)},
                  publicSafety + QStringList{"0317", "031D", "031E", "0318"},
                  {"0318"},
                  {},
                  {"030E", "0317", "031D", "031E"},
                  {}});
        // Only Tamarack's edit-box extras get the 5G token below; 000A, 0309 and 0404 keep an
        // empty token.
        Panel tamarack{"Tamarack",
                       {"12"},
                       {row("5G", 5, "UD", kTamarack)},
                       {"000A", "0309", "0404", "054B", "054C", "0450", "0451", "05A3", "05A4", "05A6", "05A7"},
                       {"0309", "0404"},
                       {"054B", "054C", "0450", "0451", "05A3", "05A4", "05A6", "05A7"},
                       {},
                       {}};
        for (const QString &c : tamarack.editable)
            tamarack.extraTokens.insert(c, QStringLiteral("5G"));
        l.append(tamarack);
        l.append(cypressPanel());
        return l;
    }();
    return list;
}

// Every equipment type with the panels that show it (type 14 has two).
QMap<QString, QList<const Panel *>> panelsByType()
{
    // QMap keeps the types in text order, and a panel with two types is listed under each of them.
    QMap<QString, QList<const Panel *>> m;
    for (const Panel &p : panels())
        for (const QString &t : p.types)
            m[t].append(&p);
    return m;
}

// Data objects of a hex text: code -> length byte, in order.
QList<QPair<QString, int>> objectsOf(QString hex)
{
    // Each object is a length byte that counts itself and the code, then the code's two bytes low
    // byte first, then the value; e.g. "04700414" gives code "0470" with length 4, and 8
    // characters are removed.
    QList<QPair<QString, int>> out;
    while (hex.size() >= 6) {
        const int len = hex.left(2).toInt(nullptr, 16);
        // Stops at a length below 3, which leaves no room for the code, or at a length longer than
        // the text left; anything after that point is ignored.
        if (len < 3 || hex.size() < 2 * len)
            break;
        out.append({hex.mid(4, 2) + hex.mid(2, 2), len});
        hex.remove(0, 2 * len);
    }
    return out;
}

// The data objects of an unescaped device frame: 7E, 13 header bytes, objects,
// two CRC bytes, 7E.
QString frameObjects(const QString &frame)
{
    // Drops 2 characters for the opening 7E and 26 for the 13 header bytes, and 6 at the end for
    // the two CRC bytes and the closing 7E.
    return frame.mid(2 + 26, frame.size() - 2 - 26 - 6);
}

// Parameter types treated as numbers: only these may carry a scale code, and the report's numeric
// series must be one of them.
const QSet<int> kNumberTypes{0x11, 0x12, 0x14, 0x16, 0x17, 0x18, 0x19, 0x27, 0x41, 0x42, 0x71};

} // namespace

class tst_data_catalogue : public QObject
{
    Q_OBJECT

private:
    // The database stays open for the whole run; m_tables holds the raw rows per table, and m_cat
    // holds the same data as the client's loader keeps it.
    std::unique_ptr<LocalDatabase> m_db;
    QHash<QString, DbTable> m_tables;
    Catalogue m_cat;

    // Empty when the code is not in the catalogue or its name has no entry for that type.
    QString nameFor(const QString &code, const QString &type) const
    {
        const TParameterRecord *rec = m_cat.findParam(code);
        return rec ? Catalogue::ParamNameForType(rec->ParamName, type) : QString();
    }

private slots:
    void initTestCase();
    void tablesLoad_data();
    void tablesLoad();
    void keysAreUnique_data();
    void keysAreUnique();
    void paramPropertyFields();
    void nameEntries();
    void enumerations();
    void referenceTables();
    void panelCodes_data();
    void panelCodes();
    void alarmSummaries_data();
    void alarmSummaries();
    void unitLinkFrames_data();
    void unitLinkFrames();
    void commandItems();
    void reportSeries();
    void antennaTool_data();
    void antennaTool();
    void hintTable();
    void rangeHints_data();
    void rangeHints();
    void editBoxesGuardTheirEncoding();
    void resolvedValues_data();
    void resolvedValues();
};

// Every table is read once in initTestCase; a table that fails to read stops the whole run there.
static const QStringList kTables{"ParamProperty", "MapCommFlag", "ResponseFlag", "UnitName", "ProportionalName",
                                 "CommError", "CodeName", "EquipmentType", "TypeParameterString", "ParameterHint"};

void tst_data_catalogue::initTestCase()
{
    const QString path = QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb");
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QString why;
    m_db = openLocalDatabase(path, &why);
    QVERIFY2(m_db, qPrintable(why));
    for (const QString &t : kTables) {
        DbTable table;
        QVERIFY2(m_db->readTable(t, table), qPrintable(t + ": " + m_db->error()));
        m_tables.insert(t, table);
    }
    // A loader exception becomes a test failure with its message, rather than ending the run.
    try {
        m_cat.LoadLocalParameterList(*m_db);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void tst_data_catalogue::tablesLoad_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // The data function reads m_cat, which initTestCase has already loaded by the time it runs.
    QTest::addColumn<int>("loaded"); // entries the client's loader kept
    QTest::newRow("ParamProperty") << "ParamProperty"
                                   << QStringList{"ParamCode", "Flag", "ParamType", "ParamUnit", "CanSet", "Len", "Name"}
                                   << int(m_cat.lstParamProperty.size());
    QTest::newRow("MapCommFlag") << "MapCommFlag" << QStringList{"KeyNum", "Name"} << int(m_cat.lstMapCommFlag.size());
    QTest::newRow("ResponseFlag") << "ResponseFlag" << QStringList{"KeyNum", "Name"} << int(m_cat.lstResponseFlag.size());
    QTest::newRow("UnitName") << "UnitName" << QStringList{"Code", "Name"} << int(m_cat.lstUnitNameParam.size());
    QTest::newRow("ProportionalName") << "ProportionalName" << QStringList{"Code", "Name"}
                                      << int(m_cat.lstProportionalNameParam.size());
    QTest::newRow("CommError") << "CommError" << QStringList{"KeyNum", "Name"} << int(m_cat.lstCommError.size());
    // CodeName rows are held as one label list per code, so the count sums all the lists.
    int codeNames = 0;
    for (const QStringList &l : m_cat.lstCodeNameParam)
        codeNames += int(l.size());
    QTest::newRow("CodeName") << "CodeName" << QStringList{"Code", "KeyNum", "Name"} << codeNames;
    QTest::newRow("EquipmentType") << "EquipmentType" << QStringList{"KeyNum", "Name"}
                                   << int(m_cat.lstEquipmentType.size());
    QTest::newRow("TypeParameterString") << "TypeParameterString" << QStringList{"EquipmentType", "ListStr"}
                                         << int(m_cat.lstTypeParameterString.size());
    // Hint rows are split over two lists, so their sum must equal the number of table rows.
    QTest::newRow("ParameterHint") << "ParameterHint"
                                   << QStringList{"ParameterCode", "EquipmentType", "ValueRange", "HintContent", "KeyNum"}
                                   << int(m_cat.lstParameterHint1.size() + m_cat.lstParameterHint2.size());
}

void tst_data_catalogue::tablesLoad()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(int, loaded);
    const DbTable &t = m_tables[table];
    // column() gives a negative index for a missing column, so each listed column must exist.
    QVERIFY(!t.rows.isEmpty());
    for (const QString &c : columns)
        QVERIFY2(t.column(c) >= 0, qPrintable(c));
    // The loader kept every row: nothing was dropped as a duplicate or a bad KeyNum.
    QCOMPARE(loaded, int(t.rows.size()));
}

void tst_data_catalogue::keysAreUnique_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("key");
    // Keyed dictionaries of the loader, plus what lookups by label rely on.
    QTest::newRow("ParamProperty") << "ParamProperty" << QStringList{"ParamCode"};
    QTest::newRow("MapCommFlag") << "MapCommFlag" << QStringList{"KeyNum"};
    QTest::newRow("ResponseFlag") << "ResponseFlag" << QStringList{"KeyNum"};
    QTest::newRow("UnitName") << "UnitName" << QStringList{"Code"};
    QTest::newRow("ProportionalName") << "ProportionalName" << QStringList{"Code"};
    QTest::newRow("CommError") << "CommError" << QStringList{"KeyNum"};
    QTest::newRow("TypeParameterString") << "TypeParameterString" << QStringList{"EquipmentType"};
    QTest::newRow("EquipmentType number") << "EquipmentType" << QStringList{"KeyNum"};
    QTest::newRow("EquipmentType label") << "EquipmentType" << QStringList{"Name"};
    // Enumeration keys are made of two columns: a code may not repeat a value, nor a label.
    QTest::newRow("CodeName value") << "CodeName" << QStringList{"Code", "KeyNum"};
    QTest::newRow("CodeName label") << "CodeName" << QStringList{"Code", "Name"};
}

void tst_data_catalogue::keysAreUnique()
{
    QFETCH(QString, table);
    QFETCH(QStringList, key);
    const DbTable &t = m_tables[table];
    QSet<QString> seen;
    for (const QStringList &r : t.rows) {
        QStringList parts;
        for (const QString &k : key)
            parts << (k == QLatin1String("Name") ? Catalogue::displayPart(t.value(r, k)) : t.value(r, k));
        // Parts are joined with '|' into one string, so a multi-column key can be looked up in the
        // set.
        const QString joined = parts.join(QLatin1Char('|'));
        QVERIFY2(!seen.contains(joined), qPrintable("repeated key " + joined));
        seen.insert(joined);
    }
}

void tst_data_catalogue::paramPropertyFields()
{
    // Value bytes per data type; 0 where the width is free.
    static const QHash<int, int> widths{
        {0x00, 0}, {0x01, 1}, {0x02, 1}, {0x03, 1}, {0x04, 1}, {0x05, 1}, {0x06, 1}, {0x07, 1}, {0x08, 1},
        {0x09, 1}, {0x10, 0}, {0x11, 1}, {0x12, 1}, {0x14, 2}, {0x16, 2}, {0x17, 2}, {0x18, 2}, {0x27, 2},
        {0x19, 4}, {0x41, 4}, {0x42, 8}, {0x21, 0}, {0x22, 7}, {0x23, 4}, {0x24, 6}, {0x30, 1}, {0x31, 1},
        {0x71, 4}};
    // Codes must be four upper-case hex digits; Flag, ParamType, ParamUnit and Len must be two.
    static const QRegularExpression code4(QStringLiteral("^[0-9A-F]{4}$"));
    static const QRegularExpression hex2re(QStringLiteral("^[0-9A-F]{2}$"));
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));

    QStringList faults;
    const DbTable &t = m_tables[QStringLiteral("ParamProperty")];
    for (const QStringList &r : t.rows) {
        const QString code = t.value(r, "ParamCode");
        const QString type = t.value(r, "ParamType");
        const QString unit = t.value(r, "ParamUnit");
        const QString len = t.value(r, "Len");
        // Faults are collected, not failed at once, so one run lists every bad row.
        auto fault = [&](const QString &what) { faults << code + ": " + what; };
        if (!code4.match(code).hasMatch())
            fault("code is not four upper-case hex digits");
        if (!hex2re.match(t.value(r, "Flag")).hasMatch())
            fault("Flag " + t.value(r, "Flag"));
        // An unknown type skips the rest of the row, because the width check needs the type's
        // entry.
        if (!hex2re.match(type).hasMatch() || !widths.contains(type.toInt(nullptr, 16))) {
            fault("unknown ParamType " + type);
            continue;
        }
        const int typeNo = type.toInt(nullptr, 16);
        if (!hex2re.match(unit).hasMatch()) {
            fault("ParamUnit " + unit);
        } else if (unit.toInt(nullptr, 16) > 0x60) {
            const QString divisor = m_cat.GetProportional(unit);
            if (!decimal.match(divisor).hasMatch() || divisor.toDouble() <= 0)
                fault("scale code " + unit + " has no positive divisor");
            if (!kNumberTypes.contains(typeNo))
                fault("scale code on non-number type " + type);
        } else if (unit != QLatin1String("00") && m_cat.GetUnit(unit).isEmpty()) {
            fault("unit " + unit + " not in UnitName");
        }
        const QString canSet = t.value(r, "CanSet");
        if (canSet != QLatin1String("00") && canSet != QLatin1String("01"))
            fault("CanSet " + canSet);
        if (!hex2re.match(len).hasMatch()) {
            fault("Len " + len);
            continue;
        }
        // Len counts the length byte and the two code bytes, so "04" leaves 1 value byte and "07"
        // leaves 4.
        const int bytes = len.toInt(nullptr, 16) - 3;
        // A query pads at most 55 zero bytes; a string is read up to 51 bytes.
        if (bytes < 1 || bytes > 55)
            fault("Len " + len + " out of range");
        // A fixed-width type must match exactly; width 0 types accept any length within 1 to 55
        // bytes.
        if (widths.value(typeNo) != 0 && widths.value(typeNo) != bytes)
            fault(QStringLiteral("Len %1 does not fit type %2").arg(len, type));
        if (t.value(r, "Name").trimmed().isEmpty())
            fault("no name");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_data_catalogue::nameEntries()
{
    // Each entry is a two-digit type, '*', text, ':', the shown name and ";&"; \G ties every match
    // to where the last one ended, so entries must follow one another with nothing between.
    static const QRegularExpression entry(QStringLiteral("\\G([0-9A-F]{2})\\*[^*:;&]*:([^*;&]*);&"));
    // Known types are 00 and 01 to 14 in hex, the numbers 1 to 20.
    QSet<QString> knownTypes{QStringLiteral("00")};
    for (int k = 1; k <= 20; ++k)
        knownTypes.insert(hex2(k));

    QStringList faults;
    for (auto it = m_cat.lstParamProperty.cbegin(); it != m_cat.lstParamProperty.cend(); ++it) {
        const QString &name = it->ParamName;
        QSet<QString> types;
        qsizetype pos = 0;
        auto m = entry.match(name, pos);
        while (m.hasMatch()) {
            const QString type = m.captured(1);
            const QString shown = m.captured(2).trimmed();
            if (!knownTypes.contains(type))
                faults << it.key() + ": unknown type " + type;
            if (types.contains(type))
                faults << it.key() + ": type " + type + " named twice";
            types.insert(type);
            if (shown.isEmpty())
                faults << it.key() + ": empty name for " + type;
            // The client's own lookup finds the same name.
            if (Catalogue::ParamNameForType(name, type) != shown)
                faults << it.key() + ": lookup for " + type + " gives " + Catalogue::ParamNameForType(name, type);
            pos = m.capturedEnd();
            m = entry.match(name, pos);
        }
        // Text left after the last entry, or a name with no entry at all, is malformed; up to 30
        // characters from that point go into the message.
        if (pos != name.size() || types.isEmpty())
            faults << it.key() + ": malformed Name at " + name.mid(pos, 30);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_data_catalogue::enumerations()
{
    // Every enumerated parameter has its labels, and every label list belongs to one.
    for (auto it = m_cat.lstParamProperty.cbegin(); it != m_cat.lstParamProperty.cend(); ++it) {
        // Type 31 is an enumeration: it needs at least two labels.
        if (it->ParamType == QLatin1String("31"))
            QVERIFY2(m_cat.lstCodeNameParam.value(it.key()).size() >= 2, qPrintable(it.key()));
    }
    const DbTable &t = m_tables[QStringLiteral("CodeName")];
    for (const QStringList &r : t.rows) {
        const QString code = t.value(r, "Code");
        const TParameterRecord *rec = m_cat.findParam(code);
        // Every CodeName row must belong to a catalogue code of type 31.
        QVERIFY2(rec && rec->ParamType == QLatin1String("31"), qPrintable(code));
        bool ok = false;
        const int value = t.value(r, "KeyNum").toInt(&ok, 10);
        // Values are decimal and must fit one byte.
        QVERIFY2(ok && value >= 0 && value <= 255, qPrintable(code + " " + t.value(r, "KeyNum")));
        // Looking a label up by its shown part must give back the row's value.
        QCOMPARE(m_cat.ParamNameToCode(code, Catalogue::displayPart(t.value(r, "Name"))), value);
    }

    // Pick lists whose entries the panels and the set path fix.
    auto labels = [this](const QString &code) {
        QStringList out;
        for (const QString &e : m_cat.lstCodeNameParam.value(code))
            out << e.mid(e.indexOf(QLatin1Char('#')) + 1).trimmed();
        return out;
    };
    QCOMPARE(labels("0309"), (QStringList{"SW default", "SIM ICCID", "ATT", "Verizon", "Telstra", "TMO", "CT"}));
    QCOMPARE(labels("0404"), (QStringList{"Uplink On", "Downlink On", "Off", "Auto"}));
    QCOMPARE(labels("02F0"), (QStringList{"12.5K", "25K", "75K"}));
    QCOMPARE(labels("06F0"), (QStringList{"12.5K", "25K", "75K"}));
    // Band mode 00 shows the frequency-selective panel, 01 the broadband one.
    QCOMPARE(m_cat.CodeToParamName("031F", 0), QStringLiteral("ClassA"));
    QCOMPARE(m_cat.CodeToParamName("031F", 1), QStringLiteral("ClassB"));
    QCOMPARE(labels("031F").size(), 2);
}

void tst_data_catalogue::referenceTables()
{
    QSet<QString> labels;
    // Types 1 to 20 must map to a label and back, and the list must hold exactly these 20.
    for (int k = 1; k <= 20; ++k) {
        const QString label = m_cat.EquipmentTypeToName(k);
        QVERIFY2(!label.isEmpty(), qPrintable(QString::number(k)));
        QCOMPARE(m_cat.NameToEquipmentType(label), k);
        labels.insert(label);
    }
    QCOMPARE(m_cat.lstEquipmentType.size(), 20);
    // MapCommFlag, ResponseFlag and CommError must have entries for these keys.
    for (const char *k : {"01", "02", "03", "10", "11"})
        QVERIFY2(!m_cat.GetMapCommFlag(k).isEmpty(), k);
    for (const char *k : {"00", "01", "02", "03", "04", "FE", "FF"})
        QVERIFY2(m_cat.lstResponseFlag.contains(k) && !m_cat.lstResponseFlag.value(k).isEmpty(), k);
    for (const char *k : {"1", "2", "3", "4", "5", "6", "7", "9"})
        QVERIFY2(m_cat.lstCommError.contains(k) && !m_cat.lstCommError.value(k).isEmpty(), k);
    static const QRegularExpression hex2re(QStringLiteral("^[0-9A-F]{2}$"));
    for (auto it = m_cat.lstUnitNameParam.cbegin(); it != m_cat.lstUnitNameParam.cend(); ++it) {
        QVERIFY2(hex2re.match(it.key()).hasMatch(), qPrintable(it.key()));
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }
    for (auto it = m_cat.lstProportionalNameParam.cbegin(); it != m_cat.lstProportionalNameParam.cend(); ++it) {
        // Scale codes use the same rule as paramPropertyFields, a code above 0x60 with a positive
        // divisor.
        QVERIFY2(it.key().toInt(nullptr, 16) > 0x60, qPrintable(it.key()));
        bool ok = false;
        QVERIFY2(it.value().toDouble(&ok) > 0 && ok, qPrintable(it.value()));
        // A scale code names its shown unit as well (the packet resolver explains it).
        QVERIFY2(!m_cat.GetUnit(it.key()).isEmpty(), qPrintable(it.key()));
    }
}

void tst_data_catalogue::panelCodes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("panel");
    // One row per panel and type pair, so type 14 gives one row for Aspen and one for Cypress.
    for (const Panel &p : panels())
        for (const QString &t : p.types)
            QTest::newRow(qPrintable(p.name + " type " + t)) << t << p.name;
}

void tst_data_catalogue::panelCodes()
{
    QFETCH(QString, type);
    QFETCH(QString, panel);
    const Panel *p = nullptr;
    // Panel names are distinct, so at most one candidate matches.
    for (const Panel &candidate : panels())
        if (candidate.name == panel)
            p = &candidate;
    QVERIFY(p);

    QStringList faults;
    for (const PanelCode &pc : codesOf(*p)) {
        const TParameterRecord *rec = m_cat.findParam(pc.code);
        if (!rec) {
            faults << pc.code + ": not in the catalogue";
            continue;
        }
        const QString name = Catalogue::ParamNameForType(rec->ParamName, type);
        if (name.isEmpty()) {
            faults << pc.code + ": no name for type " + type;
            continue;
        }
        // The band token must be followed by a space; for grid codes the direction word comes
        // next, then another space.
        if (!pc.token.isEmpty() && !name.startsWith(pc.token + QLatin1Char(' ')))
            faults << pc.code + ": \"" + name + "\" does not start with band " + pc.token;
        if (!pc.direction.isEmpty() && !name.startsWith(pc.token + QLatin1Char(' ') + pc.direction + QLatin1Char(' ')))
            faults << pc.code + ": \"" + name + "\" is not the " + pc.direction;
        if (pc.settable && !Catalogue::CanSetOnModel(*rec, type))
            faults << pc.code + ": set from the panel but not settable on type " + type;
        // An alarm mark needs parameter type 03.
        if (pc.alarm && rec->ParamType != QLatin1String("03"))
            faults << pc.code + ": alarm mark but type " + rec->ParamType;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_data_catalogue::alarmSummaries_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("alarms");
    // Alarm codes from all panels of a type, de-duplicated by the set and sorted for comparison.
    const auto byType = panelsByType();
    for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
        QSet<QString> set;
        for (const Panel *p : it.value())
            for (const PanelCode &pc : codesOf(*p))
                if (pc.alarm)
                    set.insert(pc.code);
        QStringList sorted(set.cbegin(), set.cend());
        sorted.sort();
        QTest::newRow(qPrintable(it.key())) << it.key() << sorted;
    }
}

void tst_data_catalogue::alarmSummaries()
{
    QFETCH(QString, type);
    QFETCH(QStringList, alarms);
    const DbTable &t = m_tables[QStringLiteral("TypeParameterString")];
    QString listStr;
    bool found = false;
    // If a type had several rows the last would win; keysAreUnique keeps EquipmentType unique.
    for (const QStringList &r : t.rows) {
        if (t.value(r, "EquipmentType") == type) {
            listStr = t.value(r, "ListStr");
            found = true;
        }
    }
    // A model without a summary is never listed as on line.
    QVERIFY(found);
    // One or more codes, each followed by ';', so an empty list fails.
    static const QRegularExpression format(QStringLiteral("^([0-9A-F]{4};)+$"));
    QVERIFY2(format.match(listStr).hasMatch(), qPrintable(listStr));
    QStringList listed = listStr.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    listed.sort();
    QCOMPARE(listed, alarms);
    // The loader keeps ListStr, then ';', then one '0' per code: e.g. "0308;" with one alarm is
    // held as "0308;;0".
    QCOMPARE(m_cat.lstTypeParameterString.value(type),
             listStr + QLatin1Char(';') + QString(alarms.size(), QLatin1Char('0')));
}

void tst_data_catalogue::unitLinkFrames_data()
{
    // Fixed frames the local link and the add-booster window send; their objects carry
    // the catalogue's lengths, and the answers are read with the types below.
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("codes");
    // The codes list gives the object order expected once frameObjects and objectsOf split the
    // frame.
    QTest::newRow("identification")
        << "7E030178563412FF0100800102FF040300001B22000000000000000000000000000000000000000000000000000701010000000004"
           "020100073001000000000531010000899A7E"
        << QStringList{"0003", "0022", "0101", "0102", "0130", "0131"};
    QTest::newRow("network poll") << "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E"
                                  << QStringList{"0130", "0131", "0133"};
    QTest::newRow("add booster refresh")
        << "7E010178563412FF0100800102FF0701010000000007300100000000053101000004380100073301000000000735010000000007"
           "3601000000001B22000000000000000000000000000000000000000000000000000534010000093701000000000000353A010000"
           "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000004390100"
           "B27D7E"
        << QStringList{"0101", "0130", "0131", "0138", "0133", "0135", "0136", "0022", "0134", "0137", "013A", "0139"};
}

void tst_data_catalogue::unitLinkFrames()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, codes);
    // Expected ParamType for some codes; codes not listed here are checked only for length and
    // names.
    static const QHash<QString, QString> types{{"0003", "30"}, {"0022", "21"}, {"0130", "23"}, {"0131", "16"},
                                               {"0133", "23"}, {"0134", "16"}, {"0135", "23"}, {"0136", "23"},
                                               {"0137", "24"}, {"013A", "21"}};
    const auto objects = objectsOf(frameObjects(frame));
    QStringList seen;
    for (const auto &o : objects) {
        seen << o.first;
        const TParameterRecord *rec = m_cat.findParam(o.first);
        QVERIFY2(rec, qPrintable(o.first));
        // The catalogue's Len must equal the length byte the frame carries for that object.
        QCOMPARE(rec->Len.toInt(nullptr, 16), o.second);
        if (types.contains(o.first))
            QCOMPARE(rec->ParamType, types.value(o.first));
        // Identification resolves its answer as type 01; the unit's own codes are
        // named for every model and for a unit whose model is not known yet.
        for (int k = 0; k <= 20; ++k)
            QVERIFY2(!nameFor(o.first, hex2(k)).isEmpty(), qPrintable(o.first + " type " + hex2(k)));
    }
    // Order and count must both match, so an extra or missing object fails.
    QCOMPARE(seen, codes);
}

void tst_data_catalogue::commandItems()
{
    // Reboot and restore are sent as raw items; the RF-type query as one more.
    const QList<QPair<QString, QString>> items{{"04800101", "0180"}, {"04810101", "0181"}, {"041F0300", "031F"}};
    for (const auto &item : items) {
        const auto objects = objectsOf(item.first);
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first().first, item.second);
        const TParameterRecord *rec = m_cat.findParam(item.second);
        QVERIFY2(rec, qPrintable(item.second));
        QCOMPARE(rec->Len.toInt(nullptr, 16), objects.first().second);
        // Items sent as commands must be settable.
        QCOMPARE(rec->CanSet, QStringLiteral("01"));
    }
    for (int k = 1; k <= 20; ++k) {
        QVERIFY(!nameFor("0180", hex2(k)).isEmpty());
        QVERIFY(!nameFor("0181", hex2(k)).isEmpty());
    }
    // The RF type belongs to type 20 only, the model that switches panels by it.
    QVERIFY(!nameFor("031F", "14").isEmpty());
    QVERIFY(nameFor("031F", "10").isEmpty());
    QVERIFY(nameFor("031F", "13").isEmpty());
}

void tst_data_catalogue::reportSeries()
{
    // The monthly report's pages: numeric series and alarm series per band.
    struct Page { const char *token; QStringList numeric; QStringList alarms; };
    // Each page pairs a band token with its numeric series and its alarm series; LTE_V has fewer
    // of each.
    const QList<Page> pages{
        {"LTE_A", {"0470", "0471", "054B", "054C", "054D", "054E", "0544", "0545", "0541", "0542"},
         {"0354", "0350", "0358", "035A"}},
        {"LTE_V", {"0472", "055B", "055D", "0554", "0551"}, {"0364", "0368"}},
        {"Cellular", {"0474", "0475", "056B", "056C", "056D", "056E", "0564", "0565", "0561", "0562"},
         {"0374", "0370", "0378", "037A"}},
        {"PCS", {"0476", "0477", "057B", "057C", "057D", "057E", "0574", "0575", "0571", "0572"},
         {"0384", "0380", "0388", "038A"}},
        {"AWS", {"0478", "0479", "058B", "058C", "058D", "058E", "0584", "0585", "0581", "0582"},
         {"0394", "0390", "0398", "039A"}},
    };
    // Models whose panel shows all five report bands.
    for (const QString type : {"01", "02", "07", "09", "0B", "0F"}) {
        for (const Page &page : pages) {
            for (const QString &code : page.numeric + page.alarms) {
                // An empty name fails the check below before rec is used, so a missing code never
                // reaches the dereference.
                const QString name = nameFor(code, type);
                QVERIFY2(name.startsWith(QLatin1String(page.token) + QLatin1Char(' ')),
                         qPrintable(code + " type " + type + ": " + name));
                const TParameterRecord *rec = m_cat.findParam(code);
                const int t = rec->ParamType.toInt(nullptr, 16);
                if (page.alarms.contains(code))
                    QCOMPARE(t, 0x03); // charted as Normal 0 / Alert 1
                else
                    QVERIFY2(kNumberTypes.contains(t), qPrintable(code));
            }
        }
    }
}

void tst_data_catalogue::antennaTool_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("items");
    // Each item is one object of length 5; e.g. "04420500" read by objectsOf is code 0542 with one
    // value byte.
    QTest::newRow("A") << QStringList{"01", "02", "07", "09"} << "04420500046205000472050004820500";
    QTest::newRow("C") << QStringList{"03"} << "0462050004720500";
    QTest::newRow("D") << QStringList{"04"} << "046205000472050004820500";
    QTest::newRow("E") << QStringList{"05"} << "044205000462050004720500";
    QTest::newRow("F") << QStringList{"06"} << "045205000462050004720500";
    QTest::newRow("G") << QStringList{"08", "0A"} << "044205000452050004620500";
}

void tst_data_catalogue::antennaTool()
{
    QFETCH(QStringList, types);
    QFETCH(QString, items);
    for (const auto &o : objectsOf(items)) {
        const TParameterRecord *rec = m_cat.findParam(o.first);
        QVERIFY2(rec, qPrintable(o.first));
        QCOMPARE(rec->Len.toInt(nullptr, 16), o.second);
        // The tool compares whole dBm numbers: a one-byte integer without a scale.
        QVERIFY2(rec->ParamType == QLatin1String("11") || rec->ParamType == QLatin1String("12"), qPrintable(o.first));
        QVERIFY2(rec->ParamUnit.toInt(nullptr, 16) <= 0x60, qPrintable(o.first));
        for (const QString &t : types)
            QVERIFY2(!nameFor(o.first, t).isEmpty(), qPrintable(o.first + " type " + t));
    }
}

void tst_data_catalogue::hintTable()
{
    // An operator, a colon, then one or more numbers separated by spaces.
    static const QRegularExpression condition(QStringLiteral("^(>|>=|<|<=|><|>=<|><=|>=<=|=|!=):(.+)$"));
    const DbTable &t = m_tables[QStringLiteral("ParameterHint")];
    for (const QStringList &r : t.rows) {
        QString codes = t.value(r, "ParameterCode");
        // Rewrites the code text in place into a ';' list and returns false when it cannot.
        QVERIFY2(Catalogue::expandCodeRanges(codes), qPrintable(codes));
        QVERIFY2(codes.endsWith(QLatin1Char(';')), qPrintable(codes));
        // Every hinted code exists and can be set on the hint's models.
        const int hintType = t.value(r, "EquipmentType").toInt();
        const QString typeHex = QStringLiteral("%1").arg(hintType, 2, 16, QLatin1Char('0')).toUpper();
        for (const QString &c : codes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const TParameterRecord *rec = m_cat.findParam(c);
            QVERIFY2(rec && (hintType == 0 ? rec->CanSet == QLatin1String("01") : Catalogue::CanSetOnModel(*rec, typeHex)),
                     qPrintable(c));
        }
        // Every hint row uses KeyNum 1.
        QCOMPARE(t.value(r, "KeyNum"), QStringLiteral("1"));
        bool ok = false;
        const int type = t.value(r, "EquipmentType").toInt(&ok, 10);
        QVERIFY(ok && type >= 0 && type <= 20);
        QVERIFY(!t.value(r, "HintContent").trimmed().isEmpty());
        const QString range = t.value(r, "ValueRange");
        QVERIFY2(range.endsWith(QLatin1Char(';')), qPrintable(range));
        // Each condition ends with ';'; split drops the empty piece after the last one.
        for (const QString &cond : range.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const auto m = condition.match(cond.trimmed());
            QVERIFY2(m.hasMatch(), qPrintable(cond));
            for (const QString &bound : m.captured(2).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                bound.toDouble(&ok);
                QVERIFY2(ok, qPrintable(cond));
            }
        }
    }
}

void tst_data_catalogue::rangeHints_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // Each row gives a code, the decimal equipment type, the typed value and whether the hints
    // must refuse it.
    QTest::newRow("attenuation 0") << "0470" << 1 << "0" << false;
    QTest::newRow("attenuation 31") << "0470" << 1 << "31" << false;
    QTest::newRow("attenuation 32") << "0470" << 1 << "32" << true;
    QTest::newRow("attenuation -1") << "047D" << 9 << "-1" << true;
    QTest::newRow("5G attenuation 31") << "046F" << 17 << "31" << false;
    QTest::newRow("power offset -10") << "0450" << 1 << "-10" << false;
    QTest::newRow("power offset 11") << "045D" << 9 << "11" << true;
    QTest::newRow("Tamarack gain bias -100") << "0450" << 18 << "-100" << false;
    QTest::newRow("Tamarack power AGC 1000") << "05A3" << 18 << "1000" << false;
    QTest::newRow("ATT offset 10") << "0465" << 10 << "10" << false;
    QTest::newRow("power bias -11") << "0320" << 12 << "-11" << true;
    QTest::newRow("PS700 channel 774.797") << "021F" << 19 << "774.797" << false;
    QTest::newRow("PS700 channel 851") << "0200" << 19 << "851" << true;
    QTest::newRow("PS800 channel 860.672") << "061F" << 20 << "860.672" << false;
    QTest::newRow("PS800 channel 775") << "0600" << 20 << "775" << true;
    QTest::newRow("channel ATT 31") << "027F" << 19 << "31" << false;
    QTest::newRow("channel ATT 40") << "0640" << 19 << "40" << true;
    QTest::newRow("auxiliary frequency 763") << "02F1" << 19 << "763" << false;
    // A code with no hint accepts any value.
    QTest::newRow("no hint for read-only gain") << "0544" << 1 << "500" << false;
}

void tst_data_catalogue::rangeHints()
{
    QFETCH(QString, code);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QString content;
    // Returns true when a hint refuses the value and fills content with its text; an accepted
    // value leaves content empty.
    QCOMPARE(Catalogue::AnalysisParameterHint(m_cat.lstParameterHint1, code, quint8(type), content, value), refused);
    QCOMPARE(content.isEmpty(), !refused);
}

void tst_data_catalogue::editBoxesGuardTheirEncoding()
{
    // A value typed into a settable edit box that its encoding cannot carry would be
    // cut to its low bytes on the wire; the range hints refuse it first.
    QStringList faults;
    // Checked for every type of every panel, since hints can differ per type.
    for (const Panel &p : panels()) {
        for (const QString &type : p.types) {
            const quint8 typeNo = quint8(type.toInt(nullptr, 16));
            for (const PanelCode &pc : codesOf(p)) {
                if (!pc.editable)
                    continue;
                const TParameterRecord *rec = m_cat.findParam(pc.code);
                if (!rec)
                    continue; // reported by panelCodes
                QStringList refuse;
                // Each allowed encoding gets values it must refuse; an edit box of any other type
                // is itself a fault.
                switch (rec->ParamType.toInt(nullptr, 16)) {
                case 0x11: refuse = {"128", "-128"}; break;
                case 0x12: refuse = {"256", "-1"}; break;
                case 0x16: refuse = {"65536", "-1"}; break;
                case 0x19: refuse = {"-1", "4294967.296"}; break;
                default: faults << pc.code + ": edit box of type " + rec->ParamType; continue;
                }
                // content is reused across values; only the return value decides.
                QString content;
                for (const QString &v : refuse)
                    if (!Catalogue::AnalysisParameterHint(m_cat.lstParameterHint1, pc.code, typeNo, content, v))
                        faults << QStringLiteral("%1 type %2 accepts %3").arg(pc.code, type, v);
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_data_catalogue::resolvedValues_data()
{
    // Replies resolved with the client's own resolver and this catalogue.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("alert");
    // Each row holds a reply's type and object text, the code, the shown text and the AlertLevel;
    // e.g. "04700414" is code 0470 with value byte 0x14, shown as "20".
    QTest::newRow("attenuation") << "01" << "04700414" << "0470" << "20" << 0;
    QTest::newRow("outside signal") << "01" << "044205B5" << "0542" << "-75" << 0;
    QTest::newRow("over power alert") << "01" << "04540301" << "0354" << "  Alert" << 1;
    QTest::newRow("uplink sleeping") << "01" << "044A0501" << "054A" << "Sleep" << 2;
    QTest::newRow("band off") << "0E" << "04130400" << "0413" << "OFF" << 1;
    QTest::newRow("sum power") << "0A" << "0510057B00" << "0510" << "12.3" << 0;
    QTest::newRow("centre frequency") << "13" << "070002A3BC0B00" << "0200" << "769.187" << 0;
    // Value 01 picks the second label of 06F0, "25K", from the list fixed in enumerations.
    QTest::newRow("bandwidth") << "14" << "04F00601" << "06F0" << "25K" << 1;
    QTest::newRow("band mode") << "12" << "04040403" << "0404" << "Auto" << 3;
    QTest::newRow("RF type") << "14" << "041F0301" << "031F" << "ClassB" << 1;
    QTest::newRow("sim card") << "11" << "04090303" << "0309" << "Verizon" << 3;
    QTest::newRow("equipment type") << "01" << "04030013" << "0003" << "Cypress" << 0;
    QTest::newRow("server ip") << "01" << "073001C0A80102" << "0130" << "192.168.1.2" << 0;
    QTest::newRow("server port") << "01" << "0531014E14" << "0131" << "5198" << 0;
    QTest::newRow("mac") << "00" << "093701001A2B3C4D5E" << "0137" << "00-1A-2B-3C-4D-5E" << 0;
    // Twenty bytes: the text and its zero padding.
    QTest::newRow("version") << "08" << "170A00" "56312E32" + QString(32, QLatin1Char('0')) << "000A" << "V1.2" << 0;
    QTest::newRow("VoLTE on") << "01" << "04700101" << "0170" << "1" << 0;
}

void tst_data_catalogue::resolvedValues()
{
    QFETCH(QString, type);
    QFETCH(QString, objects);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(int, alert);
    // The objects must resolve to exactly one item, with a non-empty name.
    const TCommPackList items = ResolveCommPack(objects, type, m_cat);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().ParamCode, code);
    QCOMPARE(items.first().DestContent, shown);
    QCOMPARE(int(items.first().AlertLevel), alert);
    QVERIFY(!items.first().Name.isEmpty());
}

// No GUI is needed: only the database, the catalogue and the resolver are exercised.
QTEST_GUILESS_MAIN(tst_data_catalogue)
#include "tst_data_catalogue.moc"
