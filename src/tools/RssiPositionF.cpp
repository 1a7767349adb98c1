/*
 * Antenna position debug window: for each entry of RssiPanelLayouts it builds one hidden panel.
 * Each panel is a grid with one row per position, holding a position label, one signal cell per
 * band column, a query time and a Measure button, plus a Compare button and a result label.
 * FormShow shows only the panel whose layout matches the operated equipment's hex type. Measure
 * stores its row in QueryTag and sends command "02" with the panel's query items, and replies come
 * back through ResolveParameter into that row. Widgets are found by their "tag" property:
 * 1..kRssiRows for row cells, 10 for the result, 11*r for row r's position label, 0 for headings.
 * The waiting flag is set by miRssiPositionClick and cleared when the dialog finishes.
 */
#include "tools/RssiPositionF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "protocol/rssiposition.h"

#include <QShowEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

int tagOf(const QObject *o)
{
    return o->property("tag").toInt();
}

QString hintOf(const QObject *o)
{
    return o->property("hint").toString();
}

QLabel *makeLabel(QWidget *parent, const QString &name, int tag, const QString &caption = {})
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setProperty("tag", tag);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

TfrmRssiPosition::TfrmRssiPosition(Sender sender, WaitingFlag waiting, QWidget *parent)
    : QDialog(parent)
    , m_sender(std::move(sender))
    , m_waiting(std::move(waiting))
{
    setObjectName(QStringLiteral("frmRssiPosition"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblBooster = new QLabel(this);
    lblBooster->setObjectName(QStringLiteral("lblBooster"));
    lblEquipmentName = new QLabel(this);
    lblEquipmentName->setObjectName(QStringLiteral("lblEquipmentName"));
    top->addWidget(lblBooster);
    top->addWidget(lblEquipmentName, 1);
    layout->addLayout(top);
    // m_panels is built in the same order as RssiPanelLayouts(), which FormShow relies on when it
    // turns a layout pointer into an index.
    for (int i = 0; i < RssiPanelLayouts().size(); ++i) {
        QWidget *panel = buildPanel(i);
        panel->hide();
        layout->addWidget(panel, 1);
        m_panels << panel;
    }
    // FormCreate: a fixed height; the width follows the shown panel.
    setFixedHeight(295);
    // finished fires on accept, reject or done, so the waiting flag set in miRssiPositionClick is
    // always cleared when the dialog closes.
    connect(this, &QDialog::finished, this, [this] {
        if (m_waiting)
            m_waiting(false);
    });
    RssiPositionWindowTextDisplay();
}

TfrmRssiPosition::~TfrmRssiPosition() = default;

QWidget *TfrmRssiPosition::buildPanel(int layoutIndex)
{
    const RssiPanelLayout &layout = RssiPanelLayouts()[layoutIndex];
    const QString X(layout.Letter);
    auto *panel = new QFrame(this);
    panel->setObjectName(layout.Name);
    // Tag 1 marks a panel for shownPanel; ClearValueText instead finds panels through m_panels.
    panel->setProperty("tag", 1);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(3);
    const int columns = int(layout.Columns.size());

    auto heading = [panel](const QString &name, const QString &caption) {
        auto *label = makeLabel(panel, name, 0, caption);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    // Grid row 0 holds the title spanning all band columns, row 1 the column headings, rows 2 to
    // kRssiRows+1 the positions, and the last row Compare and the result.
    grid->addWidget(heading(QStringLiteral("lbl") + X + QStringLiteral("Outside"), QStringLiteral("Outside Signal Strength")),
                    0, 1, 1, columns);
    grid->addWidget(heading(QStringLiteral("lbl") + X + QStringLiteral("PositionHead"), QStringLiteral("Position")), 1, 0);
    for (int k = 0; k < columns; ++k) {
        const RssiColumn &column = layout.Columns[k];
        auto *cell = new QVBoxLayout;
        cell->setSpacing(0);
        for (int h = 0; h < column.Headings.size(); ++h)
            cell->addWidget(heading(QStringLiteral("lbl") + X + QStringLiteral("Band%1%2").arg(k + 1).arg(h + 1),
                                    column.Headings[h]));
        grid->addLayout(cell, 1, 1 + k);
    }
    grid->addWidget(heading(QStringLiteral("lbl") + X + QStringLiteral("QueryTimeHead"), QStringLiteral("Query Time")), 1,
                    columns + 1);
    grid->addWidget(heading(QStringLiteral("lbl") + X + QStringLiteral("OperateHead"), QStringLiteral("Operate")), 1,
                    columns + 2);

    for (int r = 1; r <= kRssiRows; ++r) {
        const int row = 1 + r;
        // Tag 11*r keeps the position label out of clearing, since it is at least 11 and not 10,
        // while 11*r % 10 still gives r; for row 3, 33 % 10 = 3.
        auto *position = makeLabel(panel, QStringLiteral("lbl") + X + QStringLiteral("Position%1").arg(r), 11 * r,
                                   QStringLiteral("Position%1").arg(r));
        // Only the position labels are filtered, so a double-click on one clears that row's
        // values.
        position->installEventFilter(this);
        grid->addWidget(position, row, 0);
        for (int k = 0; k < columns; ++k) {
            auto *value = makeLabel(panel, QStringLiteral("lbl") + X + layout.Columns[k].ParamCode + QString::number(r), r);
            // The 1-based column number: Compare uses it to place the value, and ResolveParameter
            // stamps the query time only for column "1".
            value->setProperty("hint", QString::number(k + 1));
            value->setAlignment(Qt::AlignCenter);
            value->setFrameShape(QFrame::Panel);
            value->setFrameShadow(QFrame::Sunken);
            value->setMinimumWidth(64);
            grid->addWidget(value, row, 1 + k);
        }
        // Shares tag r with the value cells, so it is cleared with its row; it has no hint, so
        // Compare skips it.
        auto *time = makeLabel(panel, QStringLiteral("lbl") + X + QStringLiteral("QueryTime%1").arg(r), r);
        time->setAlignment(Qt::AlignCenter);
        time->setMinimumWidth(64);
        grid->addWidget(time, row, columns + 1);
        auto *measure = new QPushButton(QStringLiteral("Measure"), panel);
        measure->setObjectName(QStringLiteral("btn") + X + QStringLiteral("Query%1").arg(r));
        measure->setProperty("tag", r);
        // The panel's query items go out as the argument of command "02".
        measure->setProperty("hint", layout.QueryItems);
        measure->setAutoDefault(false);
        connect(measure, &QPushButton::clicked, this, [this, measure] { btnAQuery1Click(measure); });
        grid->addWidget(measure, row, columns + 2);
    }

    auto *compare = new QPushButton(QStringLiteral("Compare"), panel);
    compare->setObjectName(QStringLiteral("btn") + X + QStringLiteral("Compare"));
    compare->setProperty("tag", 0);
    compare->setAutoDefault(false);
    connect(compare, &QPushButton::clicked, this, [this, compare] { btnACompareClick(compare); });
    grid->addWidget(compare, 2 + kRssiRows, 0);
    // Tag 10: cleared by every ClearValueText call, and filled by Compare.
    auto *best = makeLabel(panel, QStringLiteral("lbl") + X + QStringLiteral("BestPosition"), 10);
    grid->addWidget(best, 2 + kRssiRows, 1, 1, columns + 2);
    return panel;
}

void TfrmRssiPosition::RssiPositionWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Antenna Position Debug Tool"));
    lblBooster->setText(QStringLiteral("Booster:"));
}

QWidget *TfrmRssiPosition::shownPanel() const
{
    for (QWidget *panel : m_panels)
        if (!panel->isHidden() && tagOf(panel) == 1)
            return panel;
    return nullptr;
}

void TfrmRssiPosition::miRssiPositionClick()
{
    if (m_waiting)
        m_waiting(true);
    dialogs().showModal(this);
}

void TfrmRssiPosition::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmRssiPosition::FormShow()
{
    const NetD &d = netD();
    RssiPositionWindowTextDisplay();
    lblEquipmentName->setText(d.OperateEquipmentName);
    for (QWidget *panel : m_panels)
        panel->hide();
    bool ok = false;
    // The type is read as hex, so "1A" gives 26; when it does not parse or has no layout, every
    // panel stays hidden and the width is unchanged.
    const int type = d.OperateEquipmentType.toInt(&ok, 16);
    const RssiPanelLayout *layout = ok ? RssiPanelForType(type) : nullptr;
    if (!layout)
        return;
    QWidget *panel = m_panels.value(int(layout - RssiPanelLayouts().data()));
    panel->show();
    setFixedWidth(layout->WindowWidth);
    ClearValueText(panel, true);
}

void TfrmRssiPosition::ClearValueText(QWidget *control, bool all)
{
    QWidget *panel = control;
    // Walks up from the control to the panel that holds it, so any widget inside a panel can be
    // passed.
    while (panel && !m_panels.contains(panel))
        panel = panel->parentWidget();
    if (!panel)
        return;
    // A button's tag r or a position label's 11*r both give the row r.
    const int row = tagOf(control) % 10;
    const QColor normal = palette().color(QPalette::WindowText);
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        const int tag = tagOf(label);
        if (tag <= 0)
            continue;
        // Row cells (tag below 10) are cleared for the row or for all rows, and the result label
        // always; every tagged label gets its normal colour back, which removes Compare's red.
        if ((tag < 10 && (all || tag == row)) || tag == 10)
            label->clear();
        setTextColour(label, normal);
    }
}

void TfrmRssiPosition::btnAQuery1Click(QPushButton *button)
{
    ClearValueText(button, false);
    // Replies are not matched to requests: ResolveParameter writes each reply into whichever row
    // was measured last.
    QueryTag = quint8(tagOf(button));
    if (m_sender)
        m_sender(QStringLiteral("02"), hintOf(button));
}

void TfrmRssiPosition::lblAPosition1DblClick(QLabel *heading)
{
    ClearValueText(heading, false);
}

bool TfrmRssiPosition::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto *heading = qobject_cast<QLabel *>(watched))
            lblAPosition1DblClick(heading);
    return QDialog::eventFilter(watched, event);
}

