// The settings sheet at 620 × 740: what one step of the ambient-volume slider costs, from the model
// publishing the new volume (and storing it) through the sheet's rebuild, layout and paint.
#include "ThreeYearModel.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/settings/SettingsSheet.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr kit::Size sheet{620, 740}; // the sheet's frame in the default main window of 1360 × 860

struct SettingsSheetStage {
    bench_records::Folder folder{{}, false};
    std::shared_ptr<velmora::AppModel> model = folder.launch();
    kit::ViewHost host{[this] {
                           return kit::View(velmora::SettingsSheet{model, [] {}, {}});
                       },
                       kit::Graphics::textEngine()};
    std::unique_ptr<kit::RasterSurface> surface = kit::Graphics::makeSurface(sheet, 1);

    SettingsSheetStage()
    {
        host.setSize(sheet);
        host.invalidateOn(model->willChange);
        paint();
    }
    bool paint()
    {
        auto& canvas = surface->begin(velmora::DazirTheme::ink());
        const bool painted = host.frame(canvas);
        surface->end();
        return painted;
    }
};

} // namespace

static void BM_SettingsSheetVolumeStep(benchmark::State& state)
{
    SettingsSheetStage stage;
    double volume = 0.25;
    std::int64_t paints = 0;
    for (auto _ : state) {
        volume = volume >= 0.49 ? 0.01 : volume + 0.01;
        stage.model->soundVolume = volume;
        paints += stage.paint();
    }
    state.counters["paintShare"] = benchmark::Counter(double(paints) / double(state.iterations()));
}
BENCHMARK(BM_SettingsSheetVolumeStep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
