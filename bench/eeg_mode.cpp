// EEG mode's recurring costs. The centre's once-a-second update on a model with nothing changed (the
// mode off, no headband), which must publish nothing; and one frame of the glyph's animation in a
// 1360 × 860 window at scale 2: the clock moves a frame on, the window finds what changed and repaints
// only that. `damagedShare` is the mean repainted share of the window per frame, `paints` the mean views
// painted.
#include "ThreeYearModel.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/eegmode/EEGModeButton.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

void idleCentreUpdate(benchmark::State& state)
{
    bench_records::Folder folder({}, false);
    auto model = folder.launch();
    EEGModeCenter::Environment environment;
    environment.store = folder.defaults;
    environment.uptimeClock = folder.clock;
    auto center = std::make_shared<EEGModeCenter>(std::move(environment));
    center->update(*model);
    int published = 0;
    const kit::Subscription counting = center->willChange.subscribe([&published] { ++published; });
    for (auto _ : state) {
        center->update(*model);
    }
    state.counters["published"] = double(published);
}
BENCHMARK(idleCentreUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void animatedGlyphFrame(benchmark::State& state)
{
    auto center = std::make_shared<EEGModeCenter>(EEGModeCenter::Environment{});
    // Scanning for a headband: the glyph's ring turns on every frame.
    center->status = tessavin::EEGModeStatus(
        tessavin::EEGModeState::plain(tessavin::EEGModeState::Kind::scanning), true, false,
        tessavin::EEGModeSource::live, tessavin::EEGModeStatus::unknownContact());
    tessavin::WorldSourceStatus sources;
    bool open = false;
    EEGModeButton button;
    button.center = center;
    button.sourceStatus = &sources;
    button.open = {[&open] { return open; }, [&open](bool value) { open = value; }};
    double now = 100;
    kit::ViewHost host(
        [&button] {
            return kit::ZStack(
                {kit::Shape::rectangle().fill(DazirTheme::ink()),
                 button.body().padding(16).frame(1360, 860, kit::Alignment::bottomTrailing())});
        },
        kit::Graphics::textEngine(), [&now] { return now; });
    host.setSize({1360, 860});
    auto surface = kit::Graphics::makeSurface({1360, 860}, 2);
    auto repaint = [&host, &surface] {
        double area = 0;
        for (const kit::Rect& r : host.damage()) {
            host.drawRegion(surface->beginRegion(r, DazirTheme::ink()), r);
            surface->end();
            area += r.width * r.height;
        }
        return area;
    };
    for (int i = 0; i < 4; ++i) { // the glyph's fade-in and first layout settle
        now += 1;
        host.update();
        repaint();
    }
    const auto before = host.statistics();
    double area = 0;
    for (auto _ : state) {
        now += 1.0 / 30;
        host.update();
        area += repaint();
    }
    const auto after = host.statistics();
    state.counters["damagedShare"] = area / double(state.iterations()) / (1360.0 * 860.0);
    state.counters["paints"] = double(after.paints - before.paints) / double(state.iterations());
}
BENCHMARK(animatedGlyphFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
