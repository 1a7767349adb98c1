/*
 * Builds and runs the frequency-selective panel. The constructor assembles four pages inside
 * pnParam1, and every parameter control goes through make, which records it by object name in
 * m_byName. Later handlers find controls by that name or through m_channels, m_bandwidth and
 * m_frequencyEdits. Default Value writes named controls and marks them changed, and the bandwidth
 * lists refill from the catalogue on each drop-down. A set runs the channel-spacing check of the
 * band pages before the base class emits setRequested. The event filter serves both hidden
 * switches and limits what can be typed into centre-frequency edits.
 */
#include "panels/TfrmCypress.h"

#include "core/Dialogs.h"
#include "panels/HideableTabs.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelShape.h"
#include "protocol/catalogue.h"
#include "protocol/channelspacing.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace panellayout;
using namespace panellayout::cypress;
using namespace panelcontrols;

namespace {

QString hex4(int v)
{
    // Produces four upper-case hex digits padded with zeros, matching the digits in control names:
    // 0x2F0 gives "02F0", so a lookup builds names such as "cbo02F0".
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

QLabel *caption(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignCenter)
{
    // The static_cast relies on createCaption returning a QLabel; the default alignment centres
    // header captions.
    auto *l = static_cast<QLabel *>(createCaption(text, parent));
    l->setAlignment(align);
    return l;
}

ControlDef controlDef(ControlKind kind, int code, bool settable, const QString &unit = QString())
{
    ControlDef c;
    c.kind = kind;
    c.code = code;
    c.settable = settable;
    c.unit = unit;
    // Only settable picks get the ON and OFF choices; a read-only pick keeps an empty choice list.
    if (kind == ControlKind::Pick && settable)
        c.choices = {QStringLiteral("ON"), QStringLiteral("OFF")};
    return c;
}

// The two hidden switches are caption-less labels the user double-clicks.
QLabel *hiddenSwitch(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // The fixed 14 by 14 size gives the captionless label an area to double-click; the caller
    // installs the event filter that handles it.
    l->setFixedSize(14, 14);
    return l;
}

} // namespace

TfrmCypress::TfrmCypress(const QStringList &defaultVersions, const Catalogue &catalogue, QWidget *parent)
    : TPanelForm(QStringLiteral("frmCypress"), kIndex, parent)
    , m_catalogue(catalogue)
{
    setProperty("className", QStringLiteral("TfrmCypress"));
    // Runs first because it creates pnParam1 and the four buttons that are laid out and reparented
    // below.
    createCommon(QStringLiteral("Set"));

    auto *box = new QVBoxLayout(pnParam1);
    box->setContentsMargins(0, 0, 0, 0);
    m_pages = new HideableTabs(pnParam1);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    setTag(m_pages, 1);
    PageControl1 = m_pages;
    box->addWidget(m_pages, 1);

    // buildBandPage picks the 700 or 800 base from its page number, so building pages 0 and 1 in
    // this order matches the tab order.
    TabSheet1 = buildBandPage(0);
    TabSheet2 = buildBandPage(1);
    TabSheet3 = buildDifPage();
    TabSheet4 = buildRfPage(defaultVersions);
    m_pages->addTab(TabSheet1, QStringLiteral(" 700MHz "));
    m_pages->addTab(TabSheet2, QStringLiteral(" 800MHz "));
    m_pages->addTab(TabSheet3, QStringLiteral("DIF State"));
    m_pages->addTab(TabSheet4, QStringLiteral("RF State"));
    // The DIF State tab starts hidden; double-clicking Label425 toggles it.
    m_pages->setTabVisible(2, false);

    auto *buttons = new QWidget(pnParam1);
    buttons->setObjectName(QStringLiteral("pnQuerySet"));
    setTag(buttons, 1);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(8, 4, 8, 4);
    btnDefaultValue = new QPushButton(QStringLiteral("Default Value"), buttons);
    btnDefaultValue->setObjectName(QStringLiteral("btnDefaultValue"));
    // The common buttons move from pnParam1 into the pnQuerySet row so that its layout places
    // them.
    btnQuery2->setParent(buttons);
    btnSet2->setParent(buttons);
    btnSaveParameters->setParent(buttons);
    btnLoadParameters->setParent(buttons);
    row->addWidget(btnSaveParameters);
    row->addWidget(btnLoadParameters);
    row->addStretch(1);
    row->addWidget(btnDefaultValue);
    row->addWidget(btnQuery2);
    row->addWidget(btnSet2);
    box->addWidget(buttons);

    connect(btnDefaultValue, &QPushButton::clicked, this, &TfrmCypress::btnDefaultValueClick);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmCypress::PageControl1Change);
    // PageControl1Change is called directly because the first added tab is already current.
    // setCurrentIndex(0) therefore emits no currentChanged, and Default Value's visibility would
    // otherwise not be set until the first tab switch.
    m_pages->setCurrentIndex(0);
    PageControl1Change();
    pnParam1->resize(960, 640);
}

