// History and report hot paths, each beside a baseline in the same run:
//  - a code-18 reply of 100,000 records (4 readings each) parsed, filtered and listed
//    by the history window (baseline: the same rows put into a QStandardItemModel);
//  - sorting 1,000,000 rows by a column as text (baseline: std::stable_sort with the
//    same comparison);
//  - exporting 100,000 and 1,000,000 rows to an .xlsx workbook on the worker thread, with the longest
//    gap between two 5 ms ticks of the GUI thread meanwhile (baseline: the export run on
//    the GUI thread, which freezes it for the whole export);
//  - the report of 43,200 records x 70 series: reply parsed and charted, with the peak
//    memory of the process (baseline: QtCharts fed with every point, as the old client's
//    component would be).
// Needs the widgets library; runs offscreen; reads ../bin/LocalData.mdb.
#include "core/Dialogs.h"
#include "core/NetD.h"
#include "history/AlertReportF.h"
#include "history/HistoryExport.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"
#include "history/ReportF.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/historyreply.h"
#include "protocol/reportseries.h"
#include "protocol/textsort.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>

#include <cstdio>

namespace {

// Builds one four-byte object as hex text: length 04, code low byte, code high byte, one value
// byte. Only the value's low byte is kept, so obj(0x0470, 5) gives "04700405" and obj(0x0541, -20)
// gives "044105EC".
QString obj(quint16 code, int value)
{
    return QStringLiteral("04%1%2%3")
        .arg(code & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(code >> 8, 2, 16, QLatin1Char('0'))
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Turns a minute offset from a fixed start into the month/day/year 24-hour text that the reply
// records carry; minute 61 gives 01:01:00 on the start day.
QString timeText(int minute)
{
    const QDateTime t = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(60LL * minute);
    return t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

// Peak resident memory of the process in MB; resettable on Linux.
double peakMb()
{
    // VmHWM is given in kB, so "VmHWM:   204800 kB" reads as 200 MB. Where the file or the line is
    // missing, as off Linux, the result is 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
void resetPeak()
{
    // Writing "5" to clear_refs resets the kernel's peak resident size to the current one, so a
    // later peakMb() covers only what follows. It quietly does nothing where the file can't be
    // opened.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// 100,000 records of four LTE_A / Cellular readings of a type-01 booster.
const QString &historyPayload()
{
    // Built once on first use and shared by every benchmark that reads it, so building it is never
    // timed.
    static const QString payload = [] {
        QString p;
        p.reserve(100000 * 70);
        for (int i = 0; i < 100000; ++i) {
            // The second reading runs from -20 to 19 and goes out as a two's complement byte. The
            // 0x0354 reading is 1 only on every 500th record.
            p += obj(0x0470, i % 31) + obj(0x0541, -20 + i % 40) + obj(0x0474, i % 29) + obj(0x0354, i % 500 == 0);
            // The record trailer: fields separated by "#@" (type, booster name, time), with ";@"
            // ending the record.
            p += QStringLiteral("#@01#@Dock Booster#@") + timeText(i) + QStringLiteral(";@");
        }
        return p;
    }();
    return payload;
}

void BM_HistoryReplyListed(benchmark::State &state)
{
    // The keyword filter is set before any reply arrives, so each listing also runs the "Up"
    // filter over every parsed row.
    TfrmHistory w(nullptr);
    w.chkQueryFilter->setChecked(true);
    w.edtQueryKeyWord->setText(QStringLiteral("Up"));
    for (auto _ : state) {
        // Each iteration repeats a query's sequence, FormShow and then the reply. The row count is
        // taken after the last iteration.
        w.FormShow();
        w.ServerCdsHistoryQuery(historyPayload());
    }
    state.counters["rows"] = double(w.queryModel()->rowCount());
}
BENCHMARK(BM_HistoryReplyListed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HistoryReplyListed_StandardItemModel_Baseline(benchmark::State &state)
{
    QList<historyreply::Row> rows;
    // Parsing and filtering happen once, outside the timed loop, so the baseline times only the
    // building of the item model.
    historyreply::queryRows(historyPayload(), netD().catalogue, historyreply::bandsOf(netD().catalogue),
                            historyreply::KeywordFilter(true, QStringLiteral("Up")), rows);
    for (auto _ : state) {
        // One heap QStandardItem per cell, five per row, in the order booster, band, name, value
        // and time.
        QStandardItemModel model(0, 5);
        for (const auto &r : rows)
            model.appendRow({new QStandardItem(r.booster), new QStandardItem(r.band), new QStandardItem(r.name),
                             new QStandardItem(r.value), new QStandardItem(r.time)});
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_HistoryReplyListed_StandardItemModel_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

// The seed is fixed, so both sort benchmarks and the exports get the same rows. The names rotate
// over four entries, values run from -100 to 99, and timeText(i / 4) gives rows 0 to 3 one minute,
// rows 4 to 7 the next.
QList<historyreply::Row> manyRows(int n)
{
    QList<historyreply::Row> rows;
    rows.reserve(n);
    QRandomGenerator rng(1);
    const QStringList names{QStringLiteral("Uplink Attenuation"), QStringLiteral("Downlink Gain"),
                            QStringLiteral("Uplink Output Power"), QStringLiteral("Downlink Over Power")};
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("Dock Booster"), QStringLiteral("LTE_A"), names[i % 4],
                     QString::number(int(rng.bounded(200)) - 100), timeText(i / 4)});
    return rows;
}

void BM_Sort1M(benchmark::State &state)
{
    HistoryTableModel model;
    model.append(manyRows(1000000));
    int column = int(state.range(0));
    // The direction flips every iteration, so each sort starts from the order the last one left
    // and never re-sorts rows already in the requested order.
    int way = 1;
    for (auto _ : state) {
        model.sortByText(column, way);
        way = -way;
    }
}
BENCHMARK(BM_Sort1M)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_Sort1M_StableSort_Baseline(benchmark::State &state)
{
    const QList<historyreply::Row> rows = manyRows(1000000);
    const int column = int(state.range(0));
    for (auto _ : state) {
        // The sort permutes indices and leaves the rows alone. std::stable_sort keeps rows with
        // equal cells in their first order.
        std::vector<qsizetype> order(size_t(rows.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return textsort::compareText(HistoryTableModel::cell(rows[a], column), HistoryTableModel::cell(rows[b], column)) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_Sort1M_StableSort_Baseline)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

HistoryExportJob exportJob(const QString &file, int rows)
{
    HistoryExportJob job;
    job.fileName = file;
    job.sheetName = QStringLiteral("Query Record");
    // One width for each of the five row fields.
    job.widths = {22, 10, 36, 10, 18};
    job.title = QStringLiteral("Booster:Dock Booster   Time Range:2024-03-01 00:00:00 to 2024-03-31 23:59:59");
    for (const historyreply::Row &r : manyRows(rows))
        job.rows.append(r);
    return job;
}

// The export on the worker thread while the GUI thread ticks every 5 ms; range(0) rows.
void BM_ExportXlsx_Worker(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryExportJob job = exportJob(dir.filePath(QStringLiteral("x.xlsx")), int(state.range(0)));
    // Kept across iterations, so the counter is the worst gap of any export run.
    qint64 worstGap = 0;
    for (auto _ : state) {
        HistoryExportRunner runner;
        QEventLoop loop;
        QObject::connect(&runner, &HistoryExportRunner::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        QElapsedTimer since;
        tick.setInterval(5);
        // The time between two ticks. With an idle GUI thread this stays near 5 ms; a long gap
        // means the event loop was held up.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, since.restart());
        });
        // Started before the timer, so the first gap also counts from the export's start.
        since.start();
        tick.start();
        runner.start(job);
        // Returns once the runner emits finished, keeping the GUI event loop running the whole
        // time.
        loop.exec();
    }
    state.counters["gui_worst_gap_ms"] = double(worstGap);
    state.counters["rows"] = double(job.rowCount());
}
BENCHMARK(BM_ExportXlsx_Worker)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Baseline: the same export on the GUI thread, which stops it for the whole export.
void BM_ExportXlsx_GuiThread_Baseline(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryExportJob job = exportJob(dir.filePath(QStringLiteral("x.xlsx")), int(state.range(0)));
    std::atomic_bool cancel{false};
    QElapsedTimer t;
    qint64 gap = 0;
    for (auto _ : state) {
        t.start();
        // Runs on the calling thread with nothing ticking, so the whole elapsed time of the run is
        // the freeze, and it is recorded as the gap.
        historyexport::run(job, cancel, {}, nullptr);
        gap = std::max(gap, t.elapsed());
    }
    state.counters["gui_worst_gap_ms"] = double(gap);
}
BENCHMARK(BM_ExportXlsx_GuiThread_Baseline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A month of readings at one a minute carrying every charted parameter.
const QString &monthPayload()
{
    static const QString payload = [] {
        QStringList codes;
        // Keyed on the first four characters of each series code, with duplicates dropped, so a
        // parameter drawn by several series is stored once per record.
        for (const report::SeriesDef &s : report::seriesTable())
            if (!codes.contains(s.code.left(4)))
                codes.append(s.code.left(4));
        QString p;
        // About 8 characters per object plus about 40 for the trailer, for each of the 43,200
        // records.
        p.reserve(43200 * (codes.size() * 8 + 40));
        QRandomGenerator rng(2);
        for (int m = 0; m < 43200; ++m) {
            for (const QString &c : codes) {
                const quint16 code = quint16(c.toUInt(nullptr, 16));
                // Codes with high byte 0x03 get 1 in about one reading of 3000 and 0 otherwise;
                // the other codes get 0 to 29.
                const bool alarm = (code & 0xFF00) == 0x0300;
                p += obj(code, alarm ? (rng.bounded(3000) == 0) : int(rng.bounded(30)));
            }
            p += QStringLiteral("#@01#@Dock Booster#@") + timeText(m) + QStringLiteral(";@");
        }
        return p;
    }();
    return payload;
}

void BM_ReportMonth70Series(benchmark::State &state)
{
    const QString &payload = monthPayload();
    TfrmAlertReport alert;
    TfrmReport report(nullptr, nullptr, &alert);
    report.resize(1280, 900);
    report.show();
    // The window is built and shown before the peak is reset, so peak_MB shows what the replies
    // add on top of the idle window.
    QCoreApplication::processEvents();
    resetPeak();
    const double before = peakMb();
    for (auto _ : state) {
        report.ClearSeriesAndText();
        report.btnHistoryReportClick();
        report.ServerCdsHistoryQuery(payload);
        // Processing events here lets the charts draw inside the timed iteration.
        QCoreApplication::processEvents();
    }
    // The points the data holds next to the points series 0 actually draws, showing how far the
    // drawing reduces them.
    state.counters["points_per_series"] = double(report.data().series[0].pointCount());
    state.counters["drawn_points_series0"] = double(report.lineSeries(0)->count());
    state.counters["peak_MB"] = peakMb();
    state.counters["peak_before_MB"] = before;
}
BENCHMARK(BM_ReportMonth70Series)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Every point straight into QtCharts (no reduction): 70 series of 43,200 points.
void BM_ReportMonth70Series_EveryPoint_Baseline(benchmark::State &state)
{
    resetPeak();
    QList<QPointF> points;
    points.reserve(43200);
    QRandomGenerator rng(3);
    for (int i = 0; i < 43200; ++i)
        points.append(QPointF(i + 1, rng.bounded(30)));
    for (auto _ : state) {
        QWidget host;
        QList<QChartView *> views;
        // 50 views and 70 series taken modulo 50, so views 0 to 19 get two series each, 3,024,000
        // points in all.
        for (int c = 0; c < 50; ++c) {
            auto *view = new QChartView(new QChart, &host);
            view->resize(600, 250);
            views.append(view);
        }
        for (int s = 0; s < 70; ++s) {
            QChart *chart = views[s % 50]->chart();
            auto *line = new QLineSeries;
            chart->addSeries(line);
            line->replace(points);
        }
        host.show();
        for (QChartView *v : views)
            benchmark::DoNotOptimize(v->grab().width());
    }
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_ReportMonth70Series_EveryPoint_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Called before QApplication is built, so benchmark's own flags are taken out of argv before
    // Qt sees it.
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    // The database is found relative to the executable's directory, not the working directory.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/LocalData.mdb");
    QString why;
    auto db = openLocalDatabase(path, &why);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // The history benchmarks parse against this catalogue, so it must be loaded before any
    // benchmark runs; if the database can't be opened, the program exits with 1 after printing the
    // reason.
    netD().catalogue.LoadLocalParameterList(*db);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
