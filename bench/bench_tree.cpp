// The equipment tree at the super user's scale: 50,000 boosters of 500 users, each
// user with four folders of twenty boosters and twenty boosters at the top.
// Goals: the tree built from the two list replies in under 1 s; a line-state report
// naming every booster applied to it in under 200 ms.
//
// The ...1M benchmarks: 1,000,000 boosters of 2,000 users with four folders each (10,000
// users and folders), 100 boosters in each folder and 100 at the top. Goals: the tree
// from the two replies < 2 s, a line-state report of every booster < 1 s, one key press
// on a booster filter matching 1 % < 100 ms. Each reports rss_MB, what the process grew
// from before the replies to after the tree was built (reply texts included); run each
// in a process of its own for that figure (bench/tree1m.sh does).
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

#include <QFile>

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

// Resident memory of this process in MB (Linux; 0 elsewhere).
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

namespace big {

constexpr int kUsers = 2000;
constexpr int kFolders = 4;
constexpr int kPerFolder = 100;
constexpr int kTopLevel = 100;
constexpr int kPerUser = kFolders * kPerFolder + kTopLevel;
constexpr int kBoosters = kUsers * kPerUser;

QString code(int user, int n)
{
    return QStringLiteral("ORV%1%2").arg(user, 4, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0'));
}

// "R042": one booster in a hundred carries each mark.
QString name(int n)
{
    return QStringLiteral("Booster %1 R%2").arg(n).arg(n % 100, 3, 10, QLatin1Char('0'));
}

Lists makeLists()
{
    QString all, reg;
    all.reserve(qsizetype(kBoosters) * 80);
    reg.reserve(qsizetype(kUsers) * kTopLevel * 80);
    auto record = [](QString &out, std::initializer_list<QString> fields) {
        if (!out.isEmpty())
            out += QLatin1String("##@@");
        bool first = true;
        for (const QString &f : fields) {
            if (!first)
                out += QLatin1String(";@");
            out += f;
            first = false;
        }
    };
    const QString time = QStringLiteral("2024-01-01 10:00:00");
    for (int u = 0; u < kUsers; ++u) {
        const QString user = QStringLiteral("user%1").arg(u);
        const QString state = u % 7 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        int n = 0;
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = QStringLiteral("Folder %1").arg(f);
            record(all, {user, folder, "", "", "", "", ""});
            record(reg, {user, state, folder, "", "", "", ""});
            for (int b = 0; b < kPerFolder; ++b, ++n)
                record(all, {user, folder, code(u, n), name(n), QStringLiteral("Street %1").arg(n), time, typeOf(n)});
        }
        for (int b = 0; b < kTopLevel; ++b, ++n)
            record(reg, {user, state, "", name(n), code(u, n), typeOf(n), QStringLiteral("Street %1").arg(n)});
    }
    return Lists{all, reg};
}

QString report(bool online)
{
    QString s;
    s.reserve(qsizetype(kBoosters) * 20);
    for (int u = 0; u < kUsers; ++u)
        for (int n = 0; n < kPerUser; ++n)
            s += code(u, n) + u'@' + typeOf(n) + (online ? QStringLiteral("&01,") : QStringLiteral("&00,"));
    return s + QStringLiteral("#500");
}

} // namespace big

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
    void build() { build(lists()); }
    void build(const Lists &l)
    {
        tree->ServerCdsLoadAllUserEquipment1(l.all);
        tree->ServerCdsLoadAllUserEquipment2(l.register_);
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

// The two replies arrive; the tree is built from them.
void BM_BuildSuperUserTree1M(benchmark::State &state)
{
    const double before = residentMB();
    auto l = std::make_unique<Lists>(big::makeLists());
    Window w;
    for (auto _ : state) {
        w.build(*l);
        benchmark::DoNotOptimize(w.tree->model()->nodeCount());
    }
    if (w.tree->model()->nodeCount() != big::kBoosters + big::kUsers * (big::kFolders + 1))
        state.SkipWithError("wrong number of nodes");
    // The replies now live on only as the tree's tables, as in the program.
    l.reset();
    state.counters["rss_MB"] = residentMB() - before;
    state.SetLabel(QStringLiteral("%1 boosters, %2 nodes").arg(big::kBoosters).arg(w.tree->model()->nodeCount()).toStdString());
    state.SetItemsProcessed(state.iterations() * big::kBoosters);
}
BENCHMARK(BM_BuildSuperUserTree1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// A report naming every booster, flipping all of them each time.
void BM_ApplyLineState1M(benchmark::State &state)
{
    const double before = residentMB();
    Window w;
    {
        const Lists l = big::makeLists();
        w.build(l);
    }
    w.tree->selectNode(w.tree->model()->childrenOf(w.tree->model()->childrenOf(EquipmentTreeModel::None).at(3)).at(2));
    const QString on = big::report(true);
    const QString off = big::report(false);
    bool online = false;
    for (auto _ : state) {
        online = !online;
        w.lineState->SiteLineState(online ? on : off);
    }
    if (netD().lstAlertImage.size() != (online ? big::kBoosters : 0))
        state.SkipWithError("on-line list does not match the report");
    state.counters["rss_MB"] = residentMB() - before;
    state.SetLabel(QStringLiteral("%1 items per report").arg(big::kBoosters).toStdString());
    state.SetItemsProcessed(state.iterations() * big::kBoosters);
}
BENCHMARK(BM_ApplyLineState1M)->Unit(benchmark::kMillisecond)->Iterations(4);

// The filter holds "R04" (10 % of the boosters); the key press "2" makes it "R042" (1 %),
// searched within the last hits.
void BM_TreeFilter1M(benchmark::State &state)
{
    const double before = residentMB();
    Window w;
    {
        const Lists l = big::makeLists();
        w.build(l);
    }
    const EquipmentTreeModel *m = w.tree->model();
    const std::vector<EquipmentTreeModel::NodeId> last = m->boostersMatching(u"r04", Qt::CaseInsensitive);
    size_t hits = 0;
    for (auto _ : state) {
        const auto now = m->boostersMatching(u"r042", Qt::CaseInsensitive, &last);
        hits = now.size();
        benchmark::DoNotOptimize(now.data());
    }
    if (hits != size_t(big::kBoosters / 100) || last.size() != size_t(big::kBoosters / 10))
        state.SkipWithError("wrong number of hits");
    state.counters["rss_MB"] = residentMB() - before;
    state.SetLabel(QStringLiteral("%1 of %2 boosters").arg(hits).arg(big::kBoosters).toStdString());
}
BENCHMARK(BM_TreeFilter1M)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same key press searching the whole tree: the first key press of a filter.
void BM_TreeFilter1MWholeTree(benchmark::State &state)
{
    Window w;
    {
        const Lists l = big::makeLists();
        w.build(l);
    }
    const EquipmentTreeModel *m = w.tree->model();
    size_t hits = 0;
    for (auto _ : state) {
        const auto now = m->boostersMatching(u"r042", Qt::CaseInsensitive);
        hits = now.size();
        benchmark::DoNotOptimize(now.data());
    }
    if (hits != size_t(big::kBoosters / 100))
        state.SkipWithError("wrong number of hits");
}
BENCHMARK(BM_TreeFilter1MWholeTree)->Unit(benchmark::kMillisecond)->Iterations(5);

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
