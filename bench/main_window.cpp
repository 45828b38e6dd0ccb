// The main window at its default size, 1360 × 860: one evaluation of the root, a full build, layout
// and paint, and a pointer move that changes no chrome (which must neither lay out nor paint).
#include "kit/desktop/Application.hpp"
#include "support/doubles/LogCapture.hpp"
#include "support/doubles/ManualClock.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Slots filled with stand-ins of about the size their views will have.
velmora::DashboardSlots standIns()
{
    velmora::DashboardSlots s;
    // The slot closures capture nothing and ignore their context, so every evaluation yields the
    // same views and the passes stay comparable.
    s.world = [](const velmora::DashboardSlotContext&) {
        return kit::Shape::rectangle().fill(kit::Color::rgb(0.05, 0.2, 0.3));
    };
    s.header = [](const velmora::DashboardSlotContext&) {
        return kit::HStack({kit::Text("Sorelle"), kit::Text("星期日"), kit::Spacer(), kit::Text("工具")});
    };
    s.bottomBar = [](const velmora::DashboardSlotContext&) {
        return kit::HStack({kit::Text("此刻，只做这一件"), kit::Spacer(), kit::Text("24:59")});
    };
    s.sessionPanel = [](const velmora::DashboardSlotContext&) {
        return kit::VStack({kit::Text("今天"), kit::Text("开始一轮专注")}, 22);
    };
    s.taskList = [](const velmora::DashboardSlotContext&) {
        return kit::VStack({kit::Text("写提纲"), kit::Text("回复邮件"), kit::Text("散步")}, 17);
    };
    return s;
}

// Members are destroyed in reverse order, so the scene goes before the app and the model it was
// built from. Keep scene declared last.
struct Window {
    fs::path folder;
    // Serves as both the wall clock and the uptime clock. Nothing here advances it, so every pass
    // sees the same moment.
    std::shared_ptr<kit::ManualClock> clock = std::make_shared<kit::ManualClock>(kit::Date{7.5e8}, 100);
    std::shared_ptr<velmora::AppModel> model;
    kit::Application app{std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}})};
    std::unique_ptr<velmora::MainWindowScene> scene;

    Window()
    {
        // A char array rather than a pointer to a literal, because mkdtemp writes the real name
        // into it.
        char pattern[] = "/tmp/sorelle-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        folder = pattern;
        velmora::AppModel::Environment environment;
        environment.wallClock = clock;
        environment.uptimeClock = clock;
        environment.calendar = kit::Calendar(kit::TimeZone::utc());
        // Settings and the session record both live under the temporary folder, so a run leaves
        // the user's own files alone.
        environment.defaults = std::make_shared<kit::Defaults>("bench", folder / "config");
        environment.recordURL = folder / "data/session.json";
        // A constant word in place of chance, so that each run starts from the same model.
        environment.randomWord = [] { return std::uint64_t{7}; };
        // The closure holds its own shared pointer to the clock rather than this, so it stays
        // valid wherever the environment is moved.
        environment.writer.now = [clock = clock] { return clock->now(); };
        environment.writer.calendar = kit::Calendar(kit::TimeZone::utc());
        model = velmora::AppModel::make(std::move(environment));
        velmora::MainWindowScene::Parts parts;
        parts.slots = standIns();
        scene = std::make_unique<velmora::MainWindowScene>(app, *model, std::move(parts));
        // Jobs queued during construction run now, and the first update follows them. Left
        // pending, their cost could land in the first timed pass.
        kit::MainQueue::shared().drain();
        scene->window().host().update();
    }
    ~Window() { fs::remove_all(folder); }
};

// All three benchmarks and their repetitions share this one window, built on first use and torn
// down at program exit. State therefore carries over: where one benchmark leaves the pointer is
// where the next one finds it.
Window& window()
{
    static Window shared;
    return shared;
}

void BM_RootEvaluation(benchmark::State& state)
{
    // Declared before window() is called, so it is already in place if this call is the one that
    // constructs the window.
    kit::LogCapture quiet;
    Window& w = window();
    for (auto _ : state) {
        // Only the root's body is evaluated; the host is not asked to lay out or paint.
        benchmark::DoNotOptimize(w.scene->dashboard().body());
    }
}

void BM_BuildLayoutAndPaint(benchmark::State& state)
{
    kit::LogCapture quiet;
    Window& w = window();
    kit::ViewHost& host = w.scene->window().host();
    for (auto _ : state) {
        // Without this the host would have no reason to rebuild after the first pass, and the
        // figure would lose the build.
        host.invalidate();
        auto image = kit::Graphics::render(host, 1, velmora::DazirTheme::ink());
        benchmark::DoNotOptimize(image);
    }
}

// The pointer stays active and away from the bottom edge: no chrome changes, so nothing is rebuilt,
// laid out or painted.
void BM_PointerMoveChangingNoChrome(benchmark::State& state)
{
    kit::LogCapture quiet;
    Window& w = window();
    kit::ViewHost& host = w.scene->window().host();
    // The pointer enters and the host settles before the counts are taken, so changes caused by
    // its arrival stay out of the difference.
    host.pointerMoved({600, 300});
    host.update();
    const kit::HostStatistics before = host.statistics();
    double x = 600;
    for (auto _ : state) {
        // Runs 601, 602 and so on to 901, then returns to 600. Each pass therefore moves the
        // pointer to a new place, while y stays at 300 of the window's 860.
        x = x > 900 ? 600 : x + 1;
        host.pointerMoved({x, 300});
        host.update();
    }
    const kit::HostStatistics after = host.statistics();
    // Totals for the whole run, not divided by iterations, so even a single stray layout shows up
    // as 1 instead of vanishing in an average.
    state.counters["layouts"] = static_cast<double>(after.layouts - before.layouts);
    state.counters["paints"] = static_cast<double>(after.paints - before.paints);
    state.counters["builds"] = static_cast<double>(after.builds - before.builds);
}

BENCHMARK(BM_RootEvaluation)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildLayoutAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PointerMoveChangingNoChrome)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
