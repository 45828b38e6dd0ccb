// The acceptance harness's camera: a 1360 × 860 window's picture taken and encoded as PNG at one and two
// pixels per point, and the three-window composite (main window, a panel over it, a popover reaching past
// it) encoded as JPEG. On the headless desktop the picture is the window's content rendered afresh, the
// same drawing the Qt backend's snapshot runs beneath a world frame.
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/acceptance/EEGAcceptance.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// A window of about the main window's weight: a gradient ground and rows of text.
kit::View content(int rows)
{
    std::vector<kit::View> lines;
    for (int i = 0; i < rows; ++i) {
        lines.push_back(kit::HStack(
            {kit::Text("此刻，只做这一件 · 写完方案的第一部分"), kit::Spacer(), kit::Text("24:59")}));
    }
    return kit::ZStack(
        {kit::Shape::rectangle().fill(kit::Paint::linear(
             {kit::Color::rgb(0.03, 0.06, 0.09), kit::Color::rgb(0.1, 0.3, 0.4)}, {0, 0}, {1, 1})),
         kit::VStack(std::move(lines), 12).padding(kit::EdgeInsets::all(40))});
}

struct Desk {
    kit::Application app{std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}})};
    kit::Window* main = nullptr;

    explicit Desk(bool others)
    {
        kit::WindowDescriptor d;
        d.contentSize = {1360, 860};
        main = &app.makeWindow(d, [] { return content(24); });
        main->show();
        if (others) {
            kit::WindowDescriptor panel;
            panel.kind = kit::WindowKind::panel;
            panel.level = kit::WindowLevel::floating;
            panel.contentSize = {420, 300};
            panel.origin = main->frame().origin() + kit::Point{600, 200};
            app.makeWindow(panel, [] { return content(6); }).show();
            kit::WindowDescriptor child;
            child.kind = kit::WindowKind::sheet;
            child.parentNumber = main->number();
            child.contentSize = {300, 500};
            child.origin = main->frame().origin() + kit::Point{1200, 500};
            app.makeWindow(child, [] { return content(8); }).show();
        }
        kit::MainQueue::shared().drain();
        for (kit::Window* w : app.registry().all()) {
            w->host().update();
        }
    }
};

void SnapshotAndPng(benchmark::State& state)
{
    Desk desk(false);
    const double scale = double(state.range(0));
    for (auto _ : state) {
        const auto image = desk.main->snapshot(scale);
        const std::string png = kit::Graphics::encodePNG(*image);
        benchmark::DoNotOptimize(png.size());
    }
}
BENCHMARK(SnapshotAndPng)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void ThreeWindowJpegComposite(benchmark::State& state)
{
    Desk desk(true);
    char pattern[] = "/tmp/sorelle-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    const fs::path folder = pattern;
    auto files = kit::LocalFileSystem::shared();
    for (auto _ : state) {
        if (!velmora::EEGAcceptance::captureComposite(desk.app, folder / "composite.jpg", true, *files)) {
            state.SkipWithError("the composite was not written");
            break;
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(ThreeWindowJpegComposite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
