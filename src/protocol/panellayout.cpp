/*
 * Builds fixed descriptions of device control panels and flattens them into lists of named
 * controls. Each panel has columns plus bands of uplink and downlink rows, one cell per column.
 * Each cell holds controls named by a kind prefix, the register code as four uppercase hex digits,
 * and a suffix. columnCode derives most codes from a column, a band slot and a direction;
 * hand-tuned panels then patch single cells through findControl and findCell. buildGridPanels runs
 * once behind gridPanels, and the cypress namespace lists the frequency-selective panel's
 * per-channel, DIF, RF state, status and version controls directly.
 */
#include "protocol/panellayout.h"

#include <initializer_list>
#include <utility>

namespace panellayout {

namespace {

// Pads to at least four digits and uppercases, so 0x418 becomes "0418" and 0x54D becomes "054D";
// control names depend on this width.
QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// Shared choice list for every on/off Pick: band switches, the RF state switches and the Power
// Supply status.
const QStringList kOnOff{QStringLiteral("ON"), QStringLiteral("OFF")};

// Shape and Mark share the "shp" prefix, so a Shape and a Mark with the same code and suffix get
// the same name. A kind outside the switch gives an empty prefix.
QString prefixOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit: return QStringLiteral("edt");
    case ControlKind::Pick: return QStringLiteral("cbo");
    case ControlKind::Check: return QStringLiteral("chk");
    case ControlKind::Label: return QStringLiteral("lbl");
    case ControlKind::Shape:
    case ControlKind::Mark: return QStringLiteral("shp");
    }
    return QString();
}

// Builds a bare control; suffix and tag keep ControlDef's defaults, and callers set them
// afterwards where needed.
ControlDef control(ControlKind kind, int code, bool settable = false, const QString &unit = QString(),
                    const QStringList &choices = QStringList())
{
    ControlDef c;
    c.kind = kind;
    c.code = code;
    c.settable = settable;
    c.unit = unit;
    c.choices = choices;
    return c;
}

// The controls of one grid cell. Rows that repeat another row's values carry the
// suffix and cannot be set.
Cell gridCell(Column column, int slot, bool uplink, const QString &suffix, bool ownCodes)
{
    // A negative code means the column does not exist in that direction, for example OutputPower
    // on a downlink. The cell is then left with no controls but still holds the column's place.
    Cell cell;
    const int code = columnCode(column, slot, uplink);
    if (code < 0)
        return cell;
    // Settable only when the row uses its own codes and the column is writable by default. Rows
    // shown again (ownCodes false) are always read-only here.
    ControlDef c = control(columnKind(column), code, ownCodes && columnSettable(column), columnUnit(column));
    c.suffix = suffix;
    if (c.kind == ControlKind::Pick)
        c.choices = kOnOff;
    cell.controls.append(c);
    // Automatic gain control attenuation also gets a tag-3 Shape with the same code. For slot 5
    // uplink, both the edit and the shape use 0x054D, giving edt054D and shp054D.
    if (column == Column::AgcAttenuation) {
        ControlDef mark = control(ControlKind::Shape, code);
        mark.suffix = suffix;
        mark.tag = 3;
        cell.controls.append(mark);
    }
    return cell;
}

// A '|' in a literal splits it into separate caption or range lines, so "ESMR|Band27" becomes two
// lines.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

GridRow gridRow(const QList<ColumnDef> &columns, int slot, bool uplink, const QStringList &range,
                const QString &suffix = QString())
{
    GridRow row;
    row.uplink = uplink;
    row.channel = uplink ? QStringLiteral("Uplink") : QStringLiteral("Downlink");
    row.range = range;
    row.codeSlot = slot;
    // A non-empty suffix marks the row as a repeat of another band's codes; the same emptiness
    // test switches off settability in every cell.
    row.second = !suffix.isEmpty();
    for (const ColumnDef &col : columns)
        row.cells.append(gridCell(col.column, slot, uplink, suffix, suffix.isEmpty()));
    return row;
}

// A band with an uplink and a downlink row of its own.
BandDef band(const QList<ColumnDef> &columns, const char *caption, const char *token, int slot, int tag,
              const char *up, const char *down)
{
    BandDef b;
    b.caption = lines(caption);
    b.token = QString::fromLatin1(token);
    b.slot = slot;
    b.tag = tag;
    // Passing null for either direction omits that row, which is how one-sided bands such as LTE-V
    // get a borrowed row appended afterwards.
    if (up)
        b.rows.append(gridRow(columns, slot, true, lines(up)));
    if (down)
        b.rows.append(gridRow(columns, slot, false, lines(down)));
    return b;
}

QList<ColumnDef> columnsOf(std::initializer_list<Column> list)
{
    QList<ColumnDef> out;
    for (Column c : list)
        out.append({c, columnCaption(c), columnHidden(c)});
    return out;
}

const QList<ColumnDef> &standardColumns()
{
    // Built once on first call and shared by every standard grid panel; panel() stores its own
    // copy in PanelDef::columns.
    static const QList<ColumnDef> cols = columnsOf(
        {Column::Attenuation, Column::ManualAttenuation, Column::AgcAttenuation, Column::Gain, Column::OutputPower,
         Column::OutsideSignal, Column::LinkStatus, Column::BandOnOff, Column::OverPower, Column::Oscillation,
         Column::ManualShutOff, Column::PowerOffset});
    return cols;
}

QList<ColumnDef> publicSafetyColumns(bool bias)
{
    QList<ColumnDef> cols = columnsOf(
        {Column::Attenuation, Column::ManualAttenuation, Column::AgcAttenuation, Column::Gain, Column::OutputPower,
         Column::OutsideSignal, Column::LinkStatus, Column::BandOnOff, Column::OverPower, Column::Oscillation,
         Column::ManualShutOff, Column::OperationPower, Column::CurrentStatus, Column::PowerTh, Column::AttOffset});
    // Only the Redwood, Redwood2 and Poplar panels pass true, which appends the hidden PowerBias
    // column last.
    if (bias)
        cols += columnsOf({Column::PowerBias});
    return cols;
}

// The downlink (or uplink) row of one band shown again in another band's row.
GridRow secondRow(const QList<ColumnDef> &columns, int slot, bool uplink, const char *range)
{
    // The "ff" suffix keeps names distinct from the owning band's. For example, slot 5 downlink
    // BandOnOff becomes cbo0418ff, next to LTE-A's own cbo0418.
    return gridRow(columns, slot, uplink, lines(range), QStringLiteral("ff"));
}