QWidget *TfrmCypress::make(const ControlDef &s, QWidget *parent)
{
    // Every control passes through here so m_byName can find it by object name; a later control
    // with the same name replaces the earlier one in the hash.
    QWidget *w = createControl(s, parent);
    m_byName.insert(w->objectName(), w);
    return w;
}

QWidget *TfrmCypress::buildBandPage(int page)
{
    const int base = page == 0 ? kBase700 : kBase800;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    setTag(sheet, 1);
    auto *v = new QVBoxLayout(sheet);

    auto *channels = new QWidget(sheet);
    channels->setObjectName(QStringLiteral("pnChannel%1").arg(page + 1));
    setTag(channels, 1);
    // m_channels is indexed by page, so page 0 must be built before page 1. checkBandPage and
    // hasChangedFrequency scan this panel's direct children.
    m_channels.append(channels);
    auto *grid = new QGridLayout(channels);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const QList<ChannelColumn> &cols = channelColumns();
    // Each group of 16 channels takes a CH column plus one column per channel column, and a spare
    // column separates the groups. With 4 channel columns, groupWidth is 5: the first group uses
    // columns 0 to 4, column 5 is the 16-pixel gap, and the second group starts at column 6.
    const int groupWidth = int(cols.size()) + 1;
    for (int g = 0; g < 2; ++g) {
        grid->addWidget(caption(QStringLiteral("CH"), channels), 0, g * (groupWidth + 1));
        for (int c = 0; c < cols.size(); ++c) {
            QString text = cols.at(c).caption;
            if (!cols.at(c).unit.isEmpty())
                text += QStringLiteral("\n(") + cols.at(c).unit + QLatin1Char(')');
            grid->addWidget(caption(text, channels), 0, g * (groupWidth + 1) + 1 + c);
        }
    }
    grid->setColumnMinimumWidth(groupWidth, 16);
    // Row by row, so the controls stand in channel order.
    for (int n = 0; n < kChannels; ++n) {
        // Channels 1 to 16 fill the first group and 17 onward the second: n = 20 gives g = 1 and
        // grid row 5, labelled 21.
        const int g = n / 16;
        const int r = 1 + n % 16;
        grid->addWidget(caption(QString::number(n + 1), channels), r, g * (groupWidth + 1));
        for (int c = 0; c < cols.size(); ++c) {
            const ChannelColumn &col = cols.at(c);
            // The column with offset 0xF0 uses the single code base + 0xF0 for every row, told
            // apart per row by its suffix, and only the first bandwidthRows(base) rows get it.
            // Every other column adds the channel number to its code.
            const bool bandwidth = col.offset == 0xF0;
            if (bandwidth && n >= bandwidthRows(base))
                continue;
            ControlDef s = controlDef(col.kind, base + col.offset + (bandwidth ? 0 : n), col.settable);
            if (bandwidth)
                s.suffix = bandwidthSuffix(n);
            QWidget *w = make(s, channels);
            // The column at offset 0, whose code is base + n, is the widest, then picks, then
            // other edits.
            w->setFixedWidth(col.offset == 0 ? 72 : col.kind == ControlKind::Pick ? 62 : 44);
            // digitsOnly columns are registered so the event filter limits typing in them and
            // hasChangedFrequency sees them. The static_cast relies on createControl making a
            // QLineEdit for these columns.
            if (col.digitsOnly) {
                auto *e = static_cast<QLineEdit *>(w);
                m_frequencyEdits.append(e);
                e->installEventFilter(this);
            }
            grid->addWidget(w, r, g * (groupWidth + 1) + 1 + c);
        }
    }
    v->addWidget(channels);

    auto *bwRow = new QHBoxLayout;
    bwRow->addWidget(caption(QStringLiteral("Bandwidth"), sheet, Qt::AlignRight | Qt::AlignVCenter));
    ControlDef bandwidth = controlDef(ControlKind::Pick, base + 0xF0, true);
    // The list starts empty, and BandwidthDropDown refills it from the catalogue at every
    // drop-down; Default Value writes its text directly.
    bandwidth.choices.clear(); // filled from the catalogue when it drops down
    auto *bw = static_cast<PanelComboBox *>(make(bandwidth, sheet));
    bw->setMinimumWidth(90);
    connect(bw, &PanelComboBox::dropDown, this, [this, bw] { BandwidthDropDown(bw); });
    // m_bandwidth, like m_channels, is indexed by page number, so checkBandPage reads the list of
    // the page it checks.
    m_bandwidth.append(bw);
    bwRow->addWidget(bw);
    bwRow->addStretch(1);
    v->addLayout(bwRow);

    if (page == 0) {
        // The auxiliary channel, kept hidden.
        auto *aux = new QWidget(sheet);
        aux->setObjectName(QStringLiteral("pnAuxiliary"));
        setTag(aux, 1);
        auto *row = new QHBoxLayout(aux);
        // Each control that has a unit is followed by a caption showing that unit.
        for (const ControlDef &s : auxiliaryControls()) {
            QWidget *w = make(s, aux);
            w->setFixedWidth(s.kind == ControlKind::Pick ? 62 : 60);
            row->addWidget(w);
            if (!s.unit.isEmpty())
                row->addWidget(createCaption(s.unit, aux));
        }
        aux->hide();
        v->addWidget(aux);
    }
    v->addStretch(1);
    return sheet;
}

