/*
 * Builds the monthly report window: five tab pages, each with indicator shapes, last-value and
 * month-statistics boxes, and six reading charts, plus twenty state charts taken from the
 * alert-state window. Charts are addressed by slot (0..29 readings, 30..49 states), and each slot
 * lists the series indices it draws. Each series in report::seriesTable gets one QLineSeries in
 * m_lines at its own index. A Query click clears everything, sends a history request and marks the
 * window as queried, so the 0x18 reply reaches ServerCdsHistoryQuery. That handler parses the
 * reply into m_data, sets chart ranges, redraws and fills the boxes by control name. Redraws are
 * thinned to the plot's pixel width and run again whenever a chart's view changes.
 */
#include "history/ReportF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "history/AlertReportF.h"
#include "history/HistoryF.h"
#include "history/ReportChartView.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QCategoryAxis>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimeEdit>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Blue matches the uplink legend and green the downlink legend and normal state points; red marks
// alert points.
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Own means the series' own colour, passed in as own; the other three values map to fixed colours.
QColor colourOf(report::Colour c, const QColor &own)
{
    switch (c) {
    case report::Colour::Green: return kGreen;
    case report::Colour::Red: return kRed;
    case report::Colour::Black: return Qt::black;
    case report::Colour::Own: break;
    }
    return own;
}

// Reading charts 0..5 take slots page*6+chart, and state charts 6..9 follow the 30 reading slots,
// four per page. Page 2, chart 1 gives 13; page 2, chart 7 gives 30+8+1 = 39.
int slotOf(const report::SeriesDef &s)
{
    return s.chart < 6 ? s.page * 6 + s.chart : 30 + s.page * 4 + (s.chart - 6);
}

// The series of a page in chart order, uplink first.
QList<int> pageSeries(int page)
{
    const QList<report::SeriesDef> &table = report::seriesTable();
    QList<int> out;
    for (int i = 0; i < table.size(); ++i)
        if (table[i].page == page)
            out.append(i);
    // The key is chart*2, plus 0 for uplink or 1 for downlink: chart 3 uplink sorts on 6 and
    // downlink on 7, so each chart's uplink comes first, and stable_sort keeps table order among
    // equal keys.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return table[a].chart * 2 + (table[a].uplink ? 0 : 1) < table[b].chart * 2 + (table[b].uplink ? 0 : 1);
    });
    return out;
}

// Filled only by display; the width stays between 72 and 130 pixels.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(72);
    e->setMaximumWidth(130);
    return e;
}

} // namespace

ReportIndicator::ReportIndicator(QWidget *parent)
    : QWidget(parent)
    , m_colour(palette().color(QPalette::Button))
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
}

void ReportIndicator::setColour(const QColor &c)
{
    // Repaints only on a real change.
    if (c == m_colour)
        return;
    m_colour = c;
    update();
}

void ReportIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colour, 1));
    p.setBrush(m_colour);
    p.drawEllipse(rect().adjusted(2, 2, -2, -2));
}

void ReportIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepted, so the release does not pass on to the parent widget.
    event->accept();
    emit released();
}