// Depth-first search in band, row, cell order that returns the first control whose name matches,
// or null. Callers in this file dereference the result, so each name they pass must exist in that
// panel.
ControlDef *findControl(PanelDef &p, const QString &name)
{
    for (BandDef &b : p.bands)
        for (GridRow &r : b.rows)
            for (Cell &c : r.cells)
                for (ControlDef &s : c.controls)
                    if (s.name() == name)
                        return &s;
    return nullptr;
}

// Same search as findControl but returns the whole cell, so the caller can replace all of its
// controls at once.
Cell *findCell(PanelDef &p, const QString &name)
{
    for (BandDef &b : p.bands)
        for (GridRow &r : b.rows)
            for (Cell &c : r.cells)
                for (ControlDef &s : c.controls)
                    if (s.name() == name)
                        return &c;
    return nullptr;
}

// Read-only status edit; the unit defaults to none and the remaining fields stay empty with hidden
// false.
StatusDef statusEdit(const char *caption, int code, const char *unit = "")
{
    return {QString::fromLatin1(caption), control(ControlKind::Edit, code, false, QString::fromLatin1(unit)), {}, {},
            false};
}

StatusDef statusMark(const char *caption, int code)
{
    return {QString::fromLatin1(caption), control(ControlKind::Mark, code), {}, {}, false};
}

StatusDef statusPick(const char *caption, int code, const QStringList &choices)
{
    return {QString::fromLatin1(caption), control(ControlKind::Pick, code, true, {}, choices), {}, {}, false};
}

// The only settable Check control in this file; its name is chk0170.
StatusDef volte()
{
    return {QStringLiteral("VoLTE"), control(ControlKind::Check, 0x0170, true), QStringLiteral("pn0170"), {}, false};
}

const QStringList kSimCards{QStringLiteral("SW default"), QStringLiteral("SIM ICCID"), QStringLiteral("ATT"),
                            QStringLiteral("Verizon"),    QStringLiteral("Telstra"),   QStringLiteral("TMO"),
                            QStringLiteral("CT")};

// Built like any settable status pick, then given its own caption name and hidden from view.
StatusDef rfType()
{
    StatusDef s = statusPick("RF Type", 0x031F, {QStringLiteral("ClassA"), QStringLiteral("ClassB")});
    s.captionName = QStringLiteral("lbl031FCaption");
    s.hidden = true;
    return s;
}

// Tags count up from firstTag in caption order. They are meant to line up with the band tags,
// which is why Olive starts at 4 to match its bands tagged 4 and 5.
QList<BandCheck> checks(std::initializer_list<const char *> captions, int firstTag = 1)
{
    QList<BandCheck> out;
    int tag = firstTag;
    for (const char *c : captions)
        out.append({QString::fromLatin1(c), tag++});
    return out;
}

PanelDef panel(const char *name, QList<ColumnDef> columns)
{
    PanelDef p;
    // The form name must match an entry in typeFormOrder, or index becomes -1 and types stays
    // empty.
    p.formName = QStringLiteral("frm") + QString::fromLatin1(name);
    p.className = QStringLiteral("Tfrm") + QString::fromLatin1(name);
    p.columns = std::move(columns);
    p.index = typeFormIndex(p.formName);
    const QStringList &order = typeFormOrder();
    // Collects every 1-based position of the form. frmBirch appears at positions 9 and 11, so
    // Birch gets types {9, 11}, while index keeps only the first position (8).
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i) == p.formName)
            p.types.append(i + 1);
    return p;
}

// LTE-A, LTE-V (its downlink a second display of LTE-A's), Cellular, PCS, AWS.
QList<BandDef> fiveBands(const QList<ColumnDef> &cols, const char *pcsUp, const char *pcsDown)
{
    // LTE-V has only its own uplink at slot 6; its downlink row reuses slot 5 downlink codes with
    // "ff". Band tags run 1 to 5 in display order.
    BandDef lteV = band(cols, "LTE-V", "LTE_V", 6, 2, "776-787M", nullptr);
    lteV.rows.append(secondRow(cols, 5, false, "746-757M"));
    return {band(cols, "LTE-A", "LTE_A", 5, 1, "698-716M", "728-746M"), lteV,
            band(cols, "Cellular", "Cellular", 7, 3, "824-849M", "869-894M"),
            band(cols, "PCS", "PCS", 8, 4, pcsUp, pcsDown),
            band(cols, "AWS", "AWS", 9, 5, "1710-1755M", "2110-2155M")};
}

const QList<StatusDef> &connectedStatus()
{
    // Static list shared by every panel that starts its status area with the software version and
    // connection indicator.
    static const QList<StatusDef> s{statusEdit("Orvane Software Version", 0x000A),
                                     statusMark("Connection Status", 0x0308)};
    return s;
}

// WIFI (slot A) and HDTV (slot B) rows of the panels that carry them; cells stay empty
// where the row shows nothing.
GridRow partialRow(const QList<ColumnDef> &cols, bool uplink, const QStringList &range)
{
    // One empty cell per column keeps cell indices aligned with column indices, which
    // PanelDef::controls relies on. codeSlot and second are left for the caller to set.
    GridRow r;
    r.uplink = uplink;
    r.channel = uplink ? QStringLiteral("Uplink") : QStringLiteral("Downlink");
    r.range = range;
    for (int i = 0; i < cols.size(); ++i)
        r.cells.append(Cell());
    return r;
}

// Fills the cell of the matching column and does nothing if the panel lacks that column.
// codeUplink chooses which direction's code is used, independently of the row's direction.
void putCell(GridRow &row, const QList<ColumnDef> &cols, Column column, int slot, bool codeUplink,
             const QString &suffix, bool settable)
{
    for (int i = 0; i < cols.size(); ++i) {
        if (cols.at(i).column != column)
            continue;
        row.cells[i] = gridCell(column, slot, codeUplink, suffix, true);
        // The caller's flag overrides gridCell's default, but a Shape never becomes settable.
        for (ControlDef &c : row.cells[i].controls)
            c.settable = c.kind != ControlKind::Shape && settable;
    }
}

const QStringList kHdtvRange{QStringLiteral("54-72,76-88,"), QStringLiteral("174-216,470-608,"),
                             QStringLiteral("614-698M")};
const QStringList kWifiRange{QStringLiteral("2400-2483.5M")};

