/*
 * Builds a grid parameter panel from a PanelDef: a header strip; one strip per band holding band
 * caption, channel and range captions and one cell per column, inside a horizontally scrolling
 * area; a status and button area; and an optional band-selection popup. Columns flagged hidden are
 * placed in per-strip sub-panels (strip name plus "2", and "pnHead2" for the header) to the right
 * of the visible width, and a double-click on the Band caption toggles them through
 * ClickToShowOffset. The constructor computes column positions and widths into m_columnX and
 * m_columnWidth before buildHeader and buildBand, which read them. An event filter on pnGrid,
 * pnParam1, pnQuerySet and the Band label drives layout and the closing of the popup.
 */
#include "panels/TGridPanelForm.h"

#include "panels/GridStrip.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelWalkers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace panellayout;
using namespace panelcontrols;

namespace {

constexpr int kBandWidth = 74;
constexpr int kChannelWidth = 104;
constexpr int kHeaderHeight = 48;
constexpr int kLineHeight = 15;
constexpr int kControlHeight = 22;
constexpr int kEditWidth = 42;
constexpr int kUnitWidth = 30;
// Equal to the 70 that pnAlignSize reserves for the button area.
constexpr int kButtonAreaHeight = 70;

// One 15-pixel line for the channel plus one per range line, plus 6, at least 34. For example, two
// range lines give 15 * 3 + 6 = 51, and none give 21, raised to 34.
int rowHeight(const GridRow &row)
{
    return qMax(34, kLineHeight * int(1 + row.range.size()) + 6);
}

// Mark columns are 96 wide. Pick columns are 112 when any choice in that column is longer than 3
// characters, otherwise 76. Other columns fit edit box and unit: 4 + 42 + 4 + 30 = 80, or 98 for
// AgcAttenuation.
int columnWidth(const PanelDef &def, int column)
{
    const ColumnDef &c = def.columns.at(column);
    switch (columnKind(c.column)) {
    case ControlKind::Mark: return 96;
    case ControlKind::Pick: {
        int longest = 0;
        // Reads cells.at(column) in every row of every band, so each row needs a cell at every
        // column index.
        for (const BandDef &b : def.bands)
            for (const GridRow &r : b.rows)
                for (const ControlDef &s : r.cells.at(column).controls)
                    for (const QString &choice : s.choices)
                        longest = qMax(longest, int(choice.size()));
        return longest > 3 ? 112 : 76;
    }
    default:
        return 4 + kEditWidth + 4 + kUnitWidth + (c.column == Column::AgcAttenuation ? 18 : 0);
    }
}

// A stack of one-line labels centred in a box (multi-line captions are one label a line).
void captionLines(const QStringList &lines, QWidget *parent, int x, int y, int w, int h)
{
    // For example, two lines in a 48-high box start at y + (48 - 30) / 2 = y + 9.
    const int top = y + (h - kLineHeight * int(lines.size())) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        auto *l = static_cast<QLabel *>(createCaption(lines.at(i), parent));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x, top + i * kLineHeight, w, kLineHeight);
    }
}

// Places the controls of one cell at (x, y) in a row of height h.
void placeCell(const Cell &cell, QWidget *parent, int x, int y, int w, int h)
{
    // For example, a row of height 34 puts a 22-high control at y + 6.
    const int yc = y + (h - kControlHeight) / 2;
    // cx advances only past edit boxes (and their unit caption) and shapes. Pick, check and label
    // controls take the cell width less 8, and a mark's label takes it less 26.
    int cx = x + 4;
    for (const ControlDef &def : cell.controls) {
        QWidget *c = createControl(def, parent);
        switch (def.kind) {
        case ControlKind::Edit:
            c->setGeometry(cx, yc, kEditWidth, kControlHeight);
            cx += kEditWidth + 4;
            if (!def.unit.isEmpty()) {
                createCaption(def.unit, parent)->setGeometry(cx, yc, kUnitWidth, kControlHeight);
                cx += kUnitWidth;
            }
            break;
        case ControlKind::Pick:
            c->setGeometry(cx, yc, w - 8, kControlHeight);
            break;
        case ControlKind::Mark: {
            c->move(cx, y + (h - c->height()) / 2);
            // The second of def.names() is expected to be a direct child of parent.
            auto *label = parent->findChild<QLabel *>(def.names().at(1), Qt::FindDirectChildrenOnly);
            label->setGeometry(cx + 18, yc, w - 26, kControlHeight);
            break;
        }
        case ControlKind::Shape:
            c->move(cx, y + (h - c->height()) / 2);
            cx += c->width() + 4;
            break;
        case ControlKind::Check:
        case ControlKind::Label:
            c->setGeometry(cx, yc, w - 8, kControlHeight);
            break;
        }
    }
}

} // namespace