TfrmReport::TfrmReport(ServerLink *link, TfrmHistory *history, TfrmAlertReport *alertReport, QWidget *parent)
    : QDialog(parent)
    , m_link(link)
    , m_history(history)
    , m_alert(alertReport)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Report"));
    resize(1200, 800);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    lblReportBooster = new QLabel(this);
    lblReportBooster->setObjectName(QStringLiteral("lblReportBooster"));
    lblReportBooster->setMinimumWidth(160);
    const auto date = [this](const QString &name) {
        auto *d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(name);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // The filter lets these date boxes drop typed characters (see eventFilter).
        d->installEventFilter(this);
        // Any change to the range discards the shown results, so nothing on screen belongs to a
        // different range.
        connect(d, &QDateEdit::dateChanged, this, &TfrmReport::ClearSeriesAndText);
        return d;
    };
    const auto time = [this](const QString &name, const QTime &t) {
        auto *e = new QTimeEdit(t, this);
        e->setObjectName(name);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        connect(e, &QTimeEdit::timeChanged, this, &TfrmReport::ClearSeriesAndText);
        return e;
    };
    dtpReportStartDate = date(QStringLiteral("dtpReportStartDate"));
    dtpReportStartTime = time(QStringLiteral("dtpReportStartTime"), QTime(0, 0, 0));
    dtpReportEndDate = date(QStringLiteral("dtpReportEndDate"));
    dtpReportEndTime = time(QStringLiteral("dtpReportEndTime"), QTime(23, 59, 59));
    btnHistoryReport = new QPushButton(QStringLiteral("Query"), this);
    btnHistoryReport->setObjectName(QStringLiteral("btnHistoryReport"));
    // Not auto-default, so pressing Return in a box does not start a query.
    btnHistoryReport->setAutoDefault(false);
    top->addWidget(new QLabel(QStringLiteral("Booster:"), this));
    top->addWidget(lblReportBooster);
    top->addWidget(new QLabel(QStringLiteral("Date"), this));
    top->addWidget(dtpReportStartDate);
    top->addWidget(dtpReportStartTime);
    top->addWidget(new QLabel(QStringLiteral("to"), this));
    top->addWidget(dtpReportEndDate);
    top->addWidget(dtpReportEndTime);
    top->addWidget(btnHistoryReport);
    lblReportSkipped = new QLabel(this);
    lblReportSkipped->setObjectName(QStringLiteral("lblReportSkipped"));
    lblReportSkipped->setStyleSheet(QStringLiteral("color: #c00000"));
    top->addWidget(lblReportSkipped);
    top->addStretch();
    layout->addLayout(top);

    // Fifty slots: 30 reading charts (5 pages of 6), then 20 state charts (5 bands of 4). The
    // state views must be in place before CreateChartSeries and the viewChanged connections, which
    // use whatever view each slot holds.
    m_slots.resize(50);
    for (int s = 0; s < 20; ++s)
        m_slots[size_t(30 + s)].view = m_alert->stateChart(s / 4, s % 4);
    pcReport = new QTabWidget(this);
    pcReport->setObjectName(QStringLiteral("pcReport"));
    for (int page = 0; page < 5; ++page)
        pcReport->addTab(buildPage(page), report::pageCaptions().at(page));
    layout->addWidget(pcReport, 1);

    // Maps every named widget by its lower-cased object name, built once all pages exist;
    // ClearSeriesAndText walks this map to find the edt boxes.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->objectName().isEmpty())
            m_controls.insert(w->objectName().toLower(), w);

    // lstChartSeriesInfo: every series of the table in creation order.
    const QList<report::SeriesDef> &table = report::seriesTable();
    m_lines.reserve(size_t(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        const report::SeriesDef &s = table[i];
        // State series (chart 6 and up) are all blue; reading series are blue for uplink and green
        // for downlink, as in the legend labels.
        CreateChartSeries(i, slotOf(s), s.chart >= 6 ? kBlue : (s.uplink ? kBlue : kGreen));
    }
    // Every slot needs a view by this point. m_redrawing stops the range changes made inside
    // ClearSeriesAndText and redrawAll from redrawing each slot while the ranges are still being
    // set.
    for (int slot = 0; slot < int(m_slots.size()); ++slot)
        connect(m_slots[size_t(slot)].view, &ReportChartView::viewChanged, this, [this, slot] {
            if (!m_redrawing)
                redraw(slot);
        });

    connect(btnHistoryReport, &QPushButton::clicked, this, &TfrmReport::btnHistoryReportClick);
    // Escape closes on its release, seen before the controls; a release whose press
    // belonged to another window (the alert states closing, or this window opening over
    // the history window) is swallowed so that one key closes one window.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Without a link no request is sent and no handler is registered, so Query only clears the
    // window.
    if (m_link)
        // Only replies to this window's own "Query": a history reply still arriving in
        // pieces when the report opens stays with the history list.
        m_link->registerHandler(0x18, [this](const QString &p) { ServerCdsHistoryQuery(p); },
                                [this] { return isVisible() && m_queried; });
    // Starts with empty charts and boxes and button-coloured indicators.
    ClearSeriesAndText();
}

TfrmReport::~TfrmReport() = default;

