/*
 * Creates the history, alert-state and report windows together on first use and shows them
 * modally. Every accessor and opener calls ensureWindows first, so callers never get a null
 * window. The report window is given the history and alert-state windows when it is built. The
 * history window's Report button comes back here through openReport.
 */
#include "history/HistoryWindows.h"

#include "core/Dialogs.h"
#include "history/AlertReportF.h"
#include "history/HistoryF.h"
#include "history/ReportF.h"

HistoryWindows::HistoryWindows(ServerLink *link, QWidget *parent)
    : QObject(parent), m_link(link), m_parent(parent)
{
}

void HistoryWindows::ensureWindows()
{
    // m_history serves as the flag that all three windows exist, because they are always created
    // together.
    if (m_history)
        return;
    m_history = new TfrmHistory(m_link, m_parent);
    m_alertReport = new TfrmAlertReport(m_parent);
    m_report = new TfrmReport(m_link, m_history, m_alertReport, m_parent);
    m_history->setReportOpener([this] { openReport(); });
}

TfrmHistory *HistoryWindows::history()
{
    ensureWindows();
    return m_history;
}

TfrmAlertReport *HistoryWindows::alertReport()
{
    ensureWindows();
    return m_alertReport;
}

TfrmReport *HistoryWindows::report()
{
    ensureWindows();
    return m_report;
}

void HistoryWindows::openHistoryQuery(const QString &nodeText)
{
    ensureWindows();
    m_history->setBoosterText(nodeText);
    openHistoryRecord();
}

void HistoryWindows::openHistoryRecord()
{
    ensureWindows();
    m_history->FormShow();
    dialogs().showModal(m_history);
}

void HistoryWindows::openMonthlyReport(const QString &nodeText)
{
    ensureWindows();
    m_history->setBoosterText(nodeText);
    openReport();
}

void HistoryWindows::openReport()
{
    ensureWindows();
    m_report->FormShow();
    // Adds maximized to the current window state instead of replacing the state.
    m_report->setWindowState(m_report->windowState() | Qt::WindowMaximized);
    dialogs().showModal(m_report);
}
