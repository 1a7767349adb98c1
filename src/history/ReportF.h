#pragma once

#include "protocol/reportseries.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <vector>

class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineSeries;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class ReportChartView;
class ServerLink;
class TfrmAlertReport;
class TfrmHistory;

// A round indicator of the report: green, or red once its alarm was reported; a click
// opens the alert-state window for its band (tag 1..5).
class ReportIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ReportIndicator(QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &c);
    QSize sizeHint() const override { return {22, 22}; }

signals:
    void released();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
};

// The monthly report: a booster's stored readings over a range as line charts per band,
// with last values, range statistics and an alarm indicator per alarm parameter. Long
// series are reduced to about two points per pixel column for drawing (again on zoom);
// the statistics use every point.
class TfrmReport : public QDialog
{
    Q_OBJECT
public:
    // Registers the code-18 handler that takes replies while this window is visible.
    TfrmReport(ServerLink *link, TfrmHistory *history, TfrmAlertReport *alertReport, QWidget *parent = nullptr);
    ~TfrmReport() override;

    // Takes the booster and range of the history window's "Query Record" page.
    void FormShow();
    void ClearSeriesAndText();
    void btnHistoryReportClick();
    void ServerCdsHistoryQuery(const QString &payload);
    void ShapeMouseUp(ReportIndicator *shape);

    const report::Data &data() const { return m_data; }
    // lstChartSeriesInfo's line series, in creation order.
    QLineSeries *lineSeries(int index) const { return m_lines.at(size_t(index)); }
    ReportChartView *chartView(int page, int chart) const;
    // A control by name, letter case ignored; nullptr when there is none.
    QWidget *control(const QString &name) const { return m_controls.value(name.toLower()); }
    QList<QLabel *> unitCaptions() const { return m_unitCaptions; }
    // Draws the points of every chart again (after a reply; also used by benches).
    void redrawAll();

    QLabel *lblReportBooster = nullptr;
    QDateEdit *dtpReportStartDate = nullptr;
    QTimeEdit *dtpReportStartTime = nullptr;
    QDateEdit *dtpReportEndDate = nullptr;
    QTimeEdit *dtpReportEndTime = nullptr;
    QPushButton *btnHistoryReport = nullptr;
    QTabWidget *pcReport = nullptr;
    // How many readings of the reply could not be charted; hidden when none.
    QLabel *lblReportSkipped = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    struct ChartSlot
    {
        ReportChartView *view = nullptr;
        std::vector<int> series;
    };

    QWidget *buildPage(int page);
    void CreateChartSeries(int index, int slot, const QColor &colour);
    void display();
    void redraw(int slot);
    QString startText() const;
    QString endText() const;

    ServerLink *m_link;
    TfrmHistory *m_history;
    TfrmAlertReport *m_alert;
    report::Data m_data;
    std::vector<QLineSeries *> m_lines;
    std::vector<ChartSlot> m_slots; // 6 per page here, then 4 per page in the alert window
    QHash<QString, QWidget *> m_controls;
    QList<QLabel *> m_unitCaptions;
    QList<ReportIndicator *> m_indicators;
    bool m_redrawing = false;
    bool m_queried = false;   // a "Query" of this window was sent since it was shown
    bool m_escapeDown = false; // Escape was pressed in this window
    bool escapeKey(QEvent *event);
};