QWidget *TfrmReport::buildPage(int page)
{
    const QList<report::SeriesDef> &table = report::seriesTable();
    const QList<int> series = pageSeries(page);
    // Each page scrolls, because its content is held to at least 1300 pixels high.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);

    auto *indicators = new QHBoxLayout;
    int a = 0;
    for (const int i : series) {
        // Only state series (chart 6 and up) get an indicator shape. Their captions come from
        // indicatorCaptions in order, counted from 0 on each page.
        if (table[i].chart < 6)
            continue;
        auto *shape = new ReportIndicator(inner);
        shape->setObjectName(QStringLiteral("Shape") + table[i].code);
        // tag is the page plus one; ShapeMouseUp subtracts one to pick the band.
        shape->setProperty("tag", page + 1);
        // The tooltip holds the page caption, which ShapeMouseUp also shows as the band.
        shape->setToolTip(report::pageCaptions().at(page));
        connect(shape, &ReportIndicator::released, this, [this, shape] { ShapeMouseUp(shape); });
        m_indicators.append(shape);
        indicators->addWidget(shape);
        indicators->addWidget(new QLabel(report::indicatorCaptions().at(a++), inner));
        indicators->addSpacing(24);
    }
    indicators->addStretch();
    v->addLayout(indicators);

    auto *last = new QGroupBox(QStringLiteral("Last Value"), inner);
    auto *lastGrid = new QGridLayout(last);
    auto *stats = new QGroupBox(QStringLiteral("Month statistics"), inner);
    auto *statsGrid = new QGridLayout(stats);
    int row = 0;
    for (const int i : series) {
        const report::SeriesDef &s = table[i];
        if (s.chart >= 6)
            continue;
        // Five reading series fit in each row, so the sixth series on a page goes to row 1, column
        // pair 0.
        lastGrid->addWidget(new QLabel(s.caption, last), row / 5, (row % 5) * 2);
        lastGrid->addWidget(readOnlyBox(last, QStringLiteral("edt") + s.code), row / 5, (row % 5) * 2 + 1);
        auto *lblMax = new QLabel(s.caption + QStringLiteral(": Max"), stats);
        lblMax->setObjectName(QStringLiteral("lblMax") + s.code);
        auto *lblMin = new QLabel(QStringLiteral("Min"), stats);
        lblMin->setObjectName(QStringLiteral("lblMin") + s.code);
        // Statistics run down five rows and then across: the sixth series (row = 5) lands at row
        // 0, columns 7..12, with 13 as spacing.
        const int r = row % 5, c = (row / 5) * 7;
        statsGrid->addWidget(lblMax, r, c);
        statsGrid->addWidget(readOnlyBox(stats, QStringLiteral("edtMax") + s.code), r, c + 1);
        statsGrid->addWidget(lblMin, r, c + 2);
        statsGrid->addWidget(readOnlyBox(stats, QStringLiteral("edtMin") + s.code), r, c + 3);
        statsGrid->addWidget(new QLabel(QStringLiteral("Average"), stats), r, c + 4);
        statsGrid->addWidget(readOnlyBox(stats, QStringLiteral("edtAverage") + s.code), r, c + 5);
        statsGrid->setColumnMinimumWidth(c + 6, 16);
        ++row;
    }
    v->addWidget(last);
    v->addWidget(stats);

    auto *charts = new QGridLayout;
    // Page letters A..E name the charts; for example, page 2, chart index 0 gives chtC1.
    const QString letter(QChar(u'A' + page));
    for (int c = 0; c < 6; ++c) {
        const auto range = report::chartRange(c);
        auto *view = new ReportChartView(report::chartTitles().at(c), range.first, range.second, false, inner);
        view->setObjectName(QStringLiteral("cht%1%2").arg(letter).arg(c + 1));
        // Fills reading slots 0..29 before any series is created.
        m_slots[size_t(page * 6 + c)].view = view;
        // Legend labels of the series the chart has.
        QStringList legend;
        for (const int i : series)
            if (table[i].chart == c)
                legend.append(table[i].uplink ? QStringLiteral("<span style='color:#0000ff'>Uplink</span>")
                                              : QStringLiteral("<span style='color:#008000'>Downlink</span>"));
        auto *box = new QVBoxLayout;
        box->addWidget(view, 1);
        auto *legendLabel = new QLabel(legend.join(QStringLiteral("&nbsp;&nbsp;")), inner);
        legendLabel->setAlignment(Qt::AlignCenter);
        box->addWidget(legendLabel);
        charts->addLayout(box, c / 2, c % 2);
    }
    v->addLayout(charts, 1);
    auto *units = new QHBoxLayout;
    for (int n = 1; n <= 2; ++n) {
        // Both captions start as Hour; btnHistoryReportClick sets them to the chosen label unit.
        auto *unit = new QLabel(QStringLiteral("Hour"), inner);
        unit->setObjectName(QStringLiteral("pn%1FlagTime%2").arg(letter).arg(n));
        unit->setAlignment(Qt::AlignRight);
        m_unitCaptions.append(unit);
        units->addWidget(unit, 1);
    }
    v->addLayout(units);
    inner->setMinimumHeight(1300);
    scroll->setWidget(inner);
    return scroll;
}

