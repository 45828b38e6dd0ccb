// The sensor lab sheet at 960 × 704, scale 2, over a connected Muse S Athena streaming synthetic data (a
// 10 Hz tone on all four EEG channels, a head at rest, a 60 bpm optical pulse):
// - a full frame (build, layout, paint of the whole sheet) of the overview with its details open, four
//   256-sample curves and the band bars in sight, and of the motion page with its 640-sample optical curve;
// - the frame after a half-second tick of new samples: the live model's tick, then the rebuild and the
//   repaint of what changed, as the window draws it;
// - a tick with nothing new, which must neither lay out nor paint.
// Reported: medians of five runs, heap allocations per frame (the model's tick included, the test's
// making of the samples not), and builds, layouts and paints per iteration. One waveform alone is
// measured by lab_waveform.
#include "AllocationCounter.hpp"
#include "HeadbandBenchModel.hpp"
#include "ThreeYearModel.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/MuseConnectionCard.hpp"
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using headband_bench::Bench;
using tessavin::RuriRirideEvent;

constexpr kit::Size sheetSize{960, 704};
constexpr double scale = 2;

// Half a second of every stream, arriving during the half second before `now`; the events are reused and
// only their values, sequence and times change.
class LabStream {
  public:
    void fill(std::vector<RuriRirideEvent>& out, double now)
    {
        const double from = now - 0.5;
        for (int i = 0; i < 128; ++i) {
            const double t = from + i / 256.0;
            headband_bench::place(events_.eeg, eegSequence_++, t);
            for (std::size_t channel = 0; channel < 4; ++channel) {
                (*events_.eeg.values)[channel] = eeg(t, channel);
            }
            out.push_back(events_.eeg);
        }
        for (int i = 0; i < 26; ++i) {
            const double t = from + i / 52.0;
            headband_bench::place(events_.accel, motionSequence_, t);
            headband_bench::place(events_.gyro, motionSequence_, t);
            ++motionSequence_;
            auto& accel = *events_.accel.values;
            accel[0] = 0.01 * std::sin(t);
            accel[1] = 0.01 * std::cos(t);
            accel[2] = 1;
            auto& gyro = *events_.gyro.values;
            gyro[0] = 0.5 + 0.1 * std::sin(3 * t);
            gyro[1] = -0.3;
            gyro[2] = 0.2;
            out.push_back(events_.accel);
            out.push_back(events_.gyro);
        }
        for (int i = 0; i < 32; ++i) {
            const double t = from + i / 64.0;
            headband_bench::place(events_.optical, opticalSequence_++, t);
            for (std::size_t channel = 0; channel < events_.optical.values->size(); ++channel) {
                (*events_.optical.values)[channel] = pulse(t) + 10.0 * static_cast<double>(channel);
            }
            out.push_back(events_.optical);
        }
        events_.hsi.receivedUptime = now - 0.01;
        events_.isGood.receivedUptime = now - 0.01;
        out.push_back(events_.hsi);
        out.push_back(events_.isGood);
    }

  private:
    // A ±50 µV 10 Hz tone with a little theta and beta, each channel a little apart.
    static double eeg(double t, std::size_t channel)
    {
        const double phase = 0.7 * static_cast<double>(channel);
        return 50 * std::sin(2 * std::numbers::pi * 10 * t + phase) +
               6 * std::sin(2 * std::numbers::pi * 6 * t + 2 * phase) +
               4 * std::sin(2 * std::numbers::pi * 20 * t + 3 * phase);
    }
    // One sharp peak a second on a slowly drifting baseline.
    static double pulse(double t)
    {
        const double since = t - std::floor(t);
        const double distance = std::min(since, 1.0 - since);
        return 1000 + 50 * std::exp(-std::pow(distance / 0.07, 2)) + 5 * std::sin(0.6 * t);
    }

    headband_bench::AthenaEvents events_;
    std::uint64_t eegSequence_ = 0;
    std::uint64_t motionSequence_ = 0;
    std::uint64_t opticalSequence_ = 0;
};

enum class Page { overview, motion };

// The sheet in a host of its own, over a headband that has streamed long enough for every curve, the band
// powers and the pulse, on the page the benchmark asks for, as a user opens it.
struct LabFrame {
    bench_records::Folder folder{{}, false};
    std::shared_ptr<velmora::AppModel> model = folder.launch();
    Bench bench;
    LabStream stream;
    std::vector<RuriRirideEvent> events;
    std::shared_ptr<velmora::HeadbandLiveModel> muse{bench.model.get(), [](velmora::HeadbandLiveModel*) {}};
    std::unique_ptr<kit::ViewHost> host;
    std::unique_ptr<kit::RasterSurface> surface = kit::Graphics::makeSurface(sheetSize, scale);
    std::vector<kit::Subscription> subscriptions;

