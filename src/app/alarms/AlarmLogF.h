#pragma once

#include <QDialog>

class AlarmLogFilter;
class AlarmLogModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Alarm Log": the alarm and line-state changes, kept across restarts, filterable,
// exportable to CSV; an alarm row can be acknowledged with a note.
class TfrmAlarmLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlarmLog(AlarmLogModel *log, QWidget *parent = nullptr);

    void btnExportClick();
    // The rows the filter shows, as CSV text (UTF-8 with a byte order mark when written).
    QString csvText() const;
    // The log entry id of the current row, 0 when none.
    qint64 currentId() const;
    // A line under the table (the file's trouble, when it has any).
    void setStoreProblem(const QString &text);

    QLineEdit *edtFilter = nullptr;
    QTableView *grdLog = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblStore = nullptr;
    QPushButton *btnAcknowledge = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

signals:
    // "Acknowledge..." on the row with this entry id.
    void acknowledgeRequested(qint64 id);

protected:
    // The filter follows the log only while the window is shown: a hidden window
    // costs the line-state handling nothing.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateCount();
    void updateButtons();

    AlarmLogModel *m_log;
    AlarmLogFilter *m_filter;
};