void TfrmReport::CreateChartSeries(int index, int slot, const QColor &colour)
{
    ReportChartView *view = m_slots[size_t(slot)].view;
    auto *line = new QLineSeries;
    // Indexes m_data.series by the table index, so m_data must hold one series per table entry
    // from construction on.
    line->setName(m_data.series[size_t(index)].ParameterCode);
    QPen pen(colour);
    pen.setWidth(2);
    line->setPen(pen);
    line->setColor(colour);
    line->setPointLabelsVisible(false);
    const bool alarm = report::seriesTable().at(index).chart >= 6;
    // State charts show the colour of each point (green normal, red alert).
    line->setPointsVisible(alarm);
    if (alarm)
        line->setMarkerSize(6);
    view->chart()->addSeries(line);
    line->attachAxis(view->xAxis());
    line->attachAxis(view->yAxis());
    // m_lines and the table share indices because series are created in table order, starting at
    // 0.
    m_lines.push_back(line);
    m_slots[size_t(slot)].series.push_back(index);
}

ReportChartView *TfrmReport::chartView(int page, int chart) const
{
    // Uses the same slot rule as slotOf; any slot outside 0..49 gives null.
    const int slot = chart < 6 ? page * 6 + chart : 30 + page * 4 + (chart - 6);
    return slot >= 0 && slot < int(m_slots.size()) ? m_slots[size_t(slot)].view : nullptr;
}

void TfrmReport::FormShow()
{
    // A fresh show is not yet queried, so 0x18 replies are not taken here until Query is clicked.
    m_queried = false;
    // Forgets any Escape press seen before the window was shown.
    m_escapeDown = false;
    if (!m_history)
        return;
    // Copies the history window's Query Record booster and range. Any date or time that changes
    // fires ClearSeriesAndText through the change signals.
    lblReportBooster->setText(m_history->cboQueryBooster->currentText());
    dtpReportStartDate->setDate(m_history->dtpQueryStartDate->date());
    dtpReportEndDate->setDate(m_history->dtpQueryEndDate->date());
    dtpReportStartTime->setTime(m_history->dtpQueryStartTime->time());
    dtpReportEndTime->setTime(m_history->dtpQueryEndTime->time());
}

void TfrmReport::ClearSeriesAndText()
{
    m_data.clear();
    // Clearing the lines and ranges emits viewChanged; m_redrawing keeps those signals from
    // redrawing empty data.
    m_redrawing = true;
    for (QLineSeries *line : m_lines)
        line->clear();
    for (ChartSlot &slot : m_slots) {
        slot.view->setFullRange(2);
        // Labels are removed by text, so the loop works on a copy of the list.
        const QStringList labels = slot.view->labelAxis()->categoriesLabels();
        for (const QString &l : labels)
            slot.view->labelAxis()->remove(l);
    }
    m_redrawing = false;
    lblReportSkipped->clear();
    lblReportSkipped->hide();
    // Only the edt-prefixed line edits are cleared: last value, max, min and average.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key().startsWith(QLatin1String("edt")))
            if (auto *e = qobject_cast<QLineEdit *>(it.value()))
                e->clear();
    for (ReportIndicator *shape : std::as_const(m_indicators))
        shape->setColour(palette().color(QPalette::Button));
}

QString TfrmReport::startText() const
{
    return TfrmHistory::requestTime(dtpReportStartDate->date(), dtpReportStartTime->time());
}

QString TfrmReport::endText() const
{
    return TfrmHistory::requestTime(dtpReportEndDate->date(), dtpReportEndTime->time());
}

void TfrmReport::btnHistoryReportClick()
{
    ClearSeriesAndText();
    m_data.startQuery();
    const QString start = startText();
    const QString end = endText();
    // Set before sending, so the registered handler accepts the replies to this request.
    m_queried = true;
    if (m_link)
        m_link->send(ServerFrames::historyQuery(netD().OperateUserName, lblReportBooster->text(), start, end));
    // The label unit is chosen from the range texts; it sets the x-label type in m_data and the
    // captions under the charts.
    const report::LabelUnit unit = report::chooseLabelUnit(start, end);
    m_data.xTypeFlag = unit.xTypeFlag;
    for (QLabel *l : std::as_const(m_unitCaptions))
        l->setText(unit.caption);
}