QWidget *TfrmCypress::buildDifPage()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet3"));
    setTag(sheet, 1);
    auto *h = new QHBoxLayout(sheet);
    // One group box is built per band with the same item layout; both are aligned to the top of
    // the page.
    for (int base : {kBase700, kBase800}) {
        auto *group = new QGroupBox(base == kBase700 ? QStringLiteral("700MHz") : QStringLiteral("800MHz"), sheet);
        group->setObjectName(base == kBase700 ? QStringLiteral("gbDif700") : QStringLiteral("gbDif800"));
        setTag(group, 1);
        auto *grid = new QGridLayout(group);
        int r = 0;
        for (const DifItem &item : difItems(base)) {
            grid->addWidget(caption(item.caption, group, Qt::AlignRight | Qt::AlignVCenter), r, 0);
            QWidget *w = make(item.control, group);
            if (item.control.kind == ControlKind::Edit)
                w->setFixedWidth(60);
            grid->addWidget(w, r, 1, Qt::AlignLeft);
            if (!item.control.unit.isEmpty())
                grid->addWidget(createCaption(item.control.unit, group), r, 2);
            ++r;
        }
        // The stretch row after the last item keeps the items packed at the top of the group.
        grid->setRowStretch(r, 1);
        h->addWidget(group, 0, Qt::AlignTop);
    }
    h->addStretch(1);
    return sheet;
}

