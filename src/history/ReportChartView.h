#pragma once

#include <QChartView>

class QAction;
class QCategoryAxis;
class QValueAxis;

// A chart of the report windows: left-drag zooms horizontally, a double click or
// "Reset Zoom" shows the whole range again, and the right button's menu saves the
// chart as a PNG picture.
class ReportChartView : public QChartView
{
    Q_OBJECT
public:
    // yFrom..yTo fixed; hideValues hides the left axis (state charts).
    ReportChartView(const QString &title, double yFrom, double yTo, bool hideValues, QWidget *parent = nullptr);

    QValueAxis *xAxis() const { return m_x; }
    QValueAxis *yAxis() const { return m_y; }
    QCategoryAxis *labelAxis() const { return m_labels; }
    QAction *saveAction() const { return m_save; }
    QAction *resetZoomAction() const { return m_reset; }

    // The whole range of x (1 .. points); keeps a zoom inside it.
    void setFullRange(double xTo);
    double fullRangeEnd() const { return m_fullTo; }
    // Pixel columns of the plot area (a sensible width before the first layout).
    int plotColumns() const;
    bool savePng(const QString &fileName);

signals:
    // The visible x range or the plot's width changed: the points need drawing again.
    void viewChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveAs();

    QValueAxis *m_x;
    QValueAxis *m_y;
    QCategoryAxis *m_labels;
    QAction *m_save;
    QAction *m_reset;
    double m_fullTo = 2;
};