TGridPanelForm::TGridPanelForm(const PanelDef &def, QWidget *parent)
    : TPanelForm(def.formName, def.index, parent)
    , m_def(def)
{
    setProperty("className", def.className);
    createCommon(def.setCaption);

    // Column positions: visible columns after the band and channel columns, hidden ones
    // from the left edge of their sub-panel.
    int x = kBandWidth + kChannelWidth;
    // hx restarts at 0 because hidden columns sit in sub-panels positioned at m_visibleWidth. For
    // example, visible widths 80 and 96 give x = 178 and 258, and m_visibleWidth = 354.
    int hx = 0;
    for (int i = 0; i < def.columns.size(); ++i) {
        const int w = columnWidth(def, i);
        m_columnWidth.append(w);
        if (def.columns.at(i).hidden) {
            m_columnX.append(hx);
            hx += w;
        } else {
            m_columnX.append(x);
            x += w;
        }
    }
    m_visibleWidth = x;

    pnGrid = new QWidget(pnParam1);
    pnGrid->setObjectName(QStringLiteral("pnGrid"));
    setTag(pnGrid, 1);
    // Resizes of pnGrid reach placeGrid through eventFilter.
    pnGrid->installEventFilter(this);
    // Reads the column tables filled above, so it must come after the loop.
    buildHeader(m_visibleWidth);

    sbGrid = new QScrollArea(pnGrid);
    sbGrid->setObjectName(QStringLiteral("sbGrid"));
    setTag(sbGrid, 1);
    sbGrid->setFrameShape(QFrame::NoFrame);
    sbGrid->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sbGridContent"));
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const BandDef &b : def.bands)
        buildBand(b, content);
    // The band strips stay ahead of this stretch; ChkToShowBand reinserts rows by index and so
    // keeps the stretch last.
    rows->addStretch(1);
    sbGrid->setWidget(content);
    connect(sbGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TGridPanelForm::placeGrid);

    pnQuerySet = new QWidget(pnParam1);
    pnQuerySet->setObjectName(QStringLiteral("pnQuerySet"));
    setTag(pnQuerySet, 1);
    buildStatus();

    // Without band checks pnBandSelect is not created; sbCheckClick and SpeedButton2Click test it
    // for null.
    if (!def.bandChecks.isEmpty())
        buildBandSelect();

    pnParam1->installEventFilter(this);
    pnParam1->resize(m_visibleWidth + 20, 560);
    // Called directly so that the children are placed right after construction.
    arrange();
}

void TGridPanelForm::buildHeader(int visibleWidth)
{
    auto *head = new GridStrip(kHeaderHeight, pnGrid);
    pnHead = head;
    pnHead->setObjectName(QStringLiteral("pnHead"));
    Label74 = static_cast<QLabel *>(createCaption(QStringLiteral("Band"), pnHead, QStringLiteral("Label74")));
    Label74->setAlignment(Qt::AlignCenter);
    Label74->setGeometry(0, (kHeaderHeight - kLineHeight) / 2, kBandWidth, kLineHeight);
    Label74->installEventFilter(this);
    if (!m_def.bandChecks.isEmpty()) {
        sbCheck = new QToolButton(pnHead);
        sbCheck->setObjectName(QStringLiteral("sbCheck"));
        sbCheck->setArrowType(Qt::DownArrow);
        sbCheck->setToolTip(QStringLiteral("Bands"));
        // Sits at the right edge of the Band caption, vertically centred at (48 - 18) / 2 = 15.
        sbCheck->setGeometry(kBandWidth - 20, (kHeaderHeight - 18) / 2, 18, 18);
        connect(sbCheck, &QToolButton::clicked, this, &TGridPanelForm::sbCheckClick);
    }
    captionLines({QStringLiteral("Channel")}, pnHead, kBandWidth, 0, kChannelWidth, kHeaderHeight);

    // ClickToShowOffset on pnGrid toggles pnHead2 as pnHead's child named with "2", in step with
    // the band sub-panels.
    int hiddenWidth = 0;
    for (int i = 0; i < m_def.columns.size(); ++i)
        if (m_def.columns.at(i).hidden)
            hiddenWidth += m_columnWidth.at(i);
    QWidget *head2 = nullptr;
    if (hiddenWidth > 0) {
        head2 = new QWidget(pnHead);
        head2->setObjectName(QStringLiteral("pnHead2"));
        head2->setGeometry(visibleWidth, 0, hiddenWidth, kHeaderHeight);
        head2->hide();
    }
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const ColumnDef &c = m_def.columns.at(i);
        // Hidden columns' x positions are relative to pnHead2; visible ones are relative to
        // pnHead.
        captionLines(c.caption, c.hidden ? head2 : pnHead, m_columnX.at(i), 0, m_columnWidth.at(i), kHeaderHeight);
    }
}