QWidget *TfrmCypress::buildRfPage(const QStringList &defaultVersions)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet4"));
    setTag(sheet, 1);
    auto *v = new QVBoxLayout(sheet);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    Label433 = hiddenSwitch(QStringLiteral("Label433"), sheet);
    Label433->installEventFilter(this);
    top->addWidget(Label433);
    v->addLayout(top);

    auto *gridRow = new QHBoxLayout;
    auto *rf = new QWidget(sheet);
    rf->setObjectName(QStringLiteral("pnRfGrid"));
    setTag(rf, 1);
    auto *grid = new QGridLayout(rf);
    grid->setHorizontalSpacing(10);
    // Columns marked hidden go to pnPowerOffset instead of pnRfGrid. visibleColumns and
    // hiddenColumn count each kind separately, so each grid numbers its columns independently.
    const QList<ColumnDef> cols = rfStateColumns();
    int visibleColumns = 0;
    grid->addWidget(caption(QStringLiteral("Band"), rf), 0, 0);
    grid->addWidget(caption(QStringLiteral("Channel"), rf), 0, 1);
    for (const ColumnDef &c : cols)
        if (!c.hidden)
            grid->addWidget(caption(c.caption.join(QLatin1Char('\n')), rf), 0, 2 + visibleColumns++);

    pnPowerOffset = new QWidget(sheet);
    pnPowerOffset->setObjectName(QStringLiteral("pnPowerOffset"));
    setTag(pnPowerOffset, 1);
    auto *offset = new QGridLayout(pnPowerOffset);
    offset->setHorizontalSpacing(10);
    int hiddenColumn = 0;
    for (const ColumnDef &c : cols)
        if (c.hidden)
            offset->addWidget(caption(c.caption.join(QLatin1Char('\n')), pnPowerOffset), 0, hiddenColumn++);

    int r = 1;
    for (const BandDef &band : rfStateBands()) {
        // The band caption spans as many grid rows as the band has channel rows, starting at r.
        grid->addWidget(caption(band.caption.join(QLatin1Char('\n')), rf), r, 0, int(band.rows.size()), 1);
        for (const GridRow &row : band.rows) {
            grid->addWidget(caption(row.channel + QLatin1Char('\n') + row.range.join(QLatin1Char('\n')), rf), r, 1);
            int visible = 0;
            int hidden = 0;
            for (int i = 0; i < row.cells.size(); ++i) {
                // Cell i belongs to column i. The same row number r is used in both grids, so a
                // hidden cell lines up with its visible row once pnPowerOffset is shown.
                QWidget *holder = cols.at(i).hidden ? pnPowerOffset : rf;
                auto *cell = new QHBoxLayout;
                cell->setSpacing(3);
                for (const ControlDef &s : row.cells.at(i).controls) {
                    QWidget *w = make(s, holder);
                    if (s.kind == ControlKind::Edit)
                        w->setFixedWidth(44);
                    if (s.kind == ControlKind::Pick)
                        w->setFixedWidth(62);
                    cell->addWidget(w);
                    if (!s.unit.isEmpty())
                        cell->addWidget(createCaption(s.unit, holder));
                }
                cell->addStretch(1);
                if (cols.at(i).hidden)
                    offset->addLayout(cell, r, hidden++);
                else
                    grid->addLayout(cell, r, 2 + visible++);
            }
            // Equal minimum heights in both grids, 40 for channel rows and 52 for the header, keep
            // the two side-by-side grids row-aligned.
            grid->setRowMinimumHeight(r, 40);
            offset->setRowMinimumHeight(r, 40);
            ++r;
        }
    }
    offset->setRowMinimumHeight(0, 52);
    grid->setRowMinimumHeight(0, 52);
    gridRow->addWidget(rf);
    gridRow->addWidget(pnPowerOffset);
    gridRow->addStretch(1);
    // Stays hidden until Label433 is double-clicked.
    pnPowerOffset->hide();
    v->addLayout(gridRow);

    auto *status = new QGridLayout;
    int column = 0;
    for (const StatusDef &s : rfStateStatus()) {
        QLabel *cap = caption(s.caption, sheet, Qt::AlignRight | Qt::AlignVCenter);
        if (!s.captionName.isEmpty())
            cap->setObjectName(s.captionName);
        QWidget *w = make(s.control, sheet);
        if (s.control.kind == ControlKind::Pick)
            w->setMinimumWidth(90);
        // Status entries go four to a row, each taking a caption column and a control column. The
        // sixth entry (column 5) lands in row 1, with its caption in column 2 and its control in
        // column 3; column 8 takes the spare stretch.
        status->addWidget(cap, column / 4, 2 * (column % 4));
        status->addWidget(w, column / 4, 2 * (column % 4) + 1, Qt::AlignLeft);
        // The control with code 0x031F becomes the base class's RF type list, so setRfTypeVisible
        // can show or hide it together with its caption.
        if (s.control.code == 0x031F) {
            lbl031FCaption = cap;
            cbo031F = static_cast<PanelComboBox *>(w);
        }
        // Hidden entries are still made and registered in m_byName, so they can still be found by
        // name.
        if (s.hidden) {
            cap->hide();
            w->hide();
        }
        ++column;
    }
    status->setColumnStretch(8, 1);
    v->addLayout(status);

    auto *versions = new QGridLayout;
    int i = 0;
    for (const VersionBox &box : versionBoxes()) {
        // Version boxes go two to a row, each made as a non-settable edit.
        versions->addWidget(caption(box.caption, sheet, Qt::AlignRight | Qt::AlignVCenter), i / 2, 2 * (i % 2));
        auto *e = static_cast<QLineEdit *>(make(controlDef(ControlKind::Edit, box.code, false), sheet));
        e->setFixedWidth(220);
        // A version fixed in the settings replaces what the device reports.
        QString fixed = defaultVersions.value(box.setting - 1);
        if (box.setting == 1 && fixed == QLatin1String("-1"))
            fixed.clear(); // marker of a settings file written before the section existed
        // An empty entry leaves the box as made. This includes a setting number past the end of
        // the list, since value() then returns an empty string.
        if (!fixed.isEmpty()) {
            e->setText(fixed);
            setTag(e, 0);
        }
        versions->addWidget(e, i / 2, 2 * (i % 2) + 1);
        ++i;
    }
    versions->setColumnStretch(4, 1);
    v->addLayout(versions);
    v->addStretch(1);

    auto *bottom = new QHBoxLayout;
    Label425 = hiddenSwitch(QStringLiteral("Label425"), sheet);
    Label425->installEventFilter(this);
    bottom->addWidget(Label425);
    bottom->addStretch(1);
    v->addLayout(bottom);
    return sheet;
}

