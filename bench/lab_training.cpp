// The sensor lab's training page during a mind practice over a connected Muse S Athena with every stream
// flowing. Frame: one half-second tick of the live model (the countdown, the estimate cards and the
// coverage move on) through the whole sheet's rebuild, layout and paint at 960 × 704, scale 1.
// Reported: time per iteration (median of five runs).
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "HeadbandBenchModel.hpp"
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace {

using headband_bench::AthenaStream;
using headband_bench::Bench;
using tessavin::RuriRirideEvent;

constexpr kit::Size sheet{960, 704};

void TrainingFrame(benchmark::State& state)
{
    Bench bench;
    AthenaStream stream;
    std::vector<RuriRirideEvent> events;
    const auto tick = [&] {
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        bench.tick(std::move(events));
    };
    bench.connectAthena();
    for (int warm = 0; warm < 20; ++warm) {
        tick();
    }
    std::shared_ptr<velmora::HeadbandLiveModel> muse(bench.model.get(), [](velmora::HeadbandLiveModel*) {});
    velmora::AppModel::Environment environment;
    environment.wallClock = bench.clock;
    environment.uptimeClock = bench.clock;
    environment.calendar = kit::Calendar(kit::TimeZone::utc());
    environment.defaults = std::make_shared<kit::Defaults>("bench", bench.folder / "config");
    environment.recordURL = bench.folder / "data/session.json";
    environment.randomWord = [] { return std::uint64_t{7}; };
    environment.writer.now = [clock = bench.clock] { return clock->now(); };
    environment.writer.deliver = [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    environment.subsystems.muse = muse;
    const auto model = velmora::AppModel::make(std::move(environment));

    // Without the headband switched on in the settings the sheet opens on training; a long practice keeps
    // running through every iteration.
    muse->setTrainingMinutes(600);
    muse->startTraining();
    const velmora::MuseLabSheet lab{model, muse};
    kit::ViewHost host([lab] { return kit::View(lab); }, kit::Graphics::textEngine());
    host.setSize(sheet);
    host.invalidateOn(muse->willChange);
    auto surface = kit::Graphics::makeSurface(sheet, 1);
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
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        state.ResumeTiming();
        bench.tick(std::move(events));
        paints += paint();
    }
    state.counters["running"] = muse->training().isRunning();
    state.counters["paintShare"] = benchmark::Counter(double(paints) / double(state.iterations()));
    kit::MainQueue::shared().drain();
}

} // namespace

BENCHMARK(TrainingFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
