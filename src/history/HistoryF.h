#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class HistoryExportRunner;
class HistoryTableModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimeEdit;
class ServerLink;

// The history window: a booster's stored alert states (request 17, "Alert Record") and
// readings (request 18, "Query Record") over a date-time range, filtered on arrival,
// sorted by column as text and exported to a workbook or CSV file.
class TfrmHistory : public QDialog
{
    Q_OBJECT
public:
    // Sends through link and registers the reply handlers for 17 and 18 (18 only while
    // no other handler claims it, see ServerLink::registerHandler).
    explicit TfrmHistory(ServerLink *link, QWidget *parent = nullptr);
    ~TfrmHistory() override;

    // Refills both booster boxes from the user's equipment (keeping their text) and
    // empties both lists; called each time the window is shown.
    void FormShow();
    // "History Query" on a tree node: the node's text into both booster boxes.
    void setBoosterText(const QString &text);
    // "Report": shows the report window (set at start-up).
    void setReportOpener(std::function<void()> f) { m_openReport = std::move(f); }

    void btnHistoryAlertClick();
    void btnHistoryQueryClick();
    void ServerCdsHistoryAlert(const QString &payload);
    void ServerCdsHistoryQuery(const QString &payload);
    void btnReportClick();
    // Column click on a list: direction rule, then the rows sorted as text.
    void ListColumnClick(QTableView *list, int column);
    // "Export Excel" of a page.
    void exportList(bool alert);
    void cancelExport();
    bool exporting() const;

    // "MM/dd/yyyy HH:mm:ss" with the user's date and time separators.
    static QString requestTime(const QDate &date, const QTime &time);

    HistoryTableModel *alertModel() const { return m_alertModel; }
    HistoryTableModel *queryModel() const { return m_queryModel; }
    QString statusText() const;

    int SortCol = 0;
    int SortWay = 0;

    QTabWidget *PageControl1 = nullptr;
    QComboBox *cboAlertBooster = nullptr;
    QDateEdit *dtpAlertStartDate = nullptr;
    QDateEdit *dtpAlertEndDate = nullptr;
    QTimeEdit *dtpAlertStartTime = nullptr;
    QTimeEdit *dtpAlertEndTime = nullptr;
    QCheckBox *chkAlertState = nullptr;
    QCheckBox *chkNormalState = nullptr;
    QCheckBox *chkSilence = nullptr;
    QPushButton *btnHistoryAlert = nullptr;
    QPushButton *btnAlertExcel = nullptr;
    QTableView *lvAlert = nullptr;
    QComboBox *cboQueryBooster = nullptr;
    QDateEdit *dtpQueryStartDate = nullptr;
    QDateEdit *dtpQueryEndDate = nullptr;
    QTimeEdit *dtpQueryStartTime = nullptr;
    QTimeEdit *dtpQueryEndTime = nullptr;
    QCheckBox *chkQueryFilter = nullptr;
    QLineEdit *edtQueryKeyWord = nullptr;
    QPushButton *btnHistoryQuery = nullptr;
    QPushButton *btnQueryExcel = nullptr;
    QPushButton *btnReport = nullptr;
    QTableView *lvQuery = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *prgExport = nullptr;
    QPushButton *btnExportCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildAlertPage();
    QWidget *buildQueryPage();
    QTableView *buildList(HistoryTableModel *model);
    void setStatus(const QString &text);
    void clearPage(bool alert);
    void exportFinished(int result, const QString &error);

    ServerLink *m_link;
    HistoryTableModel *m_alertModel;
    HistoryTableModel *m_queryModel;
    HistoryExportRunner *m_export;
    QLabel *m_status = nullptr;
    std::function<void()> m_openReport;
};
