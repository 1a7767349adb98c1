#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The model panels as data: which parameter control stands where, under which name and
// tag, and which ones the user may change. The panel widgets are generated from this,
// and anything that needs to know a panel's codes (the catalogue's integrity test, the
// simulators) reads it here instead of keeping a copy.
namespace panellayout {

enum class ControlKind {
    Edit,  // "edt": edit box
    Pick,  // "cbo": pick list
    Check, // "chk": check box
    Label, // "lbl": label
    Shape, // "shp": coloured mark
    Mark,  // alarm mark: "shp" shape and "lbl" label side by side
};

// One parameter control (an alarm mark stands for its shape and its label).
struct ControlDef
{
    ControlKind kind = ControlKind::Edit;
    int code = -1;          // parameter code
    QString suffix;         // second displays: "ff" (not queried) or "b" (queried again)
    int tag = 1;            // 0: no walker touches it; shapes from 3 on are never coloured
    bool settable = false;  // carries the change handler: turns blue and is set
    QStringList choices;    // pick lists
    QString unit;           // unit label beside an edit box

    QString codeText() const; // four upper-case hex digits
    // The control's name; for a mark, the shape's name ("shp0354").
    QString name() const;
    // Every widget name the control stands for (a mark: shape and label).
    QStringList names() const;
};

// The columns of the band grid.
enum class Column {
    Attenuation,
    ManualAttenuation,
    AgcAttenuation,
    Gain,
    OutputPower,   // uplink rows only
    OutsideSignal, // downlink rows only
    LinkStatus,
    BandOnOff,
    OverPower,
    Oscillation,
    ManualShutOff,
    OperationPower, // public-safety panels
    CurrentStatus,  // public-safety panels
    PowerOffset,    // hidden
    PowerTh,        // hidden, the power offset codes of the public-safety panels
    AttOffset,      // hidden
    PowerBias,      // hidden
    TamPowerBias,   // hidden columns of the 28G panel
    TamGainBias,
    TamPowerAgc,
    TamVolBias,
};

// The code a column carries in a row of band slot `slot` (4 ... B); -1 when the column
// has no control in that direction.
int columnCode(Column column, int slot, bool uplink);
ControlKind columnKind(Column column);
QString columnUnit(Column column);
QStringList columnCaption(Column column);
// Whether the column's controls of a row with codes of its own can be set.
bool columnSettable(Column column);
bool columnHidden(Column column);

struct ColumnDef
{
    Column column;
    QStringList caption; // one label per line
    bool hidden = false; // in the power-offset sub-panels, shown by ClickToShowOffset
};

// A cell of the grid: the controls in one column of one row (usually one; the automatic
// gain control attenuation box has a never-coloured mark beside it).
struct Cell
{
    QList<ControlDef> controls;
};

struct GridRow
{
    bool uplink = true;
    QString channel;      // "Uplink" or "Downlink"
    QStringList range;    // frequency range, one label per line
    QList<Cell> cells;    // parallel to the panel's columns
    int codeSlot = 0;     // the slot whose codes it shows
    bool second = false;  // a second display of another row
};

struct BandDef
{
    QStringList caption; // "5G" over "Band71"
    QString token;       // first word of the catalogue names of its parameters
    int slot = 0;
    int tag = 1;         // band number, matched by the band check boxes
    QList<GridRow> rows;
};

struct StatusDef
{
    QString caption;     // caption label; a check box carries it as its own text
    ControlDef control;
    QString container;   // "pn" + code: a container the device can hide by an error
    QString captionName; // object name of the caption label, empty: unnamed
    bool hidden = false; // hidden at start
};

struct BandCheck
{
    QString caption;
    int tag = 0;
};

// A parameter control with where it stands, for anything that checks a panel's codes.
struct PlacedControl
{
    ControlDef control;
    QString token;        // band token, empty outside the grid
    QString direction;    // "Uplink", "Downlink" or empty
    bool hidden = false;  // in a hidden column or hidden at start
};

// One of the grid panels.
struct PanelDef
{
    QString formName;  // "frmAlder"
    QString className; // "TfrmAlder"
    int index = 0;     // its (first) index in lstTypeForm
    QList<int> types;  // equipment types shown by it
    QList<ColumnDef> columns;
    QList<BandDef> bands;
    QList<StatusDef> status;
    QList<BandCheck> bandChecks; // empty: no band selector
    bool bandChecksShowRows = true;
    bool resizeHandler = false;  // pnAlignSize when pnParam1 is resized
    QString queryCaption = QStringLiteral("Refresh");
    QString setCaption = QStringLiteral("Apply");

    // Every parameter control, grid first (row by row), then the status area.
    QList<PlacedControl> controls() const;
};

// The 17 grid panels, in the order of their first index in lstTypeForm.
const QList<PanelDef> &gridPanels();
const PanelDef *gridPanel(const QString &formName);

// lstTypeForm: the form name at each index (types 1 ... 20).
const QStringList &typeFormOrder();
// The first index of a form in lstTypeForm; -1 when it is not listed.
int typeFormIndex(const QString &formName);

// ---- The frequency-selective panel --------------------------------------------------

namespace cypress {

constexpr int kIndex = 18;
constexpr int kChannels = 32;
constexpr int kBase700 = 0x0200;
constexpr int kBase800 = 0x0600;

// One column of a band page's channel rows: code = base + offset + channel.
struct ChannelColumn
{
    QString caption;
    QString unit;
    int offset = 0;
    ControlKind kind = ControlKind::Edit;
    bool settable = false;
    bool digitsOnly = false; // only digits, "." and backspace can be typed
};
const QList<ChannelColumn> &channelColumns();

// Rows of a band page that show the band's bandwidth (30 on 700 MHz, 32 on 800 MHz).
int bandwidthRows(int base);
// The row suffix of those displays ("01" ... "32").
QString bandwidthSuffix(int channel);

// The hidden auxiliary channel group of the 700 MHz page.
QList<ControlDef> auxiliaryControls();

// The "DIF State" page: one group per band (base 0x0200: "700MHz", 0x0600: "800MHz").
struct DifItem
{
    QString caption;
    ControlDef control;
};
QList<DifItem> difItems(int base);

// The "RF State" page: its grid (the hidden power-offset columns are the last two and
// stand in their own group `pnPowerOffset`), indicators, and the version boxes.
QList<ColumnDef> rfStateColumns();
QList<BandDef> rfStateBands();
QList<StatusDef> rfStateStatus();

struct VersionBox
{
    QString caption;
    int code = 0;
    int setting = 0; // DefaultVersion1 ... 6
};
const QList<VersionBox> &versionBoxes();

// Every parameter control of the panel, page by page.
QList<PlacedControl> controls();

// "Default Value" of band page p (0: 700 MHz, 1: 800 MHz): centre frequency of channel n.
double defaultCentreFrequency(int page, int channel);

} // namespace cypress

} // namespace panellayout