void TfrmReport::ServerCdsHistoryQuery(const QString &payload)
{
    // An empty reply is ignored, leaving the charts as they are.
    if (payload.isEmpty())
        return;
    m_data.parseReply(payload, netD().catalogue);
    // Each non-empty reply redraws all charts and refills the boxes.
    redrawAll();
    display();
}

void TfrmReport::display()
{
    const auto text = [this](const QString &name, const QString &value) {
        // Names without a matching line edit are skipped.
        if (auto *e = qobject_cast<QLineEdit *>(control(name)))
            e->setText(value);
    };
    // The skipped-readings line stays hidden while every reading was charted; once shown, only
    // ClearSeriesAndText hides it again.
    if (m_data.skipped > 0) {
        lblReportSkipped->setText(QStringLiteral("%1 reading(s) not charted (%2 with the device's error mark)")
                                      .arg(m_data.skipped)
                                      .arg(m_data.errorMarked));
        lblReportSkipped->show();
    }
    for (const report::Series &s : m_data.series) {
        const QString &code = s.ParameterCode;
        text(QStringLiteral("edt") + code, report::generalNumber(s.LastValue));
        text(QStringLiteral("edtMax") + code, report::generalNumber(s.MaxValue));
        text(QStringLiteral("edtMin") + code, report::generalNumber(s.MinValue));
        // Nothing to average without a point.
        text(QStringLiteral("edtAverage") + code,
             s.xValue > 0 ? report::twoDecimals(double(s.AllValue) / double(s.xValue)) : QString());
        // The tooltips show the times of the maximum and the minimum.
        if (QWidget *w = control(QStringLiteral("lblMax") + code))
            w->setToolTip(s.MaxDate);
        if (QWidget *w = control(QStringLiteral("lblMin") + code))
            w->setToolTip(s.MinDate);
        // Only state series have a Shape; a ShowColor of Own shows green.
        if (auto *shape = qobject_cast<ReportIndicator *>(control(QStringLiteral("Shape") + code)))
            shape->setColour(colourOf(s.ShowColor, kGreen));
    }
}

void TfrmReport::redrawAll()
{
    // Ranges are set for all slots first, with redraws held off, and then each slot is drawn once.
    m_redrawing = true;
    for (ChartSlot &slot : m_slots) {
        qsizetype n = 0;
        for (const int i : slot.series)
            n = std::max(n, m_data.series[size_t(i)].pointCount());
        slot.view->setFullRange(double(n));
    }
    m_redrawing = false;
    for (int slot = 0; slot < int(m_slots.size()); ++slot)
        redraw(slot);
}

