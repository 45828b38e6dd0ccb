// The tools panel at 344 × 440 and scale 2 over a launched model and the world catalog the program ships:
// opening it to its first painted frame, one step of the weather pace slider (the model publishing the
// pace, the panel's rebuild, layout and paint), and the developers' catalog page with its fifty rows, with
// and without a search narrowing them.
#include "ThreeYearModel.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/tools/ShellToolsPanel.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr kit::Size panelSize{344, 440};

struct ToolsPanelStage {
    bench_records::Folder folder{{}, false};
    std::shared_ptr<velmora::AppModel> model = folder.launch();
    kit::Binding<bool> pinned = kit::Binding<bool>::box(std::make_shared<bool>(false));
    std::unique_ptr<kit::RasterSurface> surface = kit::Graphics::makeSurface(panelSize, 2);
    velmora::ShellToolsPage firstPage;

    explicit ToolsPanelStage(velmora::ShellToolsPage page) : firstPage(page) {}

    std::unique_ptr<kit::ViewHost> open()
    {
        velmora::ShellToolsServices services;
        services.initialPage = [page = firstPage] { return page; };
        services.catalog = [] {
            const auto& shared = velmora::CatalogManifest::shared();
            return shared ? &*shared : nullptr;
        };
        auto host = std::make_unique<kit::ViewHost>(
            [this, services] {
                return kit::View(
                    velmora::ShellToolsPanel{model.get(), pinned, false, panelSize, [] {}, services});
            },
            kit::Graphics::textEngine());
        host->setSize(panelSize);
        host->invalidateOn(model->willChange);
        return host;
    }
    bool paint(kit::ViewHost& host)
    {
        auto& canvas = surface->begin(velmora::DazirTheme::ink());
        const bool painted = host.frame(canvas);
        surface->end();
        return painted;
    }
};

void measured(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

static void BM_ToolsPanelOpensToItsFirstFrame(benchmark::State& state)
{
    ToolsPanelStage stage(velmora::ShellToolsPage::list);
    for (auto _ : state) {
        auto host = stage.open();
        benchmark::DoNotOptimize(stage.paint(*host));
    }
}
BENCHMARK(BM_ToolsPanelOpensToItsFirstFrame)->Apply(measured);

static void BM_ToolsPanelPaceStep(benchmark::State& state)
{
    ToolsPanelStage stage(velmora::ShellToolsPage::atmosphere);
    auto host = stage.open();
    stage.paint(*host);
    double pace = 1;
    std::int64_t paints = 0;
    for (auto _ : state) {
        pace = pace >= 12 ? 1 : pace + 1;
        stage.model->worldWeatherPace = pace;
        paints += stage.paint(*host);
    }
    state.counters["paintShare"] = benchmark::Counter(double(paints) / double(state.iterations()));
}
BENCHMARK(BM_ToolsPanelPaceStep)->Apply(measured);

// The catalog page rebuilt, laid out and painted in full; with an argument of 1 after a search typed into
// its field has narrowed the list.
static void BM_ToolsPanelCatalogPage(benchmark::State& state)
{
    const auto& catalog = velmora::CatalogManifest::shared();
    if (!catalog) {
        state.SkipWithError("the world catalog is not in the resources");
        return;
    }
    ToolsPanelStage stage(velmora::ShellToolsPage::catalog);
    auto host = stage.open();
    stage.paint(*host);
    if (state.range(0) == 1) {
        const auto field = host->find(kit::ViewQuery::byIdentifier("catalogSearch"));
        if (!field || !host->type(*field, "1")) {
            state.SkipWithError("no search field on the catalog page");
            return;
        }
        stage.paint(*host);
    }
    for (auto _ : state) {
        host->invalidate();
        benchmark::DoNotOptimize(stage.paint(*host));
    }
    state.counters["rows"] = double(catalog->assets.size());
}
BENCHMARK(BM_ToolsPanelCatalogPage)->Arg(0)->Arg(1)->Apply(measured);
