/*
 * Alert report dialog with five band panels, each holding four alarm charts in a 2x2 grid;
 * showBand makes exactly one panel visible. Charts are appended band by band, so m_charts holds
 * band*4 + alarm; for example, band 2 and alarm 3 are at index 11. Each chart's "Hour:" label
 * carries tag 1, which is how unitLabels finds them.
 */
#include "history/AlertReportF.h"

#include "history/ReportChartView.h"
#include "protocol/reportseries.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmAlertReport::TfrmAlertReport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlertReport"));
    setWindowTitle(QStringLiteral("Alert State"));
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    layout->addWidget(lblTitle);
    const QStringList names{QStringLiteral("pnLTEA"), QStringLiteral("pnLTEV"), QStringLiteral("pnCellular"),
                            QStringLiteral("pnPCS"), QStringLiteral("pnAWS")};
    for (int band = 0; band < 5; ++band) {
        auto *panel = new QWidget(this);
        panel->setObjectName(names.at(band));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int alarm = 0; alarm < 4; ++alarm) {
            // State 0 at 30 % and state 1 at 80 % of the chart's height.
            auto *view = new ReportChartView(report::alarmTitles().at(alarm), -0.6, 1.4, true, panel);
            // For example, "pnLTEA".mid(2) and alarm 0 give "chtLTEA1".
            view->setObjectName(QStringLiteral("cht%1%2").arg(names.at(band).mid(2)).arg(alarm + 1));
            m_charts.append(view);
            auto *side = new QVBoxLayout;
            side->addStretch(2);
            side->addWidget(new QLabel(QStringLiteral("Alert"), panel));
            side->addStretch(4);
            side->addWidget(new QLabel(QStringLiteral("Normal"), panel));
            side->addStretch(3);
            auto *unit = new QLabel(QStringLiteral("Hour:"), panel);
            unit->setProperty("tag", 1);
            unit->setAlignment(Qt::AlignRight);
            // Alarms 0 to 3 go to cells (0,0), (0,2), (2,0) and (2,2); the chart takes the next
            // column, and its unit label goes one row below the chart.
            const int row = (alarm / 2) * 2, col = (alarm % 2) * 2;
            grid->addLayout(side, row, col);
            grid->addWidget(view, row, col + 1);
            grid->addWidget(unit, row + 1, col + 1);
        }
        // Band 0 is the one shown until showBand is called.
        panel->setVisible(band == 0);
        bandPanels.append(panel);
        layout->addWidget(panel, 1);
    }
}

void TfrmAlertReport::showBand(int band)
{
    for (QWidget *p : std::as_const(bandPanels))
        p->setVisible(false);
    // A band out of range leaves every panel hidden.
    if (band >= 0 && band < bandPanels.size())
        bandPanels.at(band)->setVisible(true);
}

QList<QLabel *> TfrmAlertReport::unitLabels() const
{
    QList<QLabel *> out;
    // The search is recursive, so it reaches labels inside the band panels; only the tagged labels
    // are kept, one per chart, twenty in all.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->property("tag").toInt() == 1)
            out.append(l);
    return out;
}