void TfrmReport::redraw(int slotIndex)
{
    ChartSlot &slot = m_slots[size_t(slotIndex)];
    ReportChartView *view = slot.view;
    // Only the visible x range is drawn, thinned by report::decimate to the plot's column count.
    const double from = view->xAxis()->min();
    const double to = view->xAxis()->max();
    const int columns = view->plotColumns();
    const report::Series *labelled = nullptr;
    for (const int i : slot.series) {
        const report::Series &s = m_data.series[size_t(i)];
        QLineSeries *line = m_lines[size_t(i)];
        const std::vector<qsizetype> keep = report::decimate(s.y, s.colours, from, to, columns);
        QList<QPointF> points;
        points.reserve(qsizetype(keep.size()));
        for (const qsizetype k : keep)
            points.append(QPointF(double(k + 1), double(s.y[size_t(k)])));
        line->replace(points);
        // Only state lines show points, and only their non-Own points get their own colour, keyed
        // by position in the kept list.
        if (line->pointsVisible()) {
            QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> config;
            for (qsizetype j = 0; j < qsizetype(keep.size()); ++j) {
                const report::Colour c = s.colours[size_t(keep[size_t(j)])];
                if (c != report::Colour::Own)
                    config[int(j)][QXYSeries::PointConfiguration::Color] = colourOf(c, line->color());
            }
            line->setPointsConfiguration(config);
        }
        // The first series with points supplies the axis labels.
        if (!labelled && s.pointCount() > 0)
            labelled = &s;
    }
    // Axis labels where the label of the points changes, about ten at most.
    QCategoryAxis *axis = view->labelAxis();
    const QStringList old = axis->categoriesLabels();
    for (const QString &l : old)
        axis->remove(l);
    axis->setRange(from, to);
    if (!labelled)
        return;
    const qsizetype n = labelled->pointCount();
    // Visible reading indices: a range of 3.4 to 12.8 gives lo = 3 and hi = 11, both clamped to
    // the series.
    const qsizetype lo = std::clamp<qsizetype>(qsizetype(std::ceil(from)) - 1, 0, n - 1);
    const qsizetype hi = std::clamp<qsizetype>(qsizetype(to) - 1, 0, n - 1);
    std::vector<qsizetype> changes;
    // labels holds two characters per reading; a change in either character of the pair marks a
    // new label.
    const std::vector<char16_t> &labels = labelled->labels;
    // i == lo is tested first, so index 2*i - 2 is never read when i = 0.
    for (qsizetype i = lo; i <= hi; ++i)
        if (i == lo || labels[size_t(2 * i)] != labels[size_t(2 * i - 2)] || labels[size_t(2 * i + 1)] != labels[size_t(2 * i - 1)])
            changes.push_back(i);
    // Keeps about ten labels at most: 25 changes give step 3 and 9 labels.
    const size_t step = std::max<size_t>(1, (changes.size() + 9) / 10);
    int unique = 0;
    for (size_t k = 0; k < changes.size(); k += step) {
        // Category labels must differ: invisible marks keep repeated texts apart.
        axis->append(labelled->label(changes[k]) + QString(unique++, QChar(0x200B)), double(changes[k] + 1));
    }
}

void TfrmReport::ShapeMouseUp(ReportIndicator *shape)
{
    const QLocale locale;
    const QString band = shape->toolTip();
    // The title uses the user's locale, with short dates and long times.
    m_alert->lblTitle->setText(QStringLiteral("Booster: ") + lblReportBooster->text() + QStringLiteral("    Band:") + band
                               + QStringLiteral("    Date:")
                               + locale.toString(dtpReportStartDate->date(), QLocale::ShortFormat) + u' '
                               + locale.toString(dtpReportStartTime->time(), QLocale::LongFormat) + QStringLiteral(" to ")
                               + locale.toString(dtpReportEndDate->date(), QLocale::ShortFormat) + u' '
                               + locale.toString(dtpReportEndTime->time(), QLocale::LongFormat));
    // Both caption labels hold the same text, so the first one supplies the alert window's unit
    // labels.
    const QString unit = m_unitCaptions.isEmpty() ? QString() : m_unitCaptions.first()->text();
    for (QLabel *l : m_alert->unitLabels())
        l->setText(unit + u':');
    // tag minus one is the page, which the alert-state window takes as the band.
    m_alert->showBand(shape->property("tag").toInt() - 1);
    dialogs().showModal(m_alert);
}

bool TfrmReport::escapeKey(QEvent *event)
{
    // Only Escape presses and releases are claimed; any other event returns false to the caller's
    // default handling.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape)
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_escapeDown = true;
    } else if (!key->isAutoRepeat()) {
        const bool close = m_escapeDown;
        m_escapeDown = false;
        if (close)
            reject();
    }
    // Both press and release are consumed, so Escape never reaches QDialog's own reject.
    key->accept();
    return true;
}

void TfrmReport::keyPressEvent(QKeyEvent *event)
{
    if (!escapeKey(event))
        QDialog::keyPressEvent(event);
}

void TfrmReport::keyReleaseEvent(QKeyEvent *event)
{
    if (!escapeKey(event))
        QDialog::keyReleaseEvent(event);
}

bool TfrmReport::eventFilter(QObject *watched, QEvent *event)
{
    // While the window is visible, Escape from any child is handled here; while hidden, the
    // children's events pass on.
    if (isVisible() && escapeKey(event))
        return true;
    if (event->type() == QEvent::KeyPress && (watched == dtpReportStartDate || watched == dtpReportEndDate)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool navigation = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_F4;
        // Printable keys are dropped on the date boxes, so dates change only through sections,
        // arrows and the calendar; navigation keys and keys without text pass through.
        if (!navigation && !key->text().isEmpty())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
