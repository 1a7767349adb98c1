// Model panels: building every panel form (goal: all of them well under 500 ms, they
// are made at start-up) and showing a full reply in the largest panels.
//
// Needs the widgets library: link with orvane_ui. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise; reads the catalogue from ../bin/LocalData.mdb.

#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "panels/PanelHost.h"
#include "panels/PanelWalkers.h"
#include "panels/TPanelForm.h"
#include "protocol/catalogue.h"
#include "protocol/panellayout.h"
#include "protocol/resolve.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The main window's share: Panel2 with pnParam1, and the hint label.
struct Window
{
    QWidget top;
    QWidget *pnParam1 = nullptr;
    QLabel *hint = nullptr;
    Window()
    {
        auto *v = new QVBoxLayout(&top);
        pnParam1 = new QWidget(&top);
        new QVBoxLayout(pnParam1);
        v->addWidget(pnParam1);
        hint = new QLabel(&top);
        v->addWidget(hint);
        top.resize(1400, 900);
    }
};

// A whole query reply for a panel: one object per code its controls carry, resolved
// with the catalogue as a reply from the device would be.
TCommPackList fullReply(const QList<panellayout::PlacedControl> &controls, const QString &type)
{
    const Catalogue &cat = netD().catalogue;
    QString objects;
    QSet<QString> seen;
    for (const panellayout::PlacedControl &p : controls) {
        const QString code = p.control.codeText();
        const TParameterRecord *rec = cat.findParam(code);
        if (!rec || seen.contains(code))
            continue;
        seen.insert(code);
        const int L = rec->Len.toInt(nullptr, 16);
        objects += rec->Len + code.mid(2, 2) + code.left(2) + QString(2 * (L - 3), QLatin1Char('0'));
    }
    return ResolveCommPack(objects, type, cat);
}

void BM_BuildAllPanels(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        state.ResumeTiming();
        PanelHost host(w->pnParam1, &w->top, w->hint);
        host.LoadTypeForm();
        benchmark::DoNotOptimize(host.count());
        state.PauseTiming();
        // Teardown is not part of the start-up cost.
        w.reset();
        state.ResumeTiming();
    }
    state.SetLabel("18 forms, 20 list entries");
}

void showReply(benchmark::State &state, int type, const QList<panellayout::PlacedControl> &controls)
{
    Window w;
    w.top.show();
    PanelHost host(w.pnParam1, &w.top, w.hint);
    host.LoadTypeForm();
    const QString typeText = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
    const TCommPackList reply = fullReply(controls, typeText);
    TPanelForm *panel = host.SelectPanelForType(type, QString(), true);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        host.WindowValueShow(panel->pnParam1, reply, QString());
        state.PauseTiming();
        host.UsualTextClear(panel->pnParam1, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * reply.size());
    state.SetLabel(QStringLiteral("%1 items").arg(reply.size()).toStdString());
}

void BM_WindowValueShow_Cedar(benchmark::State &state)
{
    showReply(state, 17, panellayout::gridPanel(QStringLiteral("frmCedar"))->controls());
}

void BM_WindowValueShow_Cypress(benchmark::State &state)
{
    showReply(state, 19, panellayout::cypress::controls());
}

BENCHMARK(BM_BuildAllPanels)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowValueShow_Cedar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowValueShow_Cypress)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
