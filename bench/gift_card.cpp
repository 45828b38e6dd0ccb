// The gift card at 1360 × 860 over a model launched on the three-year record: building and laying out the
// card's view tree, and painting it whole at scale 2 (the first frame a person sees).
#include "ThreeYearModel.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/giftcard/GiftCardOverlay.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

// Member order matters: records must be built before model, whose initializer launches from it,
// and it is destroyed after the members that were made from it.
struct Card {
    bench_records::Folder records;
    std::shared_ptr<AppModel> model = records.launch();
    std::shared_ptr<AppGiftCardPresenter> presenter;
    std::shared_ptr<AppKeepsakeController> keepsakes;
    GiftCardOverlay overlay;

    Card()
    {
        AppGiftCardPresenter::Services services;
        services.store = records.defaults;
        services.acceptanceActive = [] { return false; };
        presenter = std::make_shared<AppGiftCardPresenter>(std::move(services));
        presenter->isShown = true;
        AppKeepsakeController::Services keeping;
        keeping.defaults = records.defaults;
        // An empty set of variables keeps the machine's own environment out of the measurement.
        keeping.environment = kit::Environment(kit::Environment::Variables{});
        keepsakes = AppKeepsakeController::make(std::move(keeping));
        overlay.model = model;
        overlay.presenter = presenter;
        overlay.keepsakes = keepsakes;
        // This has to match the size that both benchmarks give their host.
        overlay.window = {1360, 860};
    }
    kit::View view() const { return overlay; }
};

// The card and its three-year record are made once, outside the timing. A new host in each
// iteration means no view tree or layout is carried over, so every pass is a first build.
void BuildAndLayout(benchmark::State& state)
{
    Card card;
    for (auto _ : state) {
        kit::ViewHost host([&card] { return card.view(); }, kit::Graphics::textEngine());
        host.setSize({1360, 860});
        host.update();
        benchmark::DoNotOptimize(host.statistics());
    }
}
BENCHMARK(BuildAndLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BuildLayoutAndPaintScale2(benchmark::State& state)
{
    Card card;
    // One surface serves all iterations, so its creation is not timed. At scale 2 it covers 2720 ×
    // 1720 pixels.
    auto surface = kit::Graphics::makeSurface({1360, 860}, 2);
    for (auto _ : state) {
        kit::ViewHost host([&card] { return card.view(); }, kit::Graphics::textEngine());
        host.setSize({1360, 860});
        // The tree is built and laid out before the canvas is opened; the difference from
        // BuildAndLayout is therefore roughly the cost of painting.
        host.update();
        kit::Canvas& canvas = surface->begin(DazirTheme::ink());
        host.draw(canvas);
        surface->end();
    }
}
BENCHMARK(BuildLayoutAndPaintScale2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