PanelDef birch()
{
    PanelDef p = panel("Birch", standardColumns());
    const auto &cols = p.columns;
    p.bands = fiveBands(cols, "1850-1910M", "1930-1990M");
    BandDef wifi;
    wifi.caption = {QStringLiteral("WIFI")};
    wifi.token = QStringLiteral("WIFI");
    wifi.slot = 0xA;
    wifi.tag = 6;
    // Uplink: the downlink's band switch (queried again: one-letter suffix) and status.
    GridRow up = partialRow(cols, true, kWifiRange);
    putCell(up, cols, Column::BandOnOff, 0xA, false, QStringLiteral("b"), false);
    putCell(up, cols, Column::LinkStatus, 0xA, false, QStringLiteral("ff"), false);
    up.codeSlot = 0xA;
    up.second = true;
    GridRow down = partialRow(cols, false, kWifiRange);
    putCell(down, cols, Column::BandOnOff, 0xA, false, QString(), true);
    putCell(down, cols, Column::LinkStatus, 0xA, false, QString(), false);
    down.codeSlot = 0xA;
    wifi.rows = {up, down};
    BandDef hdtv;
    hdtv.caption = {QStringLiteral("HDTV")};
    hdtv.token = QStringLiteral("HDTV");
    hdtv.slot = 0xB;
    hdtv.tag = 7;
    // HDTV is downlink only but is a full gridRow, so every standard column gets slot 0xB codes,
    // unlike Maple's two-cell HDTV row.
    hdtv.rows = {gridRow(cols, 0xB, false, kHdtvRange)};
    p.bands += {wifi, hdtv};
    p.status = connectedStatus();
    return p;
}

PanelDef maple()
{
    PanelDef p = panel("Maple", standardColumns());
    const auto &cols = p.columns;
    p.bands = fiveBands(cols, "1850-1910M", "1930-1990M");
    // The LTE-V downlink's band switch sets LTE-A's downlink from here too.
    findControl(p, QStringLiteral("cbo0418ff"))->settable = true;
    BandDef wifi;
    wifi.caption = {QStringLiteral("WIFI")};
    wifi.token = QStringLiteral("WIFI");
    wifi.slot = 0xA;
    wifi.tag = 6;
    GridRow up = partialRow(cols, true, kWifiRange);
    // Shows the downlink attenuation codes of slot 0xA read-only: edt047Bff (0x0471 + 2*5) and its
    // manual counterpart.
    putCell(up, cols, Column::Attenuation, 0xA, false, QStringLiteral("ff"), false);
    putCell(up, cols, Column::ManualAttenuation, 0xA, false, QStringLiteral("ff"), false);
    up.codeSlot = 0xA;
    up.second = true;
    GridRow down = partialRow(cols, false, kWifiRange);
    // Each cell keeps its column's default writability; AgcAttenuation also brings its read-only
    // Shape through gridCell.
    for (Column c : {Column::Attenuation, Column::ManualAttenuation, Column::AgcAttenuation, Column::Gain,
                     Column::OutsideSignal, Column::PowerOffset})
        putCell(down, cols, c, 0xA, false, QString(), columnSettable(c));
    down.codeSlot = 0xA;
    wifi.rows = {up, down};
    BandDef hdtv;
    hdtv.caption = {QStringLiteral("HDTV")};
    hdtv.token = QStringLiteral("HDTV");
    hdtv.slot = 0xB;
    hdtv.tag = 7;
    GridRow h = partialRow(cols, false, kHdtvRange);
    // Only attenuation is writable on HDTV. Its code is 0x0471 + 2*6 = 0x047D.
    putCell(h, cols, Column::Attenuation, 0xB, false, QString(), true);
    putCell(h, cols, Column::ManualAttenuation, 0xB, false, QString(), false);
    h.codeSlot = 0xB;
    hdtv.rows = {h};
    p.bands += {wifi, hdtv};
    p.status = connectedStatus();
    return p;
}

PanelDef cedar()
{
    PanelDef p = panel("Cedar", standardColumns());
    const auto &cols = p.columns;
    // Band tags here run 1 to 8 in display order, matching the order of the bandChecks captions
    // below.
    BandDef lteV = band(cols, "LTE-V|Band13", "LTE_V", 6, 3, "776-787M", nullptr);
    lteV.rows.append(secondRow(cols, 5, false, "746-757M"));
    BandDef esmr;
    esmr.caption = lines("ESMR|Band27");
    esmr.token = QStringLiteral("Cellular");
    esmr.slot = 7;
    esmr.tag = 4;
    // ESMR has no codes of its own: both rows repeat Cellular's slot 7 codes with "ff", and its
    // token is "Cellular".
    esmr.rows = {secondRow(cols, 7, true, "819-824M"), secondRow(cols, 7, false, "864-869M")};
    p.bands = {band(cols, "5G|Band71", "5G", 4, 1, "663-698M", "617-652M"),
               band(cols, "LTE-A|Band12", "LTE_A", 5, 2, "698-716M", "728-746M"),
               lteV,
               esmr,
               band(cols, "Cellular|Band5", "Cellular", 7, 5, "824-849M", "869-894M"),
               band(cols, "EPCS|Band25", "EPCS", 8, 6, "1850-1915M", "1930-1995M"),
               band(cols, "EAWS|Band10", "EAWS", 9, 7, "1710-1780M", "2110-2180M"),
               band(cols, "WCS|Band30", "WCS", 0xA, 8, "2305-2315M", "2350-2360M")};
    // The ESMR rows set Cellular's attenuation and power offset as well.
    for (const char *n : {"edt0474ff", "edt0475ff", "edt0454ff", "edt0455ff"})
        findControl(p, QString::fromLatin1(n))->settable = true;
    p.bandChecks = checks({"5G", "LTE-A", "LTE-V", "ESMR", "Cellular", "EPCS", "EAWS", "WCS"});
    p.resizeHandler = true;
    p.status = connectedStatus() + QList<StatusDef>{volte(), statusPick("Sim Card", 0x0309, kSimCards)};
    return p;
}