void TGridPanelForm::buildBand(const BandDef &band, QWidget *content)
{
    int height = 0;
    for (const GridRow &r : band.rows)
        height += rowHeight(r);
    auto *strip = new GridStrip(height, content);
    // The name "pn" + tag is what toggleOffset extends with "2", and the tag is what ChkToShowBand
    // matches against a check box.
    strip->setObjectName(QStringLiteral("pn%1").arg(band.tag));
    setTag(strip, band.tag);
    content->layout()->addWidget(strip);

    QWidget *sub = nullptr;
    int hiddenWidth = 0;
    for (int i = 0; i < m_def.columns.size(); ++i)
        if (m_def.columns.at(i).hidden)
            hiddenWidth += m_columnWidth.at(i);
    // Every column is at least 76 wide, so any hidden column makes hiddenWidth positive and sub
    // exists whenever a cell below needs it. While sub is hidden, walkers that skip hidden widgets
    // pass its controls by.
    if (hiddenWidth > 0) {
        sub = new QWidget(strip);
        sub->setObjectName(strip->objectName() + QLatin1Char('2'));
        setTag(sub, 1);
        sub->setGeometry(m_visibleWidth, 0, hiddenWidth, height);
        sub->hide();
    }

    captionLines(band.caption, strip, 0, 0, kBandWidth, height);
    int y = 0;
    for (const GridRow &row : band.rows) {
        const int h = rowHeight(row);
        // The channel name comes first and its range lines follow, centred in the channel column.
        captionLines(QStringList{row.channel} + row.range, strip, kBandWidth, y, kChannelWidth, h);
        // Cells beyond the column count are ignored.
        for (int i = 0; i < row.cells.size() && i < m_def.columns.size(); ++i) {
            const bool hidden = m_def.columns.at(i).hidden;
            placeCell(row.cells.at(i), hidden ? sub : strip, m_columnX.at(i), y, m_columnWidth.at(i), h);
        }
        y += h;
    }
}

void TGridPanelForm::buildStatus()
{
    auto *outer = new QHBoxLayout(pnQuerySet);
    outer->setContentsMargins(8, 6, 8, 6);
    auto *items = new QVBoxLayout;
    items->setSpacing(4);
    outer->addLayout(items, 1);
    QHBoxLayout *line = nullptr;
    int inLine = 0;
    for (const StatusDef &s : m_def.status) {
        // Starts a new line every four items and pads the finished line with a stretch.
        if (!line || inLine == 4) {
            if (line)
                line->addStretch(1);
            line = new QHBoxLayout;
            line->setSpacing(6);
            items->addLayout(line);
            inLine = 0;
        }
        ++inLine;
        QWidget *holder = pnQuerySet;
        // A named holder with tag 1 is a container that the value display can hide through
        // CodeHidePanel.
        if (!s.container.isEmpty()) {
            holder = new QWidget(pnQuerySet);
            holder->setObjectName(s.container);
            setTag(holder, 1);
            auto *box = new QHBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            line->addWidget(holder);
        }
        // Items without a holder go straight into the line; items with one go into the holder's
        // own box.
        auto place = [&](QWidget *w) {
            if (holder == pnQuerySet)
                line->addWidget(w);
            else
                holder->layout()->addWidget(w);
        };
        QLabel *caption = nullptr;
        // Check boxes get no separate caption label.
        if (s.control.kind != ControlKind::Check) {
            caption = static_cast<QLabel *>(createCaption(s.caption, holder, s.captionName));
            place(caption);
        }
        QWidget *c = createControl(s.control, holder, s.caption);
        place(c);
        if (s.control.kind == ControlKind::Edit)
            c->setFixedWidth(s.control.code == 0x000A || s.control.code == 0x0030 ? 150 : 60);
        if (s.control.kind == ControlKind::Pick)
            c->setMinimumWidth(96);
        if (s.control.kind == ControlKind::Mark) {
            auto *label = holder->findChild<QLabel *>(s.control.names().at(1), Qt::FindDirectChildrenOnly);
            label->setMinimumWidth(60);
            place(label);
        }
        if (!s.control.unit.isEmpty())
            place(createCaption(s.control.unit, holder));
        if (s.control.code == 0x031F) {
            lbl031FCaption = caption;
            cbo031F = static_cast<PanelComboBox *>(c);
        }
        // Hidden items are still created with their names; walkers skip them while they are
        // hidden.
        if (s.hidden) {
            if (caption)
                caption->hide();
            c->hide();
        }
    }
    if (line)
        line->addStretch(1);
    items->addStretch(1);
    // Two columns, so that the file buttons fit the button area's height.
    auto *buttons = new QGridLayout;
    // The four buttons are reparented into pnQuerySet before the grid layout takes them.
    for (QPushButton *b : {btnQuery2, btnSet2, btnSaveParameters, btnLoadParameters})
        b->setParent(pnQuerySet);
    buttons->addWidget(btnQuery2, 0, 0);
    buttons->addWidget(btnSet2, 1, 0);
    buttons->addWidget(btnSaveParameters, 0, 1);
    buttons->addWidget(btnLoadParameters, 1, 1);
    buttons->setRowStretch(2, 1);
    outer->addLayout(buttons);
    pnQuerySet->installEventFilter(this);
}

