#include "history/HistoryWindows.h"

#include "core/Dialogs.h"
#include "history/AlertReportF.h"
#include "history/HistoryF.h"
#include "history/ReportF.h"

HistoryWindows::HistoryWindows(ServerLink *link, QWidget *parent)
    : QObject(parent)
    , m_history(new TfrmHistory(link, parent))
    , m_alertReport(new TfrmAlertReport(parent))
    , m_report(new TfrmReport(link, m_history, m_alertReport, parent))
{
    m_history->setReportOpener([this] { openReport(); });
}

void HistoryWindows::openHistoryQuery(const QString &nodeText)
{
    m_history->setBoosterText(nodeText);
    openHistoryRecord();
}

void HistoryWindows::openHistoryRecord()
{
    m_history->FormShow();
    dialogs().showModal(m_history);
}

void HistoryWindows::openMonthlyReport(const QString &nodeText)
{
    m_history->setBoosterText(nodeText);
    openReport();
}

void HistoryWindows::openReport()
{
    m_report->FormShow();
    m_report->setWindowState(m_report->windowState() | Qt::WindowMaximized);
    dialogs().showModal(m_report);
}
