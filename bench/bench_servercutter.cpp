// Cutting server frames one per call from a deep backlog must cost the same per
// frame whatever the backlog: the cutter keeps an offset instead of copying the
// rest of the buffer on every cut.

#include "protocol/servercutter.h"

#include <benchmark/benchmark.h>

namespace {

// A typical relayed device reply (command 01) with some blanks between frames.
QByteArray backlog(int frames)
{
    QByteArray stream;
    for (int i = 0; i < frames; ++i) {
        stream += "*01A1B2C3D4@192.168.1.";
        stream += QByteArray::number(i % 250);
        stream += "&5212^7E0101000000000102008002FF0104100A0104200B04300000A55A7E#Shop ";
        stream += QByteArray::number(i);
        stream += "*\r\n";
    }
    return stream;
}

void BM_CutQueuedFrames(benchmark::State &state)
{
    const int frames = int(state.range(0));
    const QByteArray stream = backlog(frames);
    for (auto _ : state) {
        state.PauseTiming();
        auto cutter = std::make_unique<ServerCutter>();
        cutter->append(stream);
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(cutter->cutOne());
        state.PauseTiming();
        cutter.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["per_frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutQueuedFrames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Frames arrive in reads of about 1.5 kB while the cutter keeps one frame per tick
// behind: the usual picture during a burst.
void BM_CutWhileReading(benchmark::State &state)
{
    const int frames = int(state.range(0));
    const QByteArray stream = backlog(frames);
    for (auto _ : state) {
        ServerCutter cutter;
        int cut = 0;
        for (qsizetype at = 0; at < stream.size(); at += 1500) {
            cutter.append(QByteArrayView(stream).sliced(at, std::min<qsizetype>(1500, stream.size() - at)));
            if (cutter.cutOne().kind == ServerCut::Frame)
                ++cut;
        }
        while (cutter.cutOne().kind == ServerCut::Frame)
            ++cut;
        if (cut != frames)
            state.SkipWithError("frames lost");
    }
    state.counters["per_frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutWhileReading)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A tick on a large frame that has not ended yet: the search for the closing
// star resumes where it stopped, so a tick does not grow with the waiting text.
void BM_TickOnOpenFrame(benchmark::State &state)
{
    ServerCutter cutter;
    cutter.append("*21");
    cutter.append(QByteArray(state.range(0), 'a'));
    cutter.cutOne();
    for (auto _ : state) {
        cutter.append("b");
        benchmark::DoNotOptimize(cutter.cutOne());
    }
}
BENCHMARK(BM_TickOnOpenFrame)->Arg(1 << 10)->Arg(1 << 22);

} // namespace

BENCHMARK_MAIN();
