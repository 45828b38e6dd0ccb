// The signal-chain page of the sensor lab over a connected Muse S Athena with every stream flowing.
// Frame: one half-second tick of the live model (each stream's health changes) through the page's rebuild,
// layout and paint at 760 × 1500. Tick: the live model's half-second tick on the main thread while an
// hour-long raw journal replays on the low-priority worker, against the same tick with no replay running.
// Reported: time per iteration (median of five runs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "HeadbandBenchModel.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/lab/MuseReplayModel.hpp"
#include "velmora/lab/MuseReplayWorkers.hpp"
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"
#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseJournalWriter.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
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

// A fresh folder for the run's journal, removed at the end of the run.
struct JournalFolder {
    std::filesystem::path path;
    JournalFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorelle-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~JournalFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// An hour of the stream through a pipeline into a raw journal, written as the live recording writes it: the
// events of each half second, then the tick line with the live audit. The writer is waited for now and then,
// as the real half-second pace would let it keep up.
std::filesystem::path hourJournal(const std::filesystem::path& folder)
{
    const auto url = folder / "Muse-hour.jsonl";
    double now = 1000;
    tessavin::MuseJournalWriter writer(url, now, "live", tessavin::MuseJournalWriter::defaultMaximumBytes,
                                       kit::Date{800'000'000});
    tessavin::MuseSignalPipeline pipeline;
    const auto info = headband_bench::athenaInfo();
    pipeline.ingest(info, now);
    writer.append({tessavin::MuseJournalEntry("event", now, info)});
    AthenaStream stream;
    std::vector<RuriRirideEvent> events;
    for (int tick = 0; tick < 7200; ++tick) {
        now += 0.5;
        events.clear();
        stream.fill(events, now);
        std::vector<tessavin::MuseJournalEntry> batch;
        // Journal times never go back: every event of the half second is handed over at the tick's time.
        for (const auto& event : events) {
            pipeline.ingest(event, now);
            batch.emplace_back("event", now, event);
        }
        pipeline.tick(now);
        tessavin::MuseJournalEntry line("tick", now);
        line.audit = tessavin::MuseFeatureAudit::of(pipeline, now);
        batch.push_back(std::move(line));
        writer.append(std::move(batch));
        if (tick % 4 == 0) {
            writer.byteCount();
        }
    }
    writer.finish(now);
    return url;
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
    static const JournalFolder folder;
    static const std::filesystem::path journal = hourJournal(folder.path);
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
    int reports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queue.drain();
        if (replaying && !replay->busy()) {
            reports += replay->report().has_value();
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
    state.counters["reports"] = reports;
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