void TfrmCypress::PageControl1Change()
{
    const int page = m_pages->currentIndex();
    // Default Value applies only to the two band pages, so it is shown only there.
    btnDefaultValue->setVisible(page == 0 || page == 1);
}

void TfrmCypress::btnDefaultValueClick()
{
    const int page = m_pages->currentIndex();
    if (page != 0 && page != 1)
        return;
    const int base = page == 0 ? kBase700 : kBase800;
    const QLocale locale;
    // Looks a control up by prefix and four hex digits; for example, code 0x0205 with "edt" gives
    // "edt0205". A name with no edit or combo behind it is skipped; otherwise the written control
    // is marked changed.
    auto write = [this](int code, const QString &prefix, const QString &text) {
        QWidget *w = m_byName.value(prefix + hex4(code));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *c = qobject_cast<PanelComboBox *>(w))
            c->setText(text);
        else
            return;
        markChanged(w);
    };
    for (int n = 0; n < kChannels; ++n)
        write(base + n, QStringLiteral("edt"), locale.toString(defaultCentreFrequency(page, n), 'g', 15));
    for (int n = 0; n < kChannels; ++n)
        write(base + 0x20 + n, QStringLiteral("cbo"), QStringLiteral("ON"));
    // This range is twice the channel count long, and each of its codes is set to 0.
    for (int n = 0; n < 2 * kChannels; ++n)
        write(base + 0x40 + n, QStringLiteral("edt"), QStringLiteral("0"));
    // These four codes are written only on page 0.
    if (page == 0) {
        write(0x02F1, QStringLiteral("edt"), QStringLiteral("763"));
        write(0x02F2, QStringLiteral("cbo"), QStringLiteral("ON"));
        write(0x02F3, QStringLiteral("edt"), QStringLiteral("0"));
        write(0x02F4, QStringLiteral("edt"), QStringLiteral("0"));
    }
    write(base + 0xF0, QStringLiteral("cbo"), QStringLiteral("12.5K"));
}

void TfrmCypress::BandwidthDropDown(PanelComboBox *list)
{
    // The text is saved first because clear() empties the value on show.
    const QString shown = list->text();
    list->clear();
    // The catalogue is keyed by the four hex digits after the three-letter prefix: "cbo02F0" looks
    // up "02F0". An unknown key gives an empty list and an empty drop-down.
    const QStringList entries = m_catalogue.lstCodeNameParam.value(list->objectName().mid(3, 4));
    for (const QString &entry : entries)
        list->addItem(entry.mid(entry.indexOf(QLatin1Char('#')) + 1).trimmed());
    if (!entries.isEmpty())
        list->setMaxVisibleItems(int(entries.size()));
    // Refilling keeps the value on show.
    list->setText(shown);
}

