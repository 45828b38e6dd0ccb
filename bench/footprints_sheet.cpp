// The footprints sheet over a record of three years: a rebuild and layout of the whole sheet at its own
// size (the week's facts and the fourteen days are each worked out from the record, in one pass over it,
// at every build), the same with painting at scale 2, and the fourteen days alone.
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/sheets/DailyFootprintsSheet.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_records::Folder;

Folder& folder()
{
    static Folder shared;
    return shared;
}

constexpr kit::Size sheetSize{velmora::DailyFootprintsSheet::sheetWidth,
                              velmora::DailyFootprintsSheet::sheetHeight};

// The sheet alone in a host of its own size, over a model launched on the three-year record.
struct SheetHost {
    std::shared_ptr<velmora::AppModel> model = folder().launch();
    kit::ViewHost host{[this] {
                           return kit::View(velmora::DailyFootprintsSheet{model, [] {}});
                       },
                       kit::Graphics::textEngine()};
    SheetHost() { host.setSize(sheetSize); }
};

void BM_FootprintsBuildAndLayoutWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    SheetHost sheet;
    auto& host = sheet.host;
    const auto& model = sheet.model;
    for (auto _ : state) {
        host.invalidate();
        host.update();
    }
    state.counters["rounds"] = double(model->snapshot.get().workSessions.size());
    state.counters["lifeEvents"] = double(model->snapshot.get().lifeEvents.size());
}

void BM_FootprintsFrameWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    SheetHost sheet;
    auto& host = sheet.host;
    auto surface = kit::Graphics::makeSurface(sheetSize, 2);
    for (auto _ : state) {
        host.invalidate();
        host.frame(surface->begin(velmora::DazirTheme::ink()));
        surface->end();
    }
}

void BM_MomentumAfterANewRecordWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    const auto& record = model->snapshot.get();
    for (auto _ : state) {
        const auto summary = record.momentum(f.clock->now(), f.calendar);
        benchmark::DoNotOptimize(summary.activeDays);
    }
}

BENCHMARK(BM_FootprintsBuildAndLayoutWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FootprintsFrameWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MomentumAfterANewRecordWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
