#pragma once

#include <QObject>
#include <QString>

class QWidget;
class ServerLink;
class TfrmAlertReport;
class TfrmHistory;
class TfrmReport;

// The history, alert-state and report windows, created together (the alert-state window
// before the report, whose series live partly in its charts) the first time one is
// asked for, not at start (their charts are heavy), and shown modally through the
// dialogs seam. The windows are children of parent.
class HistoryWindows : public QObject
{
    Q_OBJECT
public:
    HistoryWindows(ServerLink *link, QWidget *parent);

    TfrmHistory *history();
    TfrmAlertReport *alertReport();
    TfrmReport *report();

    // "History Query": the tree node's text into both booster boxes, then the window.
    void openHistoryQuery(const QString &nodeText);
    // "History Record": the window with the boxes as they were.
    void openHistoryRecord();
    // "Monthly report": the node's text as the booster, then the report window.
    void openMonthlyReport(const QString &nodeText);
    // The report for the history window's "Query Record" booster and range.
    void openReport();

private:
    void ensureWindows();

    ServerLink *m_link;
    QWidget *m_parent;
    TfrmHistory *m_history = nullptr;
    TfrmAlertReport *m_alertReport = nullptr;
    TfrmReport *m_report = nullptr;
};