// PS700, then PS800 whose uplink row is PS700's uplink shown again.
QList<BandDef> publicSafetyBands(const QList<ColumnDef> &cols, const char *up700, const char *down700,
                                  const char *up800, const char *down800)
{
    // PS700 always exists. A null up800 drops PS800 entirely, and down800 is then ignored.
    QList<BandDef> bands{band(cols, "PS700", "PS700", 5, 1, up700, down700)};
    if (up800) {
        BandDef ps800 = band(cols, "PS800", "PS800", 6, 2, nullptr, down800);
        // Prepended so PS800 still reads uplink then downlink. The uplink row repeats slot 5 codes
        // with "ff", while the downlink row uses slot 6.
        ps800.rows.prepend(secondRow(cols, 5, true, up800));
        bands.append(ps800);
    }
    return bands;
}

const QList<StatusDef> &versionStatus()
{
    static const QList<StatusDef> s{statusEdit("Orvane Version", 0x000A), statusEdit("Booster Version", 0x0030)};
    return s;
}

const QList<StatusDef> &antennaStatus(bool indoor)
{
    // The two lists differ only by the Indoor Antenna indicator; both are static and returned by
    // reference.
    static const QList<StatusDef> withIndoor{statusMark("Device Status", 0x030E), statusMark("Outdoor Antenna", 0x0317),
                                              statusMark("Indoor Antenna", 0x0314), statusMark("In1 Alarm", 0x031D),
                                              statusMark("In2 Alarm", 0x031E)};
    static const QList<StatusDef> without{statusMark("Device Status", 0x030E), statusMark("Outdoor Antenna", 0x0317),
                                           statusMark("In1 Alarm", 0x031D), statusMark("In2 Alarm", 0x031E)};
    return indoor ? withIndoor : without;
}

PanelDef tamarack()
{
    // Thirteen columns and no ManualAttenuation. The four Tam columns have fixed codes that do not
    // depend on the slot.
    PanelDef p = panel("Tamarack", columnsOf({Column::Attenuation, Column::AgcAttenuation, Column::Gain,
                                               Column::OutputPower, Column::OutsideSignal, Column::LinkStatus,
                                               Column::BandOnOff, Column::OverPower, Column::Oscillation,
                                               Column::TamPowerBias, Column::TamGainBias, Column::TamPowerAgc,
                                               Column::TamVolBias}));
    const QStringList range{QStringLiteral("2750-2835M")};
    BandDef b;
    b.caption = {QStringLiteral("28G")};
    b.token = QStringLiteral("5G");
    b.slot = 5;
    b.tag = 1;
    b.rows = {gridRow(p.columns, 5, true, range), gridRow(p.columns, 5, false, range)};
    p.bands = {b};
    // The band mode list takes the place of the band switches.
    const QStringList modes{QStringLiteral("Uplink On"), QStringLiteral("Downlink On"), QStringLiteral("Off"),
                            QStringLiteral("Auto")};
    ControlDef mode = control(ControlKind::Pick, 0x0404, true, {}, modes);
    // cbo0410 is slot 5's uplink switch. Its cell gets the settable mode list at 0x0404 before the
    // copy below is altered.
    findCell(p, QStringLiteral("cbo0410"))->controls = {mode};
    mode.suffix = QStringLiteral("ff");
    mode.settable = false;
    // The downlink switch cell shows the same mode code read-only as cbo0404ff.
    findCell(p, QStringLiteral("cbo0418"))->controls = {mode};
    p.status = {statusEdit("Orvane Software Version", 0x000A), statusPick("Sim Card", 0x0309, kSimCards)};
    return p;
}

QList<PanelDef> buildGridPanels()
{
    // Each later panel() call copies these columns into its PanelDef; Myrtle edits only its own
    // copy.
    const QList<ColumnDef> &gridCols = standardColumns();
    QList<PanelDef> l;

    PanelDef alder = panel("Alder", gridCols);
    alder.bands = fiveBands(gridCols, "1850-1915M", "1930-1995M");
    // Captions follow fiveBands' order, so tags 1 to 5 match the band tags; Linden and Myrtle
    // reuse this list.
    alder.bandChecks = checks({"LTE-A", "LTE-V", "Cellular", "PCS", "AWS"});
    alder.resizeHandler = true;
    alder.status = connectedStatus() + QList<StatusDef>{volte()};
    l.append(alder);

    PanelDef linden = panel("Linden", gridCols);
    linden.bands = fiveBands(gridCols, "1850-1910M", "1930-1990M");
    linden.bandChecks = alder.bandChecks;
    linden.resizeHandler = true;
    linden.status = connectedStatus();
    l.append(linden);

    PanelDef larch = panel("Larch", gridCols);
    larch.bands = {band(gridCols, "Cellular", "Cellular", 7, 1, "824-849M", "869-894M"),
                   band(gridCols, "PCS", "PCS", 8, 2, "1850-1915M", "1930-1995M")};
    larch.status = connectedStatus();
    l.append(larch);

    PanelDef hickory = panel("Hickory", gridCols);
    hickory.bands = {band(gridCols, "Cellular", "Cellular", 7, 1, "824-849M", "869-894M"),
                     band(gridCols, "PCS", "PCS", 8, 2, "1850-1910M", "1930-1990M"),
                     band(gridCols, "AWS", "AWS", 9, 3, "1710-1755M", "2110-2155M")};
    hickory.status = connectedStatus();
    l.append(hickory);

    PanelDef hazel = panel("Hazel", gridCols);
    hazel.bands = {band(gridCols, "LTE-A", "LTE_A", 5, 1, "698-716M", "728-746M"),
                   band(gridCols, "Cellular", "Cellular", 7, 2, "824-849M", "869-894M"),
                   band(gridCols, "PCS", "PCS", 8, 3, "1850-1910M", "1930-1990M")};
    hazel.status = connectedStatus();
    l.append(hazel);

    PanelDef hawthorn = panel("Hawthorn", gridCols);
    hawthorn.bands = {band(gridCols, "LTE-V", "LTE_V", 6, 1, "776-787M", "746-757M"),
                      band(gridCols, "Cellular", "Cellular", 7, 2, "824-849M", "869-894M"),
                      band(gridCols, "PCS", "PCS", 8, 3, "1850-1910M", "1930-1990M")};
    hawthorn.status = connectedStatus();
    l.append(hawthorn);

    l.append(maple());

    PanelDef spruce = panel("Spruce", publicSafetyColumns(false));
    // The public safety panels build their grids from p.columns, the extended column set, rather
    // than gridCols.
    spruce.bands = publicSafetyBands(spruce.columns, "788-805M", "758-775M", "806-824M", "851-869M");
    // SMR900 uses the Cellular slot 7 codes as its own rows, not as a repeat, so its writable
    // columns stay settable.
    spruce.bands.append(band(spruce.columns, "SMR900", "SMR900", 7, 3, "896-901M", "935-940M"));
    spruce.status = versionStatus()
                    + QList<StatusDef>{statusMark("Booster Connection", 0x0308), statusEdit("Sum Power", 0x0510, "W"),
                                        statusMark("Device Status", 0x030E)};
    l.append(spruce);

    l.append(birch());

    PanelDef redwood = panel("Redwood", publicSafetyColumns(true));
    redwood.bands = publicSafetyBands(redwood.columns, "788-805M", "758-775M", "806-824M", "851-869M");
    redwood.bands.append(band(redwood.columns, "SMR900", "SMR900", 7, 3, "896-901M", "935-940M"));
    redwood.status = versionStatus() + QList<StatusDef>{statusEdit("Sum Power", 0x0510, "W")} + antennaStatus(true);
    l.append(redwood);

    PanelDef redwood2 = panel("Redwood2", publicSafetyColumns(true));
    // Null PS800 ranges leave Redwood2 with the PS700 band only.
    redwood2.bands = publicSafetyBands(redwood2.columns, "798-806M", "768-776M", nullptr, nullptr);
    redwood2.status = versionStatus() + antennaStatus(true);
    l.append(redwood2);

    PanelDef poplar = panel("Poplar", publicSafetyColumns(true));
    poplar.bands = publicSafetyBands(poplar.columns, "788-805M", "758-775M", "806-817M", "851-861M");
    poplar.status = versionStatus() + antennaStatus(true);
    l.append(poplar);

    PanelDef olive = panel("Olive", gridCols);
    olive.bands = {band(gridCols, "PCS", "PCS", 8, 4, "1850-1915M", "1930-1995M"),
                   band(gridCols, "LTE2600", "LTE2600", 9, 5, "2500-2570M", "2620-2690M")};
    // Starts at tag 4 so the checks match Olive's band tags 4 and 5.
    olive.bandChecks = checks({"PCS", "LTE2600"}, 4);
    olive.bandChecksShowRows = false;
    olive.status = connectedStatus();
    l.append(olive);

    PanelDef myrtle = panel("Myrtle", gridCols);
    // Only the heading of the second column changes; its cells are still built from
    // ManualAttenuation codes.
    myrtle.columns[1].caption = {QStringLiteral("Oscillation"), QStringLiteral("AGC")};
    myrtle.bands = fiveBands(myrtle.columns, "1850-1910M", "1930-1990M");
    myrtle.bandChecks = alder.bandChecks;
    myrtle.status = connectedStatus();
    l.append(myrtle);

    PanelDef aspen = panel("Aspen", publicSafetyColumns(false));
    aspen.bands = publicSafetyBands(aspen.columns, "788-805M", "758-775M", "806-817M", "851-861M");
    aspen.status = versionStatus() + antennaStatus(false)
                   + QList<StatusDef>{statusPick("Power Supply", 0x0318, kOnOff), rfType()};
    l.append(aspen);

    l.append(cedar());
    l.append(tamarack());
    return l;
}

} // namespace

