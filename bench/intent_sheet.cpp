// The intent sheet with its start strip over a record of three years: building and laying out the whole
// sheet (the strip ranks its suggestions and the form proposes its step on every build) at its designed
// width, as a change of the title does with every key.
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/sheets/IntentSheet.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_records::Folder;

void BM_IntentSheetBuildAndLayoutWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    static Folder folder;
    auto model = folder.launch();
    model->openIntention(std::nullopt, std::nullopt, std::nullopt);
    kit::ViewHost host(
        [&] {
            return kit::View(
                velmora::IntentSheet{model, [] {}, folder.clock, [] { return std::optional<double>(860); }});
        },
        kit::Graphics::textEngine());
    host.setSize({554, 860});
    host.update();
    for (auto _ : state) {
        host.invalidate(); // a rebuild from the root, as every typed key brings
        host.update();
    }
    state.counters["archivedDays"] = double(model->snapshot.get().archivedDays.size());
    state.counters["builds"] = double(host.statistics().builds);
}

BENCHMARK(BM_IntentSheetBuildAndLayoutWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
