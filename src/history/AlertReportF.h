#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class ReportChartView;

// The alert-state window: one band's four alarm parameters as state charts (Normal
// below, Alert above), opened from an indicator of the report window.
class TfrmAlertReport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlertReport(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    // pnLTEA, pnLTEV, pnCellular, pnPCS, pnAWS.
    QList<QWidget *> bandPanels;

    // The state chart of a band (0..4) and alarm (0..3: up/down over power, up/down
    // oscillation).
    ReportChartView *stateChart(int band, int alarm) const { return m_charts.value(band * 4 + alarm); }
    // Shows only the panel of a band (0..4).
    void showBand(int band);
    // Every label carrying tag 1 (the "Hour:" unit labels).
    QList<QLabel *> unitLabels() const;

private:
    QList<ReportChartView *> m_charts;
};