QString ControlDef::codeText() const
{
    // Code as four uppercase hex digits, the middle part of every control name.
    return hex4(code);
}

QString ControlDef::name() const
{
    // For example, a Pick with code 0x0418 and suffix "ff" is named cbo0418ff.
    return prefixOf(kind) + codeText() + suffix;
}

QStringList ControlDef::names() const
{
    // A Mark also answers to a label name with the same code and suffix, so Mark 0x0308 gives
    // shp0308 and lbl0308. Other kinds have one name.
    if (kind == ControlKind::Mark)
        return {name(), QStringLiteral("lbl") + codeText() + suffix};
    return {name()};
}

// Returns -1 when the column has no register in that direction; gridCell turns that into an empty
// cell.
int columnCode(Column column, int slot, bool up)
{
    // Slot 5 is the base, so d is 0 there. For Cellular at slot 7, d = 2, c5 = 0x0560 and c3 =
    // 0x0370, giving attenuation 0x0474/0x0475, band switch 0x0412/0x041A and over-power
    // 0x0374/0x0370.
    const int d = slot - 5;
    const int c5 = 0x0500 + 0x10 * (slot - 1); // 05cX with c = slot - 1
    const int c3 = 0x0300 + 0x10 * slot;       // 03bX
    switch (column) {
    // Uplink and downlink codes interleave in pairs, so each slot step moves by two.
    case Column::Attenuation: return (up ? 0x0470 : 0x0471) + 2 * d;
    case Column::ManualAttenuation: return c5 + (up ? 0xB : 0xC);
    case Column::AgcAttenuation: return c5 + (up ? 0xD : 0xE);
    case Column::Gain: return c5 + (up ? 0x4 : 0x5);
    case Column::OutputPower: return up ? c5 + 0x1 : -1;
    case Column::OutsideSignal: return up ? -1 : c5 + 0x2;
    case Column::LinkStatus: return c5 + (up ? 0xA : 0x9);
    // Band switches have one block for uplink and one for downlink, so each slot step moves by
    // one.
    case Column::BandOnOff: return (up ? 0x0410 : 0x0418) + d;
    case Column::OverPower: return c3 + (up ? 0x4 : 0x0);
    case Column::Oscillation: return c3 + (up ? 0x8 : 0xA);
    case Column::ManualShutOff: return c3 + (up ? 0xC : 0xD);
    case Column::OperationPower: return (up ? 0x05C0 : 0x05C1) + 2 * d;
    case Column::CurrentStatus: return c3 + (up ? 0xE : 0xF);
    // PowerOffset and PowerTh share codes; the shown panels never use both columns together.
    case Column::PowerOffset:
    case Column::PowerTh: return (up ? 0x0450 : 0x0451) + 2 * d;
    case Column::AttOffset: return (up ? 0x0460 : 0x0461) + 2 * d;
    case Column::PowerBias: return (up ? 0x0320 : 0x0321) + 2 * d;
    // The Tam columns ignore the slot and return the same pair for any band.
    case Column::TamPowerBias: return up ? 0x054B : 0x054C;
    case Column::TamGainBias: return up ? 0x0450 : 0x0451;
    case Column::TamPowerAgc: return up ? 0x05A3 : 0x05A4;
    case Column::TamVolBias: return up ? 0x05A6 : 0x05A7;
    }
    return -1;
}

