/*
 * Wraps a QChartView whose chart has a hidden value axis for x, a category axis along the bottom
 * for the labels, and a fixed y axis. The x axis drives the view: its rangeChanged keeps the label
 * axis aligned and emits viewChanged, which a resize also emits, so the owner can redraw points
 * for the visible range and width. setFullRange sets the upper bound that zoom clamping, a double
 * click and Reset Zoom all return to.
 */
#include "history/ReportChartView.h"

#include "core/Dialogs.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QMenu>
#include <QMouseEvent>
#include <QValueAxis>

ReportChartView::ReportChartView(const QString &title, double yFrom, double yTo, bool hideValues, QWidget *parent)
    : QChartView(new QChart, parent)
    , m_x(new QValueAxis)
    , m_y(new QValueAxis)
    , m_labels(new QCategoryAxis)
    , m_save(new QAction(QStringLiteral("Save as PNG..."), this))
    , m_reset(new QAction(QStringLiteral("Reset Zoom"), this))
{
    QChart *c = chart();
    c->setTitle(title);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->setBackgroundRoundness(0);
    m_y->setRange(yFrom, yTo);
    m_y->setGridLineVisible(false);
    m_y->setLabelFormat(QStringLiteral("%d"));
    // A tick every 10 (every 20 on a wide range).
    const double span = yTo - yFrom;
    // A span of 40 gives 5 ticks (0, 10, … 40), and a span of 160 gives int(160/20)+1 = 9 ticks.
    // Spans outside 10..200 keep the axis default.
    if (span >= 10 && span <= 200)
        m_y->setTickCount(int(span / (span > 100 ? 20 : 10)) + 1);
    if (hideValues)
        m_y->setVisible(false);
    // Starts at 1..2, the range of an empty chart, which matches the default m_fullTo of 2.
    m_x->setRange(1, 2);
    m_x->setVisible(false);
    m_labels->setRange(1, 2);
    m_labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_labels->setGridLineVisible(false);
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_labels, Qt::AlignBottom);
    c->addAxis(m_y, Qt::AlignLeft);
    setRenderHint(QPainter::Antialiasing, false);
    setRubberBand(QChartView::HorizontalRubberBand);
    setMinimumHeight(200);
    connect(m_x, &QValueAxis::rangeChanged, this, [this](qreal from, qreal to) {
        m_labels->setRange(from, to);
        emit viewChanged();
    });
    connect(m_save, &QAction::triggered, this, &ReportChartView::saveAs);
    connect(m_reset, &QAction::triggered, this, [this] { m_x->setRange(1, m_fullTo); });
}

void ReportChartView::setFullRange(double xTo)
{
    // At least 2, so the axis range never collapses: 0 or 1 points still give 1..2.
    m_fullTo = std::max(xTo, 2.0);
    m_x->setRange(1, m_fullTo);
}

int ReportChartView::plotColumns() const
{
    const int w = int(chart()->plotArea().width());
    // A plot width of 10 pixels or less, as before the first layout, gives 600 columns.
    return w > 10 ? w : 600;
}

bool ReportChartView::savePng(const QString &fileName)
{
    return grab().save(fileName, "PNG");
}

void ReportChartView::saveAs()
{
    const QString name =
        chooseSaveFile(this, QStringLiteral("Save Chart"), {{QStringLiteral("PNG picture"), QStringLiteral("png")}})
            .fileName;
    if (name.isEmpty())
        return;
    if (!savePng(name))
        dialogs().error(this, QStringLiteral("Cannot save the chart to %1.").arg(name));
}

void ReportChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The menu instead of the rubber band's zoom-out.
        auto *menu = new QMenu(this);
        // Deleted when closed, so each right click builds and frees its own menu.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(m_reset);
        menu->addAction(m_save);
        menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
    // A zoom may have left the range: keep it within the points.
    if (m_x->min() < 1 || m_x->max() > m_fullTo)
        m_x->setRange(std::max(1.0, m_x->min()), std::min(m_fullTo, m_x->max()));
}

void ReportChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_x->setRange(1, m_fullTo);
    event->accept();
}

void ReportChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    emit viewChanged();
}