void TfrmRssiPosition::ResolveParameter(const QString &ParamCode, const QString &DestContent)
{
    QWidget *panel = shownPanel();
    if (!panel)
        return;
    const QString key = ParamCode + QString::number(QueryTag);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Names are "lbl", the panel letter, the code and then the row; mid(4, 10) skips four
        // characters, so with a one-letter panel letter it compares the code and row against key.
        if (tagOf(label) <= 0 || label->objectName().mid(4, 10).trimmed() != key)
            continue;
        label->setText(DestContent + QStringLiteral("dBm"));
        // Only the first column's reply stamps the row's query time.
        if (hintOf(label) == QLatin1String("1")) {
            const QString timeKey = QStringLiteral("QueryTime") + QString::number(QueryTag);
            for (QLabel *time : labels)
                if (tagOf(time) > 0 && time->objectName().mid(4, 10).trimmed() == timeKey) {
                    time->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
                    break;
                }
        }
        return;
    }
}

void TfrmRssiPosition::btnACompareClick(QPushButton *button)
{
    QWidget *panel = button->parentWidget();
    RssiTable table;
    int lastColumn = -1;
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        const int tag = tagOf(label);
        // Only nine-character names pass; the query-time labels share tags 1..9 but have longer
        // names.
        if (tag < 1 || tag > 9 || label->objectName().size() != 9)
            continue;
        const int column = hintOf(label).toInt() - 1;
        // Rows past kRssiRows and columns outside the table are dropped; lastColumn ends as the
        // highest column index found, -1 when none.
        if (tag > kRssiRows || column < 0 || column >= kRssiColumns)
            continue;
        table[tag - 1][column] = label->text();
        lastColumn = std::max(lastColumn, column);
    }
    const RssiChoice choice = RSSIValueSwap(table, lastColumn);

    // A new result replaces the marks of the one before.
    const QColor normal = palette().color(QPalette::WindowText);
    QLabel *result = nullptr;
    for (QLabel *label : labels) {
        const int tag = tagOf(label);
        if (tag <= 0)
            continue;
        setTextColour(label, normal);
        if (tag == 10)
            result = label;
    }
    if (result)
        result->setText(RssiChoiceText(choice));
    // choice.rows are 0-based; row 0 reddens tag 1 (its values and time) and tag 11 (its position
    // label).
    for (int row : choice.rows) {
        const int r = row + 1;
        for (QLabel *label : labels) {
            const int tag = tagOf(label);
            if (tag == r || tag == 11 * r)
                setTextColour(label, Qt::red);
        }
    }
}
