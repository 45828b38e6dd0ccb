// The tray planet's costs: one globe texture and all 288 of a turn; the status
// image rasterised at scales 2 and 3 (cached textures, as the tray redraws it);
// one frame of the light (the reminder clock, the motion clock, publishing).
#include "ThreeYearModel.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"
#include "velmora/menubar/MenuBarLightDrawing.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

using namespace velmora;

void textureOne(benchmark::State& state)
{
    double angle = 0.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MenuBarPlanetDrawing::makeTexture(angle));
        // A new angle on each pass, so no texture is asked for twice in a row; about 628 passes
        // make a full turn.
        angle += 0.01;
    }
}
BENCHMARK(textureOne)->Unit(benchmark::kMicrosecond);

void textureAll288(benchmark::State& state)
{
    // One iteration is a whole turn. With 288 steps, k = 72 gives a quarter turn, π/2.
    for (auto _ : state)
        for (int k = 0; k < MenuBarPlanetDrawing::rotationSteps; ++k)
            benchmark::DoNotOptimize(MenuBarPlanetDrawing::makeTexture(2 * std::numbers::pi * k /
                                                                       MenuBarPlanetDrawing::rotationSteps));
}
BENCHMARK(textureAll288)->Unit(benchmark::kMillisecond);

void rasterizedImage(benchmark::State& state)
{
    const double scale = double(state.range(0));
    MenuBarLightDrawing::Label label{.title = "工作 12:34",
                                     .active = true,
                                     .intensity = 0.6,
                                     .rotation = 0.2,
                                     .orbit = 0.8,
                                     .darkAppearance = true};
    // Fills the texture cache before timing. Here the angle is a fraction of a turn, not radians,
    // and the added half aims at the middle of each step, away from the borders where rounding
    // could pick a neighbour.
    for (int k = 0; k < MenuBarPlanetDrawing::rotationSteps; ++k)
        MenuBarPlanetDrawing::texture((k + 0.5) / MenuBarPlanetDrawing::rotationSteps);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MenuBarLightDrawing::rasterizedImage(label, scale));
        // One texture step per pass, so successive images use different textures; 288 passes go
        // once round.
        label.rotation += 1.0 / 288;
        label.orbit += 1.0 / 2048;
    }
}
BENCHMARK(rasterizedImage)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void lightFrame(benchmark::State& state)
{
    bench_records::Folder folder({}, false);
    auto model = folder.launch();
    // now and nextTimer are captured by reference, so they must be declared before the light and
    // outlive it.
    double now = 100;
    long nextTimer = 1;
    MenuBarLightController::Environment env;
    env.uptime = [&now] { return now; };
    // Hands out a fresh id but never runs the callback, so frames come only from the loop below.
    env.schedule = [&nextTimer](double, bool, std::function<void()>) { return nextTimer++; };
    env.cancel = [](long) {};
    MenuBarLightController light(env);
    light.bind(*model);
    for (auto _ : state) {
        // Time moves a fifteenth of a second per pass, so fifteen passes make one second of the
        // light.
        now += 1.0 / 15;
        light.environmentChanged();
        benchmark::DoNotOptimize(light.rotation.get());
    }
}
BENCHMARK(lightFrame)->Unit(benchmark::kMicrosecond);

} // namespace