    explicit LabFrame(Page page)
    {
        model->useMuse.setWithoutReaction(true);
        bench.connectAthena();
        for (int warm = 0; warm < 30; ++warm) { // past the ten seconds of the longest curve
            tick();
        }
        host = std::make_unique<kit::ViewHost>(
            [this] {
                velmora::MuseLabSheet sheet{model, muse};
                sheet.connectionCard = [this] { return kit::View(velmora::MuseConnectionCard{muse}); };
                return kit::View(sheet);
            },
            kit::Graphics::textEngine(), [this] { return bench.clock->uptime(); });
        host->setSize(sheetSize);
        subscriptions.push_back(muse->willChange.subscribe([this] { host->invalidate(); }));
        subscriptions.push_back(model->willChange.subscribe([this] { host->invalidate(); }));
        host->update();
        if (page == Page::motion) {
            click(segment(velmora::L10n::text("运动与光学")));
        } else {
            click(button(velmora::L10n::text("波形、频段与处理细节")));
            // The curves and the bars in sight.
            const auto rate = host->find(kit::ViewQuery::byIdentifier("eegRate"));
            if (!rate) {
                throw std::runtime_error("the details did not open");
            }
            host->scrollIntoView(rate->key);
            host->update();
        }
        repaint();
    }

    void fill()
    {
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
    }
    void tick()
    {
        fill();
        bench.tick(std::move(events));
    }

    kit::ViewInfo button(const std::string& title)
    {
        kit::ViewQuery query = kit::ViewQuery::byText(title);
        query.role = kit::Role::button;
        const auto found = host->find(query);
        if (!found) {
            throw std::runtime_error("no button " + title);
        }
        host->scrollIntoView(found->key);
        host->update();
        return *host->find(query);
    }
    kit::ViewInfo segment(const std::string& title)
    {
        for (const auto& view : host->findAll(kit::ViewQuery::byText(title))) {
            if (view.role == kit::Role::button) {
                return view;
            }
        }
        throw std::runtime_error("no segment " + title);
    }
    void click(const kit::ViewInfo& view)
    {
        host->pointerPressed(view.frame.center());
        host->pointerReleased(view.frame.center());
        host->update();
    }

    // The whole sheet built, laid out and painted again.
    void fullFrame()
    {
        host->invalidate();
        host->update();
        host->draw(surface->begin(velmora::DazirTheme::ink()));
        surface->end();
    }
    // What the window does on a frame: only the areas that differ from the last frame are painted.
    void repaint()
    {
        for (const kit::Rect& r : host->damage()) {
            host->drawRegion(surface->beginRegion(r, velmora::DazirTheme::ink()), r);
            surface->end();
        }
    }
};

void report(benchmark::State& state, const LabFrame& lab, const kit::HostStatistics& before, long allocations)
{
    const auto& after = lab.host->statistics();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocations/frame"] = static_cast<double>(allocations) / iterations;
    state.counters["builds"] = static_cast<double>(after.builds - before.builds) / iterations;
    state.counters["layouts"] = static_cast<double>(after.layouts - before.layouts) / iterations;
    state.counters["paints"] = static_cast<double>(after.paints - before.paints) / iterations;
}

void fullFrame(benchmark::State& state, Page page)
{
    LabFrame lab(page);
    for (int warm = 0; warm < 3; ++warm) {
        lab.fullFrame();
    }
    const auto before = lab.host->statistics();
    const long allocations = bench_support::allocations.load();
    for (auto _ : state) {
        lab.fullFrame();
    }
    report(state, lab, before, bench_support::allocations.load() - allocations);
}

void BM_OverviewWithDetailsFullFrame(benchmark::State& state)
{
    fullFrame(state, Page::overview);
}
BENCHMARK(BM_OverviewWithDetailsFullFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MotionPageFullFrame(benchmark::State& state)
{
    fullFrame(state, Page::motion);
}
BENCHMARK(BM_MotionPageFullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each iteration is half a second of the headband's life: the samples arrive (made while the timer is
// paused), the model ticks, and the window draws what changed.
void tickFrame(benchmark::State& state, Page page)
{
    LabFrame lab(page);
    for (int warm = 0; warm < 3; ++warm) {
        lab.tick();
        lab.repaint();
    }
    const auto before = lab.host->statistics();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lab.fill();
        const long start = bench_support::allocations.load();
        state.ResumeTiming();
        lab.bench.tick(std::move(lab.events));
        lab.repaint();
        allocations += bench_support::allocations.load() - start;
    }
    report(state, lab, before, allocations);
}

void BM_OverviewTickWithNewSamples(benchmark::State& state)
{
    tickFrame(state, Page::overview);
}
BENCHMARK(BM_OverviewTickWithNewSamples)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MotionTickWithNewSamples(benchmark::State& state)
{
    tickFrame(state, Page::motion);
}
BENCHMARK(BM_MotionTickWithNewSamples)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A tick that drains nothing (the bridge sent nothing since the last) and the frame after it, at the same
// moment: nothing the sheet reads changed, so there is nothing to lay out or paint.
void BM_OverviewTickWithNothingNew(benchmark::State& state)
{
    LabFrame lab(Page::overview);
    const double now = lab.bench.clock->uptime();
    lab.bench.model->tick(now);
    lab.repaint();
    const auto before = lab.host->statistics();
    const long allocations = bench_support::allocations.load();
    for (auto _ : state) {
        lab.bench.model->tick(now);
        if (lab.host->needsFrame()) {
            lab.repaint();
        }
    }
    report(state, lab, before, bench_support::allocations.load() - allocations);
}
BENCHMARK(BM_OverviewTickWithNothingNew)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
