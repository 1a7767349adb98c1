// A month of a type-01 booster's readings (one record a minute, 43,200 records, every
// band parameter of the model in each: about 4.3 million listed rows) in one code-18
// reply, parsed, filtered and listed by the history window; then sorted by a column and
// an export started. Each measurement runs in a process of its own (this program started
// again with --child), so the resident memory it adds is its own:
//  - window: the history window as built (rows as indices into a pool of texts);
//  - baseline: the same reply parsed into a list of rows of five strings each, as the
//    window held them before.
// Needs the widgets library; runs offscreen; reads ../bin/LocalData.mdb.
#include "core/NetD.h"
#include "history/HistoryExport.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"
#include "protocol/historyreply.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRecords = 43200;

double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The model's band parameters (first word a band, then "Uplink" or "Downlink") with
// their object length, as the simulated server stores a reading of them.
QList<std::pair<quint16, int>> bandParameters(const Catalogue &catalogue)
{
    QList<std::pair<quint16, int>> out;
    for (auto it = catalogue.lstParamProperty.cbegin(); it != catalogue.lstParamProperty.cend(); ++it) {
        const QStringList words = Catalogue::ParamNameForType(it->ParamName, QStringLiteral("01")).split(u' ');
        if (words.size() < 3 || (words.at(1) != QLatin1String("Uplink") && words.at(1) != QLatin1String("Downlink")))
            continue;
        const int len = it->Len.trimmed().toInt(nullptr, 16);
        if (len < 4 || len > 7)
            continue;
        out.append({quint16(it.key().toUInt(nullptr, 16)), len});
    }
    return out;
}

QString monthPayload(const Catalogue &catalogue, int *perRecord)
{
    const auto params = bandParameters(catalogue);
    *perRecord = int(params.size());
    QRandomGenerator rng(7);
    QString p;
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const auto hex2 = [](int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); };
    for (int m = 0; m < kRecords; ++m) {
        for (const auto &[code, len] : params) {
            p += hex2(len) + hex2(code & 0xFF) + hex2(code >> 8);
            for (int b = 0; b < len - 3; ++b)
                p += hex2(b == 0 ? int(rng.bounded(40)) : 0);
        }
        p += QStringLiteral("#@01#@Dock Booster#@") + start.addSecs(60LL * m).toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))
            + QStringLiteral(";@");
    }
    return p;
}

// One measurement; prints a JSON object.
int child(const QString &what)
{
    int perRecord = 0;
    const QString payload = monthPayload(netD().catalogue, &perRecord);
    QJsonObject out;
    out["parameters_per_record"] = perRecord;
    const double before = statusMb("VmRSS:");
    QElapsedTimer t;
    if (what == QLatin1String("window")) {
        auto *w = new TfrmHistory(nullptr);
        w->resize(900, 600);
        w->show();
        QCoreApplication::processEvents();
        t.start();
        w->FormShow();
        w->ServerCdsHistoryQuery(payload);
        QCoreApplication::processEvents();
        out["listed_s"] = t.elapsed() / 1000.0;
        out["rows"] = double(w->queryModel()->rowCount());
        const double listed = statusMb("VmRSS:");
        out["rss_added_MB"] = listed - before;
        t.start();
        w->ListColumnClick(w->lvQuery, 3);
        QCoreApplication::processEvents();
        out["sort_s"] = t.elapsed() / 1000.0;
        const double sorted = statusMb("VmRSS:");
        out["sort_rss_added_MB"] = sorted - listed;
        // An export's job shares the rows: starting one adds nothing row by row.
        HistoryExportJob job;
        job.rows = w->queryModel()->table();
        job.order = w->queryModel()->order();
        out["export_job_rss_added_MB"] = statusMb("VmRSS:") - sorted;
        benchmark::DoNotOptimize(job.rowCount());
    } else {
        t.start();
        QList<historyreply::Row> rows;
        historyreply::queryRows(payload, netD().catalogue, historyreply::bandsOf(netD().catalogue), {}, rows);
        out["listed_s"] = t.elapsed() / 1000.0;
        out["rows"] = double(rows.size());
        out["rss_added_MB"] = statusMb("VmRSS:") - before;
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

void runChild(benchmark::State &state, const char *what)
{
    QJsonObject r;
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(what)});
        p.waitForFinished(-1);
        r = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
        state.SetIterationTime(r["listed_s"].toDouble());
    }
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key() != QLatin1String("listed_s"))
            state.counters[it.key().toStdString()] = it.value().toDouble();
}

void BM_MonthListed_Window(benchmark::State &state)
{
    runChild(state, "window");
}
BENCHMARK(BM_MonthListed_Window)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_MonthListed_RowsOfStrings_Baseline(benchmark::State &state)
{
    runChild(state, "baseline");
}
BENCHMARK(BM_MonthListed_RowsOfStrings_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool isChild = argc == 3 && qstrcmp(argv[1], "--child") == 0;
    if (!isChild)
        benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/LocalData.mdb");
    QString why;
    auto db = openLocalDatabase(path, &why);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    netD().catalogue.LoadLocalParameterList(*db);
    if (isChild)
        return child(QString::fromLatin1(argv[2]));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
