// The round panels over a record of three years: one second's tick of the main window's chrome with the
// idle panel and today's task list (the model's per-second pass, then the rebuild, layout and paint of
// the header, the card, the list and the bottom bar at 1360 × 860, scale 2). Today's tasks are carried
// from the first archived days, so the carried-days walk reads the whole archive on every rebuild. And
// the start strip's ranking, which runs on every draw of the strip.
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/dashboard/BottomBar.hpp"
#include "velmora/dashboard/HeaderBar.hpp"
#include "velmora/dashboard/IdlePanel.hpp"
#include "velmora/dashboard/TaskListPanel.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_records::Folder;

// Today's list holds tasks first seen on the earliest archived days, still open.
void carryOldTasks(tessavin::SessionSnapshot& record)
{
    for (int t = 1; t < bench_records::tasksPerDay; t += 2) {
        tessavin::DailyTask task = record.archivedDays[std::size_t(t)].tasks[std::size_t(t)];
        task.isComplete = false;
        task.createdAt = std::nullopt;
        record.tasks.push_back(task);
    }
}

Folder& folder()
{
    static Folder shared(carryOldTasks);
    return shared;
}

kit::View chrome(const velmora::DashboardContext& context, const velmora::DashboardInputs& inputs)
{
    using namespace kit;
    return VStack(HAlign::leading, 18,
                  {View(velmora::HeaderBar{context, inputs}),
                   HStack(VAlign::top, 0,
                          {VStack(HAlign::leading, 17,
                                  {velmora::dazirPanel(VStack(
                                       HAlign::leading, 22, velmora::IdlePanel{context, inputs}.elements())),
                                   velmora::TaskListPanel{context, inputs}})
                               .frame(420, std::nullopt),
                           Spacer()}),
                   Spacer(), velmora::BottomBar{context, inputs, {true, false, true, true, true, false}}})
        .padding(24);
}

void BM_ChromeTickWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    const velmora::DashboardContext context{model, f.clock, f.clock, f.calendar};
    const auto inputs = velmora::DashboardInputs::boxed();
    kit::ViewHost host([&] { return chrome(context, inputs); }, kit::Graphics::textEngine());
    host.invalidateOn(model->willChange);
    host.setSize({1360, 860});
    auto surface = kit::Graphics::makeSurface({1360, 860}, 2);
    for (auto _ : state) {
        f.clock->advance(1);
        model->tick();
        kit::MainQueue::shared().drain();
        host.invalidate(); // the published clock changes every second while the window shows
        host.frame(surface->begin(velmora::DazirTheme::ink()));
        surface->end();
    }
    state.counters["tasks"] = double(model->snapshot.get().tasks.size());
    state.counters["archivedDays"] = double(model->snapshot.get().archivedDays.size());
}

void BM_StripRankingPerDraw(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto suggestions = model->startSuggestions(25, f.clock->now());
        shown = suggestions.size();
        benchmark::DoNotOptimize(suggestions.data());
    }
    state.counters["suggestions"] = double(shown);
}

BENCHMARK(BM_ChromeTickWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StripRankingPerDraw)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