// Every check starts checked. With bandChecksShowRows, each click shows or hides the rows of that
// band tag on pnGrid. The popup starts hidden, sized to its contents.
void TGridPanelForm::buildBandSelect()
{
    pnBandSelect = new QFrame(pnParam1);
    pnBandSelect->setObjectName(QStringLiteral("pnBandSelect"));
    pnBandSelect->setFrameShape(QFrame::Box);
    pnBandSelect->setAutoFillBackground(true);
    auto *box = new QVBoxLayout(pnBandSelect);
    box->setContentsMargins(6, 4, 6, 6);
    auto *close = new QToolButton(pnBandSelect);
    close->setObjectName(QStringLiteral("SpeedButton2"));
    close->setText(QStringLiteral("X"));
    connect(close, &QToolButton::clicked, this, &TGridPanelForm::SpeedButton2Click);
    box->addWidget(close, 0, Qt::AlignRight);
    for (const BandCheck &b : m_def.bandChecks) {
        auto *chk = new QCheckBox(b.caption, pnBandSelect);
        chk->setObjectName(QStringLiteral("chk%1").arg(b.tag));
        setTag(chk, b.tag);
        chk->setChecked(true);
        if (m_def.bandChecksShowRows)
            connect(chk, &QCheckBox::clicked, this, [this, chk] { ChkToShowBand(pnGrid, chk); });
        box->addWidget(chk);
        bandChecks.append(chk);
    }
    pnBandSelect->adjustSize();
    pnBandSelect->hide();
}

void TGridPanelForm::ClickToShowOffsetOfGrid()
{
    ClickToShowOffset(pnGrid);
    // Re-places header and scroll area, since the header width follows pnHead's size hint.
    placeGrid();
}

void TGridPanelForm::sbCheckClick()
{
    if (!pnBandSelect)
        return;
    // Opened just below the header and raised above the grid.
    pnBandSelect->move(4, kHeaderHeight);
    pnBandSelect->show();
    pnBandSelect->raise();
}

void TGridPanelForm::SpeedButton2Click()
{
    if (pnBandSelect)
        pnBandSelect->hide();
}

void TGridPanelForm::placeGrid()
{
    // The header scrolls sideways with the rows.
    const int dx = sbGrid->horizontalScrollBar()->value();
    // For example, dx = 40 on a 600-wide grid gives x = -40 and width at least 640, so the
    // header's right end reaches the visible edge.
    pnHead->setGeometry(-dx, 0, qMax(pnGrid->width() + dx, pnHead->sizeHint().width()), kHeaderHeight);
    // The scroll area fills the grid below the header; its height never goes negative.
    sbGrid->setGeometry(0, kHeaderHeight, pnGrid->width(), qMax(0, pnGrid->height() - kHeaderHeight));
}

void TGridPanelForm::arrange()
{
    // With resizeHandler the grid height follows its visible rows, as pnAlignSize computes.
    if (m_def.resizeHandler) {
        pnAlignSize(pnParam1);
        return;
    }
    // Panels without the handler keep the grid above a fixed button area.
    const int w = pnParam1->width();
    const int h = pnParam1->height();
    pnGrid->setGeometry(0, 0, w, qMax(0, h - kButtonAreaHeight));
    pnQuerySet->setGeometry(0, qMax(0, h - kButtonAreaHeight), w, kButtonAreaHeight);
}

bool TGridPanelForm::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed; all other events also go on to TPanelForm's filter.
    if (watched == Label74 && event->type() == QEvent::MouseButtonDblClick) {
        ClickToShowOffsetOfGrid();
        return true;
    }
    if (watched == pnGrid && event->type() == QEvent::Resize)
        placeGrid();
    // A click on pnParam1, or the pointer entering the button area, closes the band popup.
    if (watched == pnParam1) {
        if (event->type() == QEvent::Resize)
            arrange();
        else if (event->type() == QEvent::MouseButtonPress)
            SpeedButton2Click();
    }
    if (watched == pnQuerySet && event->type() == QEvent::Enter)
        SpeedButton2Click();
    return TPanelForm::eventFilter(watched, event);
}
