#pragma once

#include <QDialog>

class AlarmLogModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

// "Alarm Log": the alarm and line-state changes since the program started,
// filterable, exportable to CSV.
class TfrmAlarmLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlarmLog(AlarmLogModel *log, QWidget *parent = nullptr);

    void btnExportClick();
    // The rows the filter shows, as CSV text (UTF-8 with a byte order mark when written).
    QString csvText() const;

    QLineEdit *edtFilter = nullptr;
    QTableView *grdLog = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    // The filter follows the log only while the window is shown: a hidden window
    // costs the line-state handling nothing.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateCount();

    AlarmLogModel *m_log;
    QSortFilterProxyModel *m_filter;
};