bool TfrmCypress::checkBandPage(int page)
{
    PanelComboBox *bandwidth = m_bandwidth.at(page);
    QList<QLineEdit *> edits;
    QList<ChannelSpacingBox> boxes;
    // Only direct children of the channel panel are scanned, which hold all of its grid's
    // controls, and only tag-1 edits with text count.
    for (QObject *o : m_channels.at(page)->children()) {
        auto *e = qobject_cast<QLineEdit *>(o);
        if (!e || tag(e) != 1 || e->text().isEmpty())
            continue;
        // The code is parsed as hex from the name. Only the ranges 0x0200 to 0x021F and 0x0600 to
        // 0x061F go to the check, each with its changed state.
        const int code = e->objectName().mid(3, 4).toInt(nullptr, 16);
        if ((code >= 0x0200 && code <= 0x021F) || (code >= 0x0600 && code <= 0x061F)) {
            edits.append(e);
            boxes.append({e->text(), isChanged(e)});
        }
    }
    // edits and boxes are filled in the same order, so r.focus indexes both; a negative focus
    // points at the bandwidth list instead.
    const ChannelSpacingResult r = checkChannelSpacing(bandwidth->text(), boxes, QLocale());
    if (r.outcome == ChannelSpacingResult::Outcome::Accepted)
        return true;
    // The user sees the page the refusal is about.
    m_pages->setCurrentIndex(page);
    dialogs().message(pnParam1->window(), Dialogs::Kind::Information, r.message, QStringLiteral("hint"));
    if (r.focus < 0) {
        bandwidth->setFocus();
        return false;
    }
    QLineEdit *e = edits.at(r.focus);
    e->setFocus();
    // Puts the cursor after the last character so the user can go on editing the refused value.
    e->setCursorPosition(int(e->text().size()));
    return false;
}

bool TfrmCypress::hasChangedFrequency(int page) const
{
    for (QObject *o : m_channels.at(page)->children()) {
        auto *e = qobject_cast<QLineEdit *>(o);
        // Counts only registered frequency edits that have tag 1, hold text and are changed; the
        // first match ends the scan.
        if (e && m_frequencyEdits.contains(e) && tag(e) == 1 && !e->text().isEmpty() && isChanged(e))
            return true;
    }
    return false;
}

void TfrmCypress::btnSet2Click()
{
    // A set carries the changed values of every page, so every band page whose centre
    // frequencies were changed is checked, not only the one on show; the page on show
    // is checked first, as before, even when nothing on it changed.
    const int page = m_pages->currentIndex();
    // Any refusal returns before setRequested is emitted, so nothing is sent.
    if ((page == 0 || page == 1) && !checkBandPage(page))
        return;
    for (int other : {0, 1}) {
        if (other != page && hasChangedFrequency(other) && !checkBandPage(other))
            return;
    }
    TPanelForm::btnSet2Click();
}

void TfrmCypress::Label425DblClick()
{
    // Toggles the DIF State tab at index 2.
    m_pages->setTabVisible(2, !m_pages->isTabVisible(2));
}

void TfrmCypress::Label433DblClick()
{
    // Toggles the panel, since isHidden is true exactly while it is hidden.
    pnPowerOffset->setVisible(pnPowerOffset->isHidden());
    // Both when showing and when hiding, every edit in the panel except those with tag 0 is
    // emptied and its text colour reset.
    for (QLineEdit *e : pnPowerOffset->findChildren<QLineEdit *>()) {
        if (tag(e) == 0)
            continue;
        e->clear();
        setWindowTextColour(e);
    }
}

bool TfrmCypress::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double-click, so the label gets no further handling.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label425) {
            Label425DblClick();
            return true;
        }
        if (watched == Label433) {
            Label433DblClick();
            return true;
        }
    }
    // qobject_cast gives null for non-edits, which the list never holds, so only registered
    // frequency edits are filtered here.
    if (event->type() == QEvent::KeyPress && m_frequencyEdits.contains(qobject_cast<QLineEdit *>(watched))) {
        // Centre frequencies take digits, "." and backspace; other typed characters are
        // swallowed. Keys that type nothing pass: the arrows, and Tab, Enter and the
        // editing shortcuts, whose text is a control character.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace || text.isEmpty())
            return false;
        const QChar c = text.at(0);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        // Returning true swallows the key: "7" and "." pass, "a" is swallowed, and text longer
        // than one character, as from an input method, is swallowed too.
        return !(text.size() == 1 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')));
    }
    // Events not handled above go to the base class.
    return TPanelForm::eventFilter(watched, event);
}
