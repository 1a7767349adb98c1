// The equipment tree at the super user's scale: 50,000 boosters of 500 users, each
// user with four folders of twenty boosters and twenty boosters at the top.
// Goals: the tree built from the two list replies in under 1 s; a line-state report
// naming every booster applied to it in under 200 ms.
//
// Needs the widgets library: link with orvane_ui. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "app/MainF.h"
#include "core/NetD.h"
#include "app/tree/EquipmentTreeModel.h"
#include "app/alarms/AlarmLogModel.h"
#include "app/alarms/AlarmMonitor.h"
#include "app/tree/LineState.h"
#include "app/tree/TreeController.h"
#include "protocol/equipmentlists.h"
#include "protocol/linestate.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kUsers = 500;
constexpr int kFolders = 4;
constexpr int kPerFolder = 20;
constexpr int kTopLevel = 20;
constexpr int kBoosters = kUsers * (kFolders * kPerFolder + kTopLevel);

QString code(int user, int n)
{
    return QStringLiteral("ORV%1%2").arg(user, 4, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0'));
}

QString typeOf(int n)
{
    return QStringLiteral("%1").arg(n % 19 + 1, 2, 16, QLatin1Char('0')).toUpper();
}

struct Lists
{
    QString all;      // command 15/01: every row of every user
    QString register_; // command 15/02: the top-level entries
};

const Lists &lists()
{
    static const Lists l = [] {
        QStringList all, reg;
        all.reserve(kBoosters + kUsers * kFolders);
        for (int u = 0; u < kUsers; ++u) {
            const QString user = QStringLiteral("user%1").arg(u);
            const QString state = u % 7 == 0 ? QStringLiteral("1") : QStringLiteral("0");
            int n = 0;
            for (int f = 0; f < kFolders; ++f) {
                const QString folder = QStringLiteral("Folder %1").arg(f);
                all << QStringList{user, folder, "", "", "", "", ""}.join(";@");
                reg << QStringList{user, state, folder, "", "", "", ""}.join(";@");
                for (int b = 0; b < kPerFolder; ++b, ++n)
                    all << QStringList{user, folder, code(u, n), QStringLiteral("Booster %1").arg(n),
                                       QStringLiteral("Street %1").arg(n), "2024-01-01 10:00:00", typeOf(n)}
                               .join(";@");
            }
            for (int b = 0; b < kTopLevel; ++b, ++n) {
                all << QStringList{user, "", code(u, n), QStringLiteral("Booster %1").arg(n),
                                   QStringLiteral("Street %1").arg(n), "2024-01-01 10:00:00", typeOf(n)}
                           .join(";@");
                reg << QStringList{user, state, "", QStringLiteral("Booster %1").arg(n), code(u, n), typeOf(n),
                                   QStringLiteral("Street %1").arg(n)}
                           .join(";@");
            }
        }
        return Lists{all.join("##@@"), reg.join("##@@")};
    }();
    return l;
}

// Every booster in one report, on line or off line.
QString report(bool online)
{
    QString s;
    s.reserve(kBoosters * 20);
    for (int u = 0; u < kUsers; ++u)
        for (int n = 0; n < kFolders * kPerFolder + kTopLevel; ++n)
            s += code(u, n) + u'@' + typeOf(n) + (online ? QStringLiteral("&01,") : QStringLiteral("&00,"));
    return s + QStringLiteral("#500");
}

struct Window
{
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> main;
    TreeController *tree = nullptr;
    LineState *lineState = nullptr;

    Window()
    {
        NetD &d = netD();
        d.reset();
        d.RemoteMode = true;
        d.SuperUser = true;
        d.OperateUserName = d.SuperOperateUserName = QStringLiteral("super");
        // The alarm parameter text of every type, so the on-line list fills.
        for (int t = 1; t <= 20; ++t)
            d.catalogue.lstTypeParameterString.insert(QStringLiteral("%1").arg(t, 2, 16, QLatin1Char('0')).toUpper(),
                                                      QStringLiteral("0301;0302;0303;0304;0305;0306;;000000"));
        main = std::make_unique<TfrmMain>(dir.path());
        tree = new TreeController(main.get());
        lineState = new LineState(main.get(), tree);
    }
    void build()
    {
        tree->ServerCdsLoadAllUserEquipment1(lists().all);
        tree->ServerCdsLoadAllUserEquipment2(lists().register_);
    }
};

void BM_BuildSuperUserTree(benchmark::State &state)
{
    Window w;
    lists();
    for (auto _ : state) {
        w.build();
        benchmark::DoNotOptimize(w.tree->model()->nodeCount());
    }
    if (w.tree->model()->nodeCount() != kBoosters + kUsers * (kFolders + 1))
        state.SkipWithError("wrong number of nodes");
    state.SetLabel(QStringLiteral("%1 boosters, %2 nodes").arg(kBoosters).arg(w.tree->model()->nodeCount()).toStdString());
    state.SetItemsProcessed(state.iterations() * kBoosters);
}
BENCHMARK(BM_BuildSuperUserTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseAllEquipment(benchmark::State &state)
{
    lists();
    for (auto _ : state)
        benchmark::DoNotOptimize(equipmentlists::parseUserEquipment(lists().all).size());
    state.SetItemsProcessed(state.iterations() * kBoosters);
}
BENCHMARK(BM_ParseAllEquipment)->Unit(benchmark::kMillisecond);

void BM_ApplyLineState(benchmark::State &state)
{
    Window w;
    w.build();
    // The selected booster is one of them, as it usually is.
    w.tree->selectNode(w.tree->model()->childrenOf(w.tree->model()->childrenOf(EquipmentTreeModel::None).at(3)).at(2));
    const QString on = report(true);
    const QString off = report(false);
    bool online = false;
    for (auto _ : state) {
        // Every iteration flips every booster, so every picture changes.
        online = !online;
        w.lineState->SiteLineState(online ? on : off);
    }
    if (netD().lstAlertImage.size() != (online ? kBoosters : 0))
        state.SkipWithError("on-line list does not match the report");
    state.SetLabel(QStringLiteral("%1 items per report").arg(kBoosters).toStdString());
    state.SetItemsProcessed(state.iterations() * kBoosters);
}
BENCHMARK(BM_ApplyLineState)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same reports with the alarm log and notifications watching: the difference
// to BM_ApplyLineState is what they cost.
void BM_ApplyLineStateWithAlarmLog(benchmark::State &state)
{
    Window w;
    auto *alarms = new AlarmMonitor(w.main.get(), w.tree);
    QObject::connect(w.lineState, &LineState::reportApplied, alarms, &AlarmMonitor::flushPending);
    w.build();
    w.tree->selectNode(w.tree->model()->childrenOf(w.tree->model()->childrenOf(EquipmentTreeModel::None).at(3)).at(2));
    const QString on = report(true);
    const QString off = report(false);
    bool online = false;
    for (auto _ : state) {
        online = !online;
        w.lineState->SiteLineState(online ? on : off);
    }
    // The first report is no news; every later one changes every booster.
    const qsizetype changes = qMin<qsizetype>((state.iterations() - 1) * kBoosters, alarms->log()->limit());
    if (alarms->states().offlineCount() != (online ? 0 : kBoosters) || alarms->log()->rowCount() != changes)
        state.SkipWithError(QStringLiteral("the alarm log did not follow the reports: %1 off line, %2 rows").arg(alarms->states().offlineCount()).arg(alarms->log()->rowCount()).toStdString().c_str());
    state.SetLabel(QStringLiteral("%1 items per report, %2 log rows").arg(kBoosters).arg(alarms->log()->rowCount()).toStdString());
    state.SetItemsProcessed(state.iterations() * kBoosters);
}
BENCHMARK(BM_ApplyLineStateWithAlarmLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseLineState(benchmark::State &state)
{
    const QString on = report(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(linestate::parse(on).items.size());
    state.SetItemsProcessed(state.iterations() * kBoosters);
}
BENCHMARK(BM_ParseLineState)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Frames to a server that is not there are dropped quietly.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false\norvane.*.warning=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
