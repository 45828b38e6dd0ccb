// The collection sheet and its host over three years of collection: a rebuild and layout of the whole sheet
// at its regular size (only the cards near the sight are built), the same with painting at scale 2, and a
// host tick when nothing has changed (the collection is fed the same record and publishes nothing, so the
// window neither builds nor paints).
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionHost.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_records::Folder;

// Shares one records folder between three benchmarks, each of which launches its own model from it
// and makes its own controller. The two sheet benchmarks put a synthetic collection straight into
// the controller and then force the view host to rebuild on every pass. The tick benchmark leaves
// the controller to be fed by the host, settles it with one tick, and counts what is published
// after that.
Folder& folder()
{
    static Folder shared;
    return shared;
}

// The caller owns the controller. The sheet and the host are given only a raw pointer, so it has
// to outlive both.
std::unique_ptr<velmora::CollectionController> controllerIn(const Folder& f)
{
    return std::make_unique<velmora::CollectionController>(velmora::CollectionController::Services{
        f.path / "data", kit::LocalFileSystem::shared(), kit::Resources({f.path / "res"}), f.calendar,
        [] { return std::string("zh-Hans"); }, [] { return false; }});
}

// What three years leave: most species settled, the visitors, a keepsake for most rounds, the floats and
// every milestone.
tessavin::CollectionModel threeYearCollection()
{
    using tessavin::CollectionEntry;
    tessavin::CollectionModel model;
    for (int i = 1; i <= 60; ++i) {
        CollectionEntry entry;
        // Numbers 1 to 45 become lives and 46 to 60 visitors. The same test picks the kind, the
        // id's prefix and the list, so the three agree: life.45 is followed by visitor.46.
        entry.kind = i <= 45 ? CollectionEntry::Kind::life : CollectionEntry::Kind::visitor;
        entry.id = (i <= 45 ? "life." : "visitor.") + std::to_string(i);
        entry.assetNumber = i;
        entry.day = tessavin::CollectionDay("2024-05-01");
        (i <= 45 ? model.lives : model.visitors).push_back(entry);
    }
    for (std::uint64_t i = 0; i < 900; ++i) {
        tessavin::CollectionKeepsake k;
        k.id = kit::UUID::fromRandomWords(i + 1, 3);
        // The layout benchmark recognises keepsake cards by the opening of this sentence. Change
        // it here and the prefix tested there must change too.
        k.sentence = "把第 " + std::to_string(i) + " 件事做完";
        k.state.kind = tessavin::CollectionKeepsake::State::Case::pending;
        CollectionEntry entry;
        entry.kind = CollectionEntry::Kind::keepsake;
        entry.id = k.entryID();
        entry.keepsake = k;
        entry.day = tessavin::CollectionDay("2025-01-01");
        model.keepsakes.push_back(entry);
    }
    model.floats = tessavin::CollectionFloats{1100, "2023-01-01", "2025-12-31"};
    // Taken from the full list of milestones, so one added later appears here by itself.
    for (const auto milestone : tessavin::allJourneyMilestones()) {
        CollectionEntry entry;
        entry.kind = CollectionEntry::Kind::journey;
        entry.id = "journey." + std::string(tessavin::toString(milestone));
        entry.milestone = milestone;
        entry.day = tessavin::CollectionDay("2024-02-02");
        model.journey.push_back(entry);
    }
    return model;
}

// Member order matters: the host is declared last, so it is destroyed first, while the model and
// the controller its view uses are still alive. The view's closure holds this object's address, so
// a SheetHost must stay where it was made.
struct SheetHost {
    std::shared_ptr<velmora::AppModel> model = folder().launch();
    std::unique_ptr<velmora::CollectionController> controller = controllerIn(folder());
    kit::ViewHost host{[this] {
                           velmora::CollectionSheet sheet;
                           sheet.model = model;
                           sheet.collection = controller.get();
                           // Runs the job at once instead of on a later turn, as no event loop
                           // runs here. Such work therefore counts as part of the pass that asked
                           // for it.
                           sheet.nextTurn = [](std::function<void()> job) { job(); };
                           return kit::View(sheet);
                       },
                       kit::Graphics::textEngine()};
    SheetHost()
    {
        // Set before the first update, so no pass ever sees the empty collection.
        controller->collection.set(threeYearCollection());
        host.setSize({680, 700});
    }
};

void BM_CollectionSheetBuildAndLayoutWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    SheetHost sheet;
    for (auto _ : state) {
        // Marks the sheet as out of date. Without this, later updates would have nothing to
        // rebuild and the loop would time an idle host.
        sheet.host.invalidate();
        sheet.host.update();
    }
    state.counters["keepsakes"] = double(sheet.controller->collection.get().keepsakes.size());
    // The grids build only the cards near the sight: count the keepsake cards the window holds.
    double built = 0;
    // The inspection comes after the loop, so it is not timed.
    for (const kit::ViewInfo& view : sheet.host.inspect()) {
        // rfind with position 0 can match only at the very start of the text, which makes it a
        // prefix test.
        built += view.text.rfind("「把第", 0) == 0 ? 1 : 0;
    }
    state.counters["keepsakeCardsBuilt"] = built;
}

void BM_CollectionSheetFrameWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    SheetHost sheet;
    // The same 680 × 700 points as the host's size, at scale 2: 1360 × 1400 pixels. The surface is
    // made once and reused for each frame.
    auto surface = kit::Graphics::makeSurface({680, 700}, 2);
    for (auto _ : state) {
        sheet.host.invalidate();
        sheet.host.frame(surface->begin(velmora::DazirTheme::ink()));
        surface->end();
    }
}

void BM_CollectionHostTickWithNothingChanged(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    auto controller = controllerIn(f);
    velmora::CollectionHost::Services services;
    services.model = model;
    services.collection = controller.get();
    // Both closures read the folder's own clock, and nothing in the loop moves it forward, so the
    // ticks differ in nothing the benchmark sets.
    services.now = [clock = f.clock] { return clock->now(); };
    services.uptime = [clock = f.clock] { return clock->uptime(); };
    velmora::CollectionHost host(std::move(services));
    // The first tick takes in the record and may publish. It comes before the subscription, so the
    // count covers only what later ticks publish.
    host.tick();
    int published = 0;
    auto counted = controller->collection.subscribe([&published](const auto&) { ++published; });
    for (auto _ : state) {
        host.tick();
    }
    state.counters["published"] = published;
}

// The iteration count is fixed, so the library does not choose one itself: 10 passes in each of 5
// repetitions.
BENCHMARK(BM_CollectionSheetBuildAndLayoutWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollectionSheetFrameWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollectionHostTickWithNothingChanged)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