// Status-like columns show as indicator Marks and the band switch as an on/off Pick. Every other
// column is an Edit, so grid Shapes come only from gridCell's extra control.
ControlKind columnKind(Column column)
{
    switch (column) {
    case Column::LinkStatus:
    case Column::OverPower:
    case Column::Oscillation:
    case Column::ManualShutOff:
    case Column::CurrentStatus: return ControlKind::Mark;
    case Column::BandOnOff: return ControlKind::Pick;
    default: return ControlKind::Edit;
    }
}

// Columns outside these lists, such as the status and switch columns, have no unit.
QString columnUnit(Column column)
{
    switch (column) {
    case Column::Attenuation:
    case Column::ManualAttenuation:
    case Column::AgcAttenuation:
    case Column::Gain:
    case Column::PowerOffset:
    case Column::PowerTh:
    case Column::AttOffset:
    case Column::PowerBias: return QStringLiteral("dB");
    case Column::OutputPower:
    case Column::OutsideSignal:
    case Column::OperationPower:
    case Column::TamPowerBias:
    case Column::TamVolBias: return QStringLiteral("dBm");
    case Column::TamGainBias:
    case Column::TamPowerAgc: return QStringLiteral("mV");
    default: return QString();
    }
}

// Multi-entry captions are the heading's separate lines, top to bottom.
QStringList columnCaption(Column column)
{
    switch (column) {
    case Column::Attenuation: return {QStringLiteral("Attenuation")};
    case Column::ManualAttenuation: return {QStringLiteral("Manual"), QStringLiteral("Attenuation")};
    case Column::AgcAttenuation:
        return {QStringLiteral("Automatic"), QStringLiteral("Gain Control"), QStringLiteral("Attenuation")};
    case Column::Gain: return {QStringLiteral("Gain")};
    case Column::OutputPower: return {QStringLiteral("Output"), QStringLiteral("Power")};
    case Column::OutsideSignal: return {QStringLiteral("Outside"), QStringLiteral("Signal"), QStringLiteral("Strength")};
    case Column::LinkStatus: return {QStringLiteral("Uplink/"), QStringLiteral("Downlink"), QStringLiteral("Status")};
    case Column::BandOnOff: return {QStringLiteral("Band"), QStringLiteral("On/Off")};
    case Column::OverPower: return {QStringLiteral("Over"), QStringLiteral("Power")};
    case Column::Oscillation: return {QStringLiteral("Oscillation")};
    case Column::ManualShutOff: return {QStringLiteral("Manual"), QStringLiteral("Shut Off")};
    case Column::OperationPower: return {QStringLiteral("Operation"), QStringLiteral("Power")};
    case Column::CurrentStatus: return {QStringLiteral("Current"), QStringLiteral("Status")};
    case Column::PowerOffset: return {QStringLiteral("Power"), QStringLiteral("Offset")};
    case Column::PowerTh: return {QStringLiteral("Power"), QStringLiteral("Th")};
    case Column::AttOffset: return {QStringLiteral("ATT"), QStringLiteral("Offset")};
    case Column::PowerBias:
    case Column::TamPowerBias: return {QStringLiteral("Power"), QStringLiteral("Bais")};
    case Column::TamGainBias: return {QStringLiteral("Gain"), QStringLiteral("Bais")};
    case Column::TamPowerAgc: return {QStringLiteral("Power"), QStringLiteral("AGC")};
    case Column::TamVolBias: return {QStringLiteral("Vol"), QStringLiteral("Bais")};
    }
    return {};
}

// This is only the default; gridCell clears it on repeated rows, and putCell or explicit patches
// can override it.
bool columnSettable(Column column)
{
    switch (column) {
    case Column::Attenuation:
    case Column::BandOnOff:
    case Column::PowerOffset:
    case Column::PowerTh:
    case Column::AttOffset:
    case Column::PowerBias:
    case Column::TamPowerBias:
    case Column::TamGainBias:
    case Column::TamPowerAgc:
    case Column::TamVolBias: return true;
    default: return false;
    }
}

// Every hidden column is writable by default (see columnSettable), and the flag travels into each
// PlacedControl.
bool columnHidden(Column column)
{
    switch (column) {
    case Column::PowerOffset:
    case Column::PowerTh:
    case Column::AttOffset:
    case Column::PowerBias:
    case Column::TamPowerBias:
    case Column::TamGainBias:
    case Column::TamPowerAgc:
    case Column::TamVolBias: return true;
    default: return false;
    }
}

// Grid controls come first, in band, row and cell order, followed by status controls. Grid
// controls carry the band token and row channel; status controls carry neither.
QList<PlacedControl> PanelDef::controls() const
{
    QList<PlacedControl> out;
    for (const BandDef &b : bands) {
        for (const GridRow &r : b.rows) {
            for (int i = 0; i < r.cells.size(); ++i) {
                for (const ControlDef &c : r.cells.at(i).controls)
                    out.append({c, b.token, r.channel, columns.at(i).hidden});
            }
        }
    }
    for (const StatusDef &s : status)
        out.append({s.control, QString(), QString(), s.hidden});
    return out;
}

const QList<PanelDef> &gridPanels()
{
    // Built on first use under C++ static initialisation and never modified afterwards, so
    // pointers from gridPanel stay valid.
    static const QList<PanelDef> list = buildGridPanels();
    return list;
}

// Returns null for any form not built here, including frmCypress, which is in typeFormOrder but
// has no grid panel.
const PanelDef *gridPanel(const QString &formName)
{
    for (const PanelDef &p : gridPanels())
        if (p.formName == formName)
            return &p;
    return nullptr;
}

const QStringList &typeFormOrder()
{
    // A form's type numbers are its 1-based positions here. Duplicates give a form several types:
    // Birch appears twice and Cypress appears twice.
    static const QStringList order{
        QStringLiteral("frmAlder"),    QStringLiteral("frmLinden"),   QStringLiteral("frmLarch"),
        QStringLiteral("frmHickory"),  QStringLiteral("frmHazel"),    QStringLiteral("frmHawthorn"),
        QStringLiteral("frmMaple"),    QStringLiteral("frmSpruce"),   QStringLiteral("frmBirch"),
        QStringLiteral("frmRedwood"),  QStringLiteral("frmBirch"),    QStringLiteral("frmRedwood2"),
        QStringLiteral("frmPoplar"),   QStringLiteral("frmOlive"),    QStringLiteral("frmMyrtle"),
        QStringLiteral("frmAspen"),    QStringLiteral("frmCedar"),    QStringLiteral("frmTamarack"),
        QStringLiteral("frmCypress"),  QStringLiteral("frmCypress")};
    return order;
}

