// One filling of the status menu, as each opening does it: every row, the tile row and the full list
// for the phase, over a fresh record and a three-year one (nothing in the filling may read the history).
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/menubar/StatusMenu.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_records::Folder;

void BM_PopulateStatusMenu(benchmark::State& state)
{
    kit::LogCapture quiet;
    static Folder fresh({}, false);
    static Folder history;
    Folder& folder = state.range(0) == 0 ? fresh : history;
    auto model = folder.launch();
    if (state.range(1) == 1) {
        model->start("写作\n第二行", "一段", "打开文档", 25, std::nullopt);
    }
    velmora::StatusMenuActions actions({model, [] {}, [] {}, {}});
    velmora::StatusMenu::Context context;
    context.actions = &actions;
    context.wallClock = folder.clock;
    context.uptimeClock = folder.clock;
    context.selectTile = [](const velmora::StatusQuickTile&) {};
    kit::MenuModel menu;
    for (auto _ : state) {
        auto tiles = velmora::StatusMenu::populate(menu, model, context);
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["rows"] = static_cast<double>(menu.items().size());
    kit::MainQueue::shared().drain();
}
BENCHMARK(BM_PopulateStatusMenu)
    ->ArgNames({"history", "working"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
