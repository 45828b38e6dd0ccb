// A rest panel on a 2560 × 1440 screen: what one 0.25 s caption tick costs against a full repaint of the
// panel. A tick first asks the caption for its words at the new moment; only when they changed (at a
// turn of the breath) is the panel rebuilt and repainted.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/protection/BreathingCaption.hpp"
#include "velmora/protection/RestImmersionOverlay.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr kit::Size panel{2560, 1440};
const kit::Date epoch{700'000'000};

struct RestPanel {
    kit::Date now = epoch.addingTimeInterval(20);
    velmora::RestImmersionOverlay overlay;
    kit::ViewHost host{[this] { return overlay.body(); }, kit::Graphics::textEngine()};
    std::unique_ptr<kit::RasterSurface> surface = kit::Graphics::makeSurface(panel, 1);
    velmora::BreathingCaption caption{epoch, 4, 6, false, velmora::BreathingCaption::Presentation::immersive};
    velmora::BreathingCaption::Content shown;

    RestPanel()
    {
        overlay.timeText = "04:59";
        overlay.guidance = velmora::RestGuidance::breathing;
        overlay.recoveryChoice = "breathe";
        overlay.breathingEpoch = epoch;
        overlay.onExit = [] {};
        overlay.escapeEndsRest = true;
        overlay.nextStep = "回信给编辑";
        overlay.now = [this] { return now; };
        host.setSize(panel);
        repaint();
        shown = caption.caption(now, false);
    }
    void repaint()
    {
        host.invalidate();
        auto& canvas = surface->begin(velmora::DazirTheme::ink());
        host.frame(canvas);
        surface->end();
    }
    /// One timeline tick: returns whether it repainted.
    bool tick()
    {
        now = now.addingTimeInterval(0.25);
        auto words = caption.caption(now, false);
        if (words == shown) {
            return false;
        }
        shown = std::move(words);
        repaint();
        return true;
    }
};

} // namespace

static void BM_RestPanelCaptionTick(benchmark::State& state)
{
    RestPanel rest;
    std::int64_t repaints = 0;
    for (auto _ : state) {
        repaints += rest.tick();
    }
    state.counters["repaintShare"] = benchmark::Counter(double(repaints) / double(state.iterations()));
}
BENCHMARK(BM_RestPanelCaptionTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_RestPanelFullRepaint(benchmark::State& state)
{
    RestPanel rest;
    for (auto _ : state) {
        rest.repaint();
    }
}
BENCHMARK(BM_RestPanelFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
