#pragma once

#include <QObject>
#include <QString>

class QWidget;
class ServerLink;
class TfrmAlertReport;
class TfrmHistory;
class TfrmReport;

// The history, alert-state and report windows, created together (the alert-state window
// before the report, whose series live partly in its charts) and shown modally through
// the dialogs seam. The windows are children of parent.
class HistoryWindows : public QObject
{
    Q_OBJECT
public:
    HistoryWindows(ServerLink *link, QWidget *parent);

    TfrmHistory *history() const { return m_history; }
    TfrmAlertReport *alertReport() const { return m_alertReport; }
    TfrmReport *report() const { return m_report; }

    // "History Query": the tree node's text into both booster boxes, then the window.
    void openHistoryQuery(const QString &nodeText);
    // "History Record": the window with the boxes as they were.
    void openHistoryRecord();
    // "Monthly report": the node's text as the booster, then the report window.
    void openMonthlyReport(const QString &nodeText);
    // The report for the history window's "Query Record" booster and range.
    void openReport();

private:
    TfrmHistory *m_history;
    TfrmAlertReport *m_alertReport;
    TfrmReport *m_report;
};
