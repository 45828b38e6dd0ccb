// The signal-chain page of the sensor lab over a connected Muse S Athena with every stream flowing.
// Frame: one half-second tick of the live model (each stream's health changes) through the page's rebuild,
// layout and paint at 760 × 1500. Tick: the live model's half-second tick on the main thread while an
// hour-long raw journal replays on the low-priority worker, against the same tick with no replay running.
// Reported: time per iteration (median of five runs).
#include <benchmark/benchmark.h>

#include <utility>

#include "HeadbandBenchModel.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/lab/MuseReplayModel.hpp"
#include "velmora/lab/MuseReplayWorkers.hpp"
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace {

using headband_bench::AthenaStream;
using headband_bench::Bench;
using tessavin::RuriRirideEvent;

constexpr kit::Size page{760, 1500};

// A connected headband that has streamed for a while, so every stream has its health row.
struct Streaming {
    Bench bench;
    AthenaStream stream;
    std::vector<RuriRirideEvent> events;

    Streaming()
    {
        bench.connectAthena();
        for (int warm = 0; warm < 20; ++warm) {
            tick();
        }
    }
    void fill()
    {
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
    }
    void tick()
    {
        fill();
        bench.tick(std::move(events));
    }
};

// Up to an hour of the stream recorded by the live model's own raw recording (which ends a segment by itself
// at its size limit or when its writer falls behind); returns the file and the minutes it holds.
std::pair<std::filesystem::path, double> hourJournal(Streaming& streaming)
{
    auto& model = *streaming.bench.model;
    model.startRawRecording();
    const auto file = *model.recordingURL();
    int ticks = 0;
    for (; ticks < 7200 && model.recordingURL(); ++ticks) {
        streaming.tick();
    }
    model.stopRawRecording();
    return {file, ticks / 120.0};
}

void SignalChainFrame(benchmark::State& state)
{
    Streaming streaming;
    std::shared_ptr<velmora::HeadbandLiveModel> muse(streaming.bench.model.get(),
                                                     [](velmora::HeadbandLiveModel*) {});
    kit::MainQueue queue;
    velmora::MuseSignalDiagnosticsView view{
        muse, {std::make_shared<kit::NoFilePanels>(), &queue, {}, {}, {}}, streaming.bench.clock};
    kit::ViewHost host([view] { return kit::View(view); }, kit::Graphics::textEngine());
    host.setSize(page);
    auto surface = kit::Graphics::makeSurface(page, 1);
    const auto paint = [&] {
        auto& canvas = surface->begin(velmora::DazirTheme::ink());
        const bool painted = host.frame(canvas);
        surface->end();
        return painted;
    };
    paint();
    std::int64_t paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        streaming.fill();
        state.ResumeTiming();
        streaming.bench.tick(std::move(streaming.events));
        paints += paint();
    }
    state.counters["healthRows"] = static_cast<double>(streaming.bench.model->pipeline().health().size());
    state.counters["paintShare"] = benchmark::Counter(double(paints) / double(state.iterations()));
}

void LiveTick(benchmark::State& state, bool replaying)
{
    // Recorded once for the whole run: an hour of data takes a while to make.
    static Streaming recorder;
    static const auto [journal, minutes] = hourJournal(recorder);
    Streaming streaming;
    kit::MainQueue queue;
    velmora::MuseReplayWorkers workers;
    auto panels = std::make_shared<kit::ScriptedFilePanels>();
    auto replay = std::make_shared<velmora::MuseReplayModel>(velmora::MuseReplayModel::Services{
        panels,
        &queue,
        [&workers](velmora::MuseReplayModel::Job job) { workers.run(std::move(job)); },
        {},
        {}});
    int replays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queue.drain();
        if (replaying && !replay->busy()) {
            panels->answerOpen({journal});
            replay->choose();
            ++replays;
        }
        streaming.fill();
        state.ResumeTiming();
        streaming.bench.tick(std::move(streaming.events));
    }
    workers.cancelAndJoin();
    queue.drain();
    state.counters["replaysStarted"] = replays;
    state.counters["journalMinutes"] = minutes;
}

} // namespace

BENCHMARK(SignalChainFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(LiveTick, whileAnHourReplays, true)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(LiveTick, withoutReplay, false)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
