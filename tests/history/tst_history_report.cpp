// The report and alert-state windows: opened from the history window, the query and its
// label unit, readings parsed into charts and statistics (shared "b" series, alarm
// colours, indicators), clearing on a picker change, an indicator opening its band's
// alert states, long series reduced for drawing, a chart saved as PNG, pictures.
#include "HistoryTestSupport.h"
#include "HistoryWindowFixture.h"
#include "ScriptedDialogs.h"
#include "history/AlertReportF.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"
#include "history/HistoryWindows.h"
#include "history/ReportChartView.h"
#include "history/ReportF.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QValueAxis>
#include <QtTest>

using namespace historytest;

class TestHistoryReport : public QObject
{
    Q_OBJECT

    static QString text(TfrmReport *r, const QString &name)
    {
        auto *e = qobject_cast<QLineEdit *>(r->control(name));
        return e ? e->text() : QStringLiteral("<none>");
    }

    static int seriesIndex(const QString &code)
    {
        const auto &t = report::seriesTable();
        for (int i = 0; i < t.size(); ++i)
            if (t[i].code == code)
                return i;
        return -1;
    }

    // Opens the report through the history window's "Report" button for a range.
    static TfrmReport *openReport(HistoryWindows &hw, ScriptedDialogs &boxes)
    {
        TfrmHistory *h = hw.history();
        h->setBoosterText("Dock Booster");
        h->dtpQueryStartDate->setDate(QDate(2024, 3, 1));
        h->dtpQueryStartTime->setTime(QTime(10, 0, 0));
        h->dtpQueryEndDate->setDate(QDate(2024, 3, 5));
        h->dtpQueryEndTime->setTime(QTime(9, 0, 0));
        QTest::mouseClick(h->btnReport, Qt::LeftButton);
        return boxes.modalShown.contains(hw.report()) ? hw.report() : nullptr;
    }

private slots:
    void queryReplyAndStatistics()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmReport *r = openReport(hw, boxes);
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), QString("Report"));
        QVERIFY(r->windowState() & Qt::WindowMaximized);
        QCOMPARE(r->lblReportBooster->text(), QString("Dock Booster"));
        QCOMPARE(r->dtpReportEndTime->time(), QTime(9, 0, 0));
        QCOMPARE(r->unitCaptions().size(), 10);

        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        QCOMPARE(fx.nextFrame(), QString("*18alice;@Dock Booster;@03/01/2024 10:00:00;@03/05/2024 09:00:00*"));
        for (QLabel *l : r->unitCaptions())
            QCOMPARE(l->text(), QString("Day"));

        // Readings of four days; 0471 feeds the LTE-A and LTE-V downlink attenuation.
        QString payload;
        const QStringList alarms{"00", "01", "00", "00"};
        const QStringList att{"05", "09", "09", "03"};
        for (int d = 0; d < 4; ++d)
            payload += record(obj("0471", att[d]) + obj("0354", alarms[d]) + obj("0541", "D3"), "Dock Booster",
                              QString("03/0%1/2024 10:00:00").arg(d + 1))
                + ";@";
        fx.reply("*18" + payload + "*");
        QTRY_COMPARE(r->data().series[size_t(seriesIndex("0471"))].pointCount(), 4);
        QCOMPARE(r->data().series[size_t(seriesIndex("0471b"))].pointCount(), 4);
        QCOMPARE(r->data().series[size_t(seriesIndex("0471"))].label(2), QString("03"));
        QCOMPARE(r->lineSeries(seriesIndex("0471b"))->count(), 4);
        QCOMPARE(text(r, "edt0471"), QString("3"));
        QCOMPARE(text(r, "edt0471b"), QString("3"));
        QCOMPARE(text(r, "edtMax0471"), QString("9"));
        QCOMPARE(text(r, "edtMin0471"), QString("3"));
        QCOMPARE(text(r, "edtAverage0471"), QString("6.5"));
        QCOMPARE(r->control("lblMax0471")->toolTip(), QString("03/02/2024 10:00:00"));
        QCOMPARE(text(r, "edt0541"), QString("-45"));
        // No reading: zero, the start values, and no average.
        QCOMPARE(text(r, "edt0470"), QString("0"));
        QCOMPARE(text(r, "edtMax0470"), QString("-1000"));
        QCOMPARE(text(r, "edtMin0470"), QString("1000"));
        QCOMPARE(text(r, "edtAverage0470"), QString());
        // The alarm's indicator is red, the others green; alarm point colours.
        auto shape = [r](const QString &code) { return qobject_cast<ReportIndicator *>(r->control("Shape" + code)); };
        QVERIFY(shape("0354") && shape("0350b") && shape("035Ab") && shape("039A"));
        QCOMPARE(shape("0354")->colour(), QColor(255, 0, 0));
        QCOMPARE(shape("0350")->colour(), QColor(0, 128, 0));
        QLineSeries *alarm = r->lineSeries(seriesIndex("0354"));
        QCOMPARE(alarm->count(), 4);
        QCOMPARE(alarm->at(1).y(), 1.0);
        QCOMPARE(alarm->pointConfiguration(2).value(QXYSeries::PointConfiguration::Color).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(alarm->pointConfiguration(3).value(QXYSeries::PointConfiguration::Color).value<QColor>(), QColor(0, 128, 0));

        // A click on the "Cellular" indicator: only that band's alert states.
        r->pcReport->setCurrentIndex(2);
        ReportIndicator *cell = shape("0374");
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton);
        TfrmAlertReport *a = hw.alertReport();
        QVERIFY(boxes.modalShown.contains(a));
        QCOMPARE(a->windowTitle(), QString("Alert State"));
        QVERIFY(a->lblTitle->text().startsWith("Booster: Dock Booster    Band:Cellular    Date:"));
        for (int b = 0; b < 5; ++b)
            QCOMPARE(a->bandPanels.at(b)->isVisible(), b == 2);
        QCOMPARE(a->bandPanels.at(2)->objectName(), QString("pnCellular"));
        for (QLabel *l : a->unitLabels())
            QCOMPARE(l->text(), QString("Day:"));
        a->close();

        // A changed end time empties charts and boxes and greys the indicators.
        r->dtpReportEndTime->setFocus();
        QTest::keyClick(r->dtpReportEndTime, Qt::Key_Up);
        QCOMPARE(r->dtpReportEndTime->time(), QTime(10, 0, 0));
        QCOMPARE(r->lineSeries(seriesIndex("0471"))->count(), 0);
        QCOMPARE(text(r, "edt0471"), QString());
        QCOMPARE(text(r, "edtAverage0471"), QString());
        QCOMPARE(shape("0354")->colour(), r->palette().color(QPalette::Button));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }

    void longSeriesReducedForDrawing()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmReport *r = openReport(hw, boxes);
        QVERIFY(r);
        r->resize(1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(r));
        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        // 20,000 readings with one spike and one alarm.
        QString payload;
        payload.reserve(20000 * 60);
        for (int i = 0; i < 20000; ++i) {
            const int att = i == 12345 ? 39 : 10 + i % 7;
            payload += record(obj("0470", QString("%1").arg(att, 2, 16, QChar('0')).toUpper())
                                  + obj("0354", i >= 15000 && i < 15003 ? "01" : "00"),
                              "Dock Booster", "03/02/2024 10:00:00")
                + ";@";
        }
        r->ServerCdsHistoryQuery(payload);
        const int i0470 = seriesIndex("0470");
        QCOMPARE(r->data().series[size_t(i0470)].pointCount(), 20000);
        ReportChartView *view = r->chartView(0, 0);
        QVERIFY(view);
        QLineSeries *line = r->lineSeries(i0470);
        QVERIFY2(line->count() <= 2 * view->plotColumns() + 4, qPrintable(QString::number(line->count())));
        QVERIFY(line->count() > 100);
        bool spike = false;
        for (const QPointF &p : line->points())
            spike = spike || (p.x() == 12346 && p.y() == 39);
        QVERIFY(spike);
        // Statistics use every point.
        QCOMPARE(text(r, "edtMax0470"), QString("39"));
        QCOMPARE(r->control("lblMax0470")->toolTip(), QString("03/02/2024 10:00:00"));
        QCOMPARE(r->data().series[size_t(i0470)].xValue, 20000.f);
        // The alarm's start and end are drawn in their colours.
        QLineSeries *alarm = r->lineSeries(seriesIndex("0354"));
        const auto colourAt = [alarm](double x) {
            for (int k = 0; k < alarm->count(); ++k)
                if (alarm->at(k).x() == x)
                    return alarm->pointConfiguration(k).value(QXYSeries::PointConfiguration::Color).value<QColor>();
            return QColor();
        };
        QCOMPARE(colourAt(15000), QColor(0, 128, 0)); // the last normal point before the alarm
        QCOMPARE(colourAt(15001), QColor(255, 0, 0)); // the first alert
        QCOMPARE(colourAt(15004), QColor(255, 0, 0)); // the normal reading that ends it, still red
        QCOMPARE(colourAt(15005), QColor(0, 128, 0));

        // Zooming in draws the points of the range at the same density.
        view->xAxis()->setRange(12000, 12400);
        QVERIFY(line->count() <= 2 * view->plotColumns() + 4);
        QVERIFY(line->points().first().x() >= 11999);
        QVERIFY(line->points().last().x() <= 12401);
        view->resetZoomAction()->trigger();
        QCOMPARE(view->xAxis()->max(), 20000.0);

        // The chart as a picture.
        QTemporaryDir dir;
        boxes.fileAnswers.enqueue(dir.filePath("attenuation"));
        view->saveAction()->trigger();
        QImage png(dir.filePath("attenuation.png"));
        QVERIFY(!png.isNull());
        QCOMPARE(png.size(), view->size());

        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(r->grab().save(out + "/report.png"));
        QTest::mouseClick(qobject_cast<ReportIndicator *>(r->control("Shape0354")), Qt::LeftButton);
        TfrmAlertReport *a = hw.alertReport();
        a->resize(1000, 640);
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QVERIFY(a->grab().save(out + "/alert-state.png"));
    }

    // A month-long alarm is reduced like any other series: its start and end, not every
    // red point.
    void longAlarmReducedForDrawing()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmReport *r = openReport(hw, boxes);
        QVERIFY(r);
        r->resize(1280, 900);
        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        QString payload;
        for (int i = 0; i < 20000; ++i)
            payload += record(obj("0354", i >= 1000 && i < 19000 ? "01" : "00"), "Dock Booster", "03/02/2024 10:00:00") + ";@";
        r->ServerCdsHistoryQuery(payload);
        ReportChartView *view = r->chartView(0, 6);
        QVERIFY(view);
        QLineSeries *alarm = r->lineSeries(seriesIndex("0354"));
        QVERIFY2(alarm->count() <= 2 * view->plotColumns() + 8, qPrintable(QString::number(alarm->count())));
        const auto colourAt = [alarm](double x) {
            for (int k = 0; k < alarm->count(); ++k)
                if (alarm->at(k).x() == x)
                    return alarm->pointConfiguration(k).value(QXYSeries::PointConfiguration::Color).value<QColor>();
            return QColor();
        };
        QCOMPARE(colourAt(1000), QColor(0, 128, 0));
        QCOMPARE(colourAt(1001), QColor(255, 0, 0));
        QCOMPARE(colourAt(19001), QColor(255, 0, 0));
        QCOMPARE(colourAt(19002), QColor(0, 128, 0));
    }

    // An error-marked reading in the middle of a reply costs only itself: the readings
    // after it are charted, the alarm seen before it keeps its red indicator, the boxes
    // are filled and the window says how many readings it passed over.
    void errorMarkedReadingSkipped()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmReport *r = openReport(hw, boxes);
        QVERIFY(r);
        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        QVERIFY(fx.nextFrame().startsWith("*18alice;@Dock Booster;@"));
        QVERIFY(r->lblReportSkipped->isHidden());
        // Alert, then 0471 with the device's error mark (code digit 1), then more readings.
        const QString payload = record(obj("0354", "01") + obj("0471", "05"), "Dock Booster", "03/01/2024 10:00:00")
            + ";@" + record(obj("1471", "0C"), "Dock Booster", "03/02/2024 10:00:00") + ";@"
            + record(obj("0471", "07") + obj("0354", "00"), "Dock Booster", "03/03/2024 10:00:00") + ";@"
            + record(obj("0471", "03"), "Dock Booster", "03/04/2024 10:00:00");
        fx.reply("*18" + payload + "*");
        QTRY_COMPARE(r->data().series[size_t(seriesIndex("0471"))].pointCount(), 3);
        QCOMPARE(r->lineSeries(seriesIndex("0471"))->count(), 3);
        QCOMPARE(r->lineSeries(seriesIndex("0471"))->at(2).y(), 3.0);
        QCOMPARE(text(r, "edt0471"), QString("3"));
        QCOMPARE(text(r, "edtMax0471"), QString("7"));
        QCOMPARE(text(r, "edtMin0471"), QString("3"));
        QCOMPARE(text(r, "edtAverage0471"), QString("5"));
        QCOMPARE(r->control("lblMax0471")->toolTip(), QString("03/03/2024 10:00:00"));
        QCOMPARE(qobject_cast<ReportIndicator *>(r->control("Shape0354"))->colour(), QColor(255, 0, 0));
        QCOMPARE(qobject_cast<ReportIndicator *>(r->control("Shape0350"))->colour(), QColor(0, 128, 0));
        QCOMPARE(r->data().skipped, qsizetype(1));
        QVERIFY(!r->lblReportSkipped->isHidden());
        QCOMPARE(r->lblReportSkipped->text(), QString("1 reading(s) not charted (1 with the device's error mark)"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }

    // The history list asked for a range whose reply comes in several frames; the report
    // is opened after the first: the rest still goes to the list. The report's own query
    // gets its own reply.
    void historyReplyInPiecesStaysWithTheList()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmHistory *h = hw.history();
        hw.openHistoryQuery("Dock Booster");
        QVERIFY(h->isVisible());
        QTest::mouseClick(h->PageControl1->tabBar(), Qt::LeftButton, {}, h->PageControl1->tabBar()->tabRect(1).center());
        QCOMPARE(h->cboQueryBooster->currentText(), QString("Dock Booster"));
        QTest::mouseClick(h->btnHistoryQuery, Qt::LeftButton);
        QVERIFY(fx.nextFrame().startsWith("*18alice;@Dock Booster;@"));
        fx.reply("*18" + record(obj("0471", "05"), "Dock Booster", "03/01/2024 10:00:00") + "*");
        QTRY_COMPARE(h->queryModel()->rowCount(), 1);

        QTest::mouseClick(h->btnReport, Qt::LeftButton);
        TfrmReport *r = hw.report();
        QVERIFY(boxes.modalShown.contains(r));
        QVERIFY(r->isVisible());
        fx.reply("*18" + record(obj("0471", "06"), "Dock Booster", "03/01/2024 10:01:00") + "*");
        fx.reply("*18" + record(obj("0471", "07"), "Dock Booster", "03/01/2024 10:02:00") + "*");
        QTRY_COMPARE(h->queryModel()->rowCount(), 3);
        QCOMPARE(r->data().series[size_t(seriesIndex("0471"))].pointCount(), 0);

        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        QVERIFY(fx.nextFrame().startsWith("*18alice;@Dock Booster;@"));
        fx.reply("*18" + record(obj("0471", "08"), "Dock Booster", "03/01/2024 10:03:00") + "*");
        QTRY_COMPARE(r->data().series[size_t(seriesIndex("0471"))].pointCount(), 1);
        QCOMPARE(h->queryModel()->rowCount(), 3);
    }

    // Escape closes the window it was pressed in: the report opened over the history
    // window closes alone, and the alert states opened over the report close alone. The
    // key's release goes to whichever window is on top once the press has been handled.
    void escapeClosesOnlyTheTopWindow()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QWidget parent;
        HistoryWindows hw(&fx.link, &parent);
        TfrmHistory *h = hw.history();
        hw.openHistoryRecord();
        QVERIFY(h->isVisible());
        TfrmReport *r = openReport(hw, boxes);
        QVERIFY(r && r->isVisible());
        const auto escape = [](QWidget *window, QWidget *below) {
            QWidget *target = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyPress(target, Qt::Key_Escape);
            QTest::keyRelease(window->isVisible() ? target : below, Qt::Key_Escape);
        };

        // The alert states over the report.
        QTest::mouseClick(qobject_cast<ReportIndicator *>(r->control("Shape0354")), Qt::LeftButton);
        TfrmAlertReport *a = hw.alertReport();
        QVERIFY(a->isVisible());
        escape(a, r->focusWidget() ? r->focusWidget() : r);
        QVERIFY(!a->isVisible());
        QVERIFY(r->isVisible());

        r->btnHistoryReport->setFocus();
        escape(r, h->focusWidget() ? h->focusWidget() : h);
        QVERIFY(!r->isVisible());
        QVERIFY(h->isVisible());
        // The history window still closes on its own Escape.
        escape(h, &parent);
        QVERIFY(!h->isVisible());
    }
};

QTEST_MAIN(TestHistoryReport)
#include "tst_history_report.moc"