int typeFormIndex(const QString &formName)
{
    // First position only, or -1 when the form is absent; the result is narrowed to int.
    return int(typeFormOrder().indexOf(formName));
}

// ---- The frequency-selective panel --------------------------------------------------

namespace cypress {

const QList<ChannelColumn> &channelColumns()
{
    // Each column's code is the page base plus its offset plus the channel number. Bandwidth's
    // 0xF0 is the exception, with one code for all channels.
    static const QList<ChannelColumn> cols{
        {QStringLiteral("Center Frequency"), QStringLiteral("MHz"), 0x00, ControlKind::Edit, true, true},
        {QStringLiteral("Switch"), QString(), 0x20, ControlKind::Pick, true, false},
        {QStringLiteral("Uplink ATT"), QStringLiteral("dB"), 0x40, ControlKind::Edit, true, false},
        {QStringLiteral("DownLink ATT"), QStringLiteral("dB"), 0x60, ControlKind::Edit, true, false},
        {QStringLiteral("Uplink Pin"), QStringLiteral("dBm"), 0x80, ControlKind::Edit, false, false},
        {QStringLiteral("Downlink Pin"), QStringLiteral("dBm"), 0xA0, ControlKind::Edit, false, false},
        {QStringLiteral("Bandwidth"), QString(), 0xF0, ControlKind::Pick, false, false},
    };
    return cols;
}

int bandwidthRows(int base)
{
    // The 700 page has 30 bandwidth rows and any other base has 32; controls() skips bandwidth
    // entries for channels beyond that count.
    return base == kBase700 ? 30 : 32;
}

QString bandwidthSuffix(int channel)
{
    // One-based and two digits: channel 0 gives "01" and channel 9 gives "10".
    return QStringLiteral("%1").arg(channel + 1, 2, 10, QLatin1Char('0'));
}

QList<ControlDef> auxiliaryControls()
{
    // The six codes follow the per-channel column order and units, from centre frequency through
    // downlink input power; controls() adds them to the 700 page only and hides them.
    return {control(ControlKind::Edit, 0x02F1, true, QStringLiteral("MHz")),
            control(ControlKind::Pick, 0x02F2, true, {}, kOnOff),
            control(ControlKind::Edit, 0x02F3, true, QStringLiteral("dB")),
            control(ControlKind::Edit, 0x02F4, true, QStringLiteral("dB")),
            control(ControlKind::Edit, 0x02F5, false, QStringLiteral("dBm")),
            control(ControlKind::Edit, 0x02F6, false, QStringLiteral("dBm"))};
}

QList<DifItem> difItems(int base)
{
    // Seven consecutive codes starting at base + 0xE0: six settable attenuation and
    // sleep-threshold edits, then a read-only alert Shape at base + 0xE6.
    const int b = base + 0xE0;
    return {{QStringLiteral("Uplink Input ATT"), control(ControlKind::Edit, b, true, QStringLiteral("dB"))},
            {QStringLiteral("Downlink Input ATT"), control(ControlKind::Edit, b + 1, true, QStringLiteral("dB"))},
            {QStringLiteral("Uplink Output ATT"), control(ControlKind::Edit, b + 2, true, QStringLiteral("dB"))},
            {QStringLiteral("Downlink Output ATT"), control(ControlKind::Edit, b + 3, true, QStringLiteral("dB"))},
            {QStringLiteral("Uplink Sleep Threshold"), control(ControlKind::Edit, b + 4, true, QStringLiteral("dBm"))},
            {QStringLiteral("Downlink Sleep Threshold"), control(ControlKind::Edit, b + 5, true, QStringLiteral("dBm"))},
            {QStringLiteral("DIF Alert"), control(ControlKind::Shape, b + 6)}};
}

QList<ColumnDef> rfStateColumns()
{
    // Ten columns, one for each cell list in rfStateBands' rows; controls() indexes this list by
    // cell position to read the hidden flag.
    return columnsOf({Column::Attenuation, Column::ManualAttenuation, Column::AgcAttenuation, Column::LinkStatus,
                      Column::BandOnOff, Column::OverPower, Column::Oscillation, Column::ManualShutOff,
                      Column::PowerTh, Column::AttOffset});
}

namespace {

// One RF State row: its controls column by column, named as the page shows them.
GridRow rfRow(bool uplink, const char *range, std::initializer_list<QList<ControlDef>> cells)
{
    // Cells are taken as given; the caller sets codeSlot and second.
    GridRow r;
    r.uplink = uplink;
    r.channel = uplink ? QStringLiteral("Uplink") : QStringLiteral("Downlink");
    r.range = {QString::fromLatin1(range)};
    for (const QList<ControlDef> &c : cells)
        r.cells.append(Cell{c});
    return r;
}

// Defaults describe a read-only dB edit with tag 1 and no suffix.
ControlDef edt(int code, const char *suffix = "", bool settable = false, int tag = 1, const char *unit = "dB")
{
    ControlDef c = control(ControlKind::Edit, code, settable, QString::fromLatin1(unit));
    c.suffix = QString::fromLatin1(suffix);
    c.tag = tag;
    return c;
}

ControlDef shp(int code, const char *suffix = "", int tag = 1)
{
    ControlDef c = control(ControlKind::Shape, code);
    c.suffix = QString::fromLatin1(suffix);
    c.tag = tag;
    return c;
}

ControlDef cbo(int code, const char *suffix = "", bool settable = true)
{
    // Every RF state switch gets the on/off choices, writable unless the caller passes false.
    ControlDef c = control(ControlKind::Pick, code, settable, {}, kOnOff);
    c.suffix = QString::fromLatin1(suffix);
    return c;
}

} // namespace

QList<BandDef> rfStateBands()
{
    BandDef ps700;
    ps700.caption = {QStringLiteral("PS700")};
    ps700.token = QStringLiteral("PS700");
    ps700.slot = 5;
    ps700.tag = 1;
    // Codes are listed by hand but follow columnCode for slot 5, for example OverPower 0x0354
    // uplink and 0x0350 downlink. The downlink AGC cell pairs an edit and a Shape on 0x054E, both
    // with tag 4.
    ps700.rows = {
        rfRow(true, "799-805M",
              {{edt(0x0470, "", true)}, {edt(0x054B)}, {edt(0x054D, "", false, 3)}, {shp(0x054A)}, {cbo(0x0410)},
               {shp(0x0354)}, {shp(0x0358)}, {shp(0x035C)}, {edt(0x0450, "", true)}, {edt(0x0460, "", true)}}),
        rfRow(false, "769-775M",
              {{edt(0x0471, "", true)}, {edt(0x054C)}, {edt(0x054E, "", false, 4), shp(0x054E, "", 4)},
               {shp(0x0549)}, {cbo(0x0418)}, {shp(0x0350)}, {shp(0x035A)}, {shp(0x035D)},
               {edt(0x0451, "", true)}, {edt(0x0461, "", true)}})};
    BandDef ps800;
    ps800.caption = {QStringLiteral("PS800")};
    ps800.token = QStringLiteral("PS800");
    ps800.slot = 6;
    ps800.tag = 2;
    ps800.rows = {
        rfRow(true, "806-816M",
              {{edt(0x0470, "ff", true)}, {edt(0x054B, "ff")}, {edt(0x054D, "ff", false, 5)}, {shp(0x054A, "ff")},
               {cbo(0x0410, "ff", false)}, {shp(0x0354, "ff")}, {shp(0x0358, "ff")}, {shp(0x035C, "ff")},
               {edt(0x0450, "ff")}, {edt(0x0460, "ff")}}),
        rfRow(false, "851-861M",
              {{edt(0x0473, "", true)}, {edt(0x055C)}, {edt(0x055E, "", false, 6), shp(0x055E, "", 6)},
               {shp(0x0559)}, {cbo(0x0419)}, {shp(0x0360)}, {shp(0x036A)}, {shp(0x036D)},
               {edt(0x0453, "", true)}, {edt(0x0463, "", true)}})};
    // The rows are built first and then flagged; the PS800 uplink points at slot 5 because its
    // codes belong to PS700.
    ps800.rows[0].second = true;
    ps800.rows[0].codeSlot = 5;
    ps700.rows[0].codeSlot = ps700.rows[1].codeSlot = 5;
    ps800.rows[1].codeSlot = 6;
    return {ps700, ps800};
}

QList<StatusDef> rfStateStatus()
{
    QList<StatusDef> s;
    // Indicators here are Shapes rather than Marks, so names() gives each one only its shp name,
    // with no lbl alias.
    for (const auto &[caption, code] : {std::pair{"Device Status", 0x030E}, std::pair{"Outdoor Antenna", 0x0317},
                                        std::pair{"In1 Alarm", 0x031D}, std::pair{"In2 Alarm", 0x031E}})
        s.append({QString::fromLatin1(caption), control(ControlKind::Shape, code), {}, {}, false});
    s.append(statusPick("Power Supply", 0x0318, kOnOff));
    s.append(rfType());
    return s;
}

const QList<VersionBox> &versionBoxes()
{
    // The last value counts 1 to 6 in display order; controls() uses only the caption's code.
    static const QList<VersionBox> boxes{{QStringLiteral("Orvane Version"), 0x000A, 1},
                                         {QStringLiteral("Booster Version"), 0x0030, 2},
                                         {QStringLiteral("DIF A MCU Version"), 0x000B, 3},
                                         {QStringLiteral("DIF B MCU Version"), 0x000C, 4},
                                         {QStringLiteral("DIF A FPGA Version"), 0x000D, 5},
                                         {QStringLiteral("DIF B FPGA Version"), 0x000E, 6}};
    return boxes;
}

QList<PlacedControl> controls()
{
    QList<PlacedControl> out;
    // Both pages are walked the same way; only the token, the bandwidth row count and the 700-only
    // auxiliary controls differ.
    for (int base : {kBase700, kBase800}) {
        const QString token = base == kBase700 ? QStringLiteral("PS700") : QStringLiteral("PS800");
        for (int n = 0; n < kChannels; ++n) {
            for (const ChannelColumn &col : channelColumns()) {
                // For channel 3, Uplink ATT gets base + 0x43. Every Bandwidth entry shares base +
                // 0xF0 and is told apart only by its suffix.
                ControlDef c = control(col.kind, base + col.offset + (col.offset == 0xF0 ? 0 : n), col.settable,
                                        col.unit);
                // Only the Switch column gets on/off choices; the Bandwidth picks are left without
                // choices.
                if (col.kind == ControlKind::Pick && col.offset != 0xF0)
                    c.choices = kOnOff;
                if (col.offset == 0xF0) {
                    // Channels past the page's bandwidth row count get no bandwidth entry but keep
                    // their other columns.
                    if (n >= bandwidthRows(base))
                        continue;
                    c.suffix = bandwidthSuffix(n);
                }
                out.append({c, token, QString(), false});
            }
        }
        // A settable bandwidth pick with no suffix, added once per page after all channels.
        out.append({control(ControlKind::Pick, base + 0xF0, true), token, QString(), false});
        if (base == kBase700)
            for (const ControlDef &c : auxiliaryControls())
                out.append({c, token, QString(), true});
    }
    // DIF items for both pages come after both channel blocks, 700 first.
    for (int base : {kBase700, kBase800})
        for (const DifItem &d : difItems(base))
            out.append({d.control, base == kBase700 ? QStringLiteral("PS700") : QStringLiteral("PS800"), QString(),
                        false});
    const QList<ColumnDef> cols = rfStateColumns();
    // Same flattening as PanelDef::controls, with hidden taken from rfStateColumns by cell index.
    for (const BandDef &b : rfStateBands())
        for (const GridRow &r : b.rows)
            for (int i = 0; i < r.cells.size(); ++i)
                for (const ControlDef &c : r.cells.at(i).controls)
                    out.append({c, b.token, r.channel, cols.at(i).hidden});
    for (const StatusDef &s : rfStateStatus())
        out.append({s.control, QString(), QString(), s.hidden});
    // Each version box becomes a read-only Edit with no unit, token or channel.
    for (const VersionBox &v : versionBoxes())
        out.append({control(ControlKind::Edit, v.code), QString(), QString(), false});
    return out;
}

double defaultCentreFrequency(int page, int channel)
{
    // A linear table: the page sets the start and the per-channel step. Page 0, channel 0 gives
    // 769; page 1, channel 2 gives (0.125 + 0.187) * 2 + 851 = 851.624.
    return (page * 0.125 + 0.187) * channel + (page * 82 + 769);
}

} // namespace cypress

} // namespace panellayout
