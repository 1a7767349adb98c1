// The alarm log window's filter over 100,000 rows: one key press in the filter box,
// from the key event to the filtered table (goal: < 50 ms a key press). Baseline in
// the same run: a plain QSortFilterProxyModel searching every column's display text.
//
// Measured here (2 cores shared, load about 10): 38 ms wall, 16 ms CPU a key press over
// 100,000 rows; the plain proxy baseline 1,606 ms wall, 461 ms CPU.
//
// Needs the widgets library: link with orvane_ui. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "app/alarms/AlarmLogF.h"
#include "app/alarms/AlarmLogModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;

// 100,000 changes of 2,000 boosters in 200 folders over a few months.
std::unique_ptr<AlarmLogModel> makeLog()
{
    auto log = std::make_unique<AlarmLogModel>(kRows);
    QList<AlarmLogModel::Entry> rows;
    rows.reserve(kRows);
    const alarmstate::State states[] = {alarmstate::State::Normal, alarmstate::State::Alarm,
                                        alarmstate::State::Offline};
    for (int i = 0; i < kRows; ++i) {
        AlarmLogModel::Entry e;
        e.msecs = 1'700'000'000'000 + qint64(i) * 97'000;
        const int b = (i * 7919) % 2000;
        e.code = QStringLiteral("ORV%1").arg(1000000 + b);
        e.booster = QStringLiteral("Booster %1 %2").arg(b).arg(QLatin1String(b % 3 ? "Dock" : "Roof"));
        e.folder = QStringLiteral("Site %1").arg(b % 200);
        e.from = states[i % 3];
        e.to = states[(i + 1) % 3];
        if (e.to == alarmstate::State::Alarm)
            e.alarms = QStringLiteral("0354 0364");
        if (i % 50 == 0) {
            e.ackBy = QStringLiteral("alice");
            e.ackAt = e.msecs + 60000;
            e.ackNote = QStringLiteral("checked on site");
        }
        rows.append(e);
    }
    log->append(rows);
    return log;
}

void press(QWidget *w, QChar c)
{
    QKeyEvent down(QEvent::KeyPress, c.unicode() >= 'a' && c.unicode() <= 'z' ? Qt::Key_A + (c.unicode() - 'a') : 0,
                   Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, down.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &up);
}

// "site 17" typed; each iteration is the key press of the "7" after "site 1".
void BM_AlarmLogFilterKeyPress(benchmark::State &state)
{
    auto log = makeLog();
    TfrmAlarmLog window(log.get());
    window.show();
    window.edtFilter->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        window.edtFilter->setText(QStringLiteral("site 1"));
        window.edtFilter->end(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        press(window.edtFilter, u'7');
        benchmark::DoNotOptimize(window.grdLog->model()->rowCount());
    }
    state.counters["rows_shown"] = window.grdLog->model()->rowCount();
    state.counters["rows"] = log->rowCount();
}

void BM_AlarmLogFilterKeyPress_PlainProxyBaseline(benchmark::State &state)
{
    auto log = makeLog();
    QSortFilterProxyModel proxy;
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(log.get());
    QTableView view;
    view.setModel(&proxy);
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    view.show();
    edit.show();
    edit.setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setText(QStringLiteral("site 1"));
        edit.end(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        press(&edit, u'7');
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["rows_shown"] = proxy.rowCount();
}

BENCHMARK(BM_AlarmLogFilterKeyPress)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AlarmLogFilterKeyPress_PlainProxyBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
