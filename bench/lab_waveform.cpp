// One raw-sample waveform of the lab redrawn alone: a 256-sample EEG stretch and a 640-sample optical
// stretch, each into a kept surface at scale 2 as the lab's plots are sized, with the heap allocations of a
// redraw. The curve's points go into a buffer kept for the thread, so a redraw's allocations stay the
// canvas's own and do not grow with the number of redraws.
#include "AllocationCounter.hpp"

#include "kit/ui/Graphics.hpp"
#include "velmora/lab/PhysicalWaveform.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A 10 Hz tone with a slow drift, in microvolts, as the EEG plots see it.
std::vector<double> tone(int count, double rate)
{
    std::vector<double> samples;
    for (int k = 0; k < count; ++k) {
        samples.push_back(50 * std::sin(2 * std::numbers::pi * 10 * k / rate) + 3 * std::sin(0.37 * k));
    }
    return samples;
}

// An optical pulse at 60 beats a minute: one sharp peak a second on a slowly drifting baseline.
std::vector<double> pulse(int count, double rate)
{
    std::vector<double> samples;
    for (int k = 0; k < count; ++k) {
        const double t = k / rate;
        const double since = std::fmod(t, 1.0);
        const double distance = std::min(since, 1.0 - since);
        samples.push_back(1000 + 50 * std::exp(-std::pow(distance / 0.07, 2)) + 5 * std::sin(0.6 * t));
    }
    return samples;
}

void redraw(benchmark::State& state, std::vector<double> samples, std::optional<double> half, kit::Size size)
{
    const velmora::PhysicalWaveform wave(std::move(samples), half);
    auto surface = kit::Graphics::makeSurface(size, 2);
    bench_support::measureFrames(state, 3, [&] {
        kit::Canvas& canvas = surface->begin(kit::Color::clear());
        wave.draw(canvas, {0, 0, size.width, size.height});
        surface->end();
    });
}

void BM_EEGWaveform(benchmark::State& state)
{
    redraw(state, tone(256, 256), 100, {420, 43});
}
BENCHMARK(BM_EEGWaveform)->Unit(benchmark::kMicrosecond);

void BM_OpticalWaveform(benchmark::State& state)
{
    redraw(state, pulse(640, 64), std::nullopt, {880, 64});
}
BENCHMARK(BM_OpticalWaveform)->Unit(benchmark::kMicrosecond);

// The worst case: a signal that turns at every sample (a fast tone or noise) across the whole plot.
void BM_ZigzagWaveform(benchmark::State& state)
{
    redraw(state, tone(640, 64), std::nullopt, {880, 64});
}
BENCHMARK(BM_ZigzagWaveform)->Unit(benchmark::kMicrosecond);

} // namespace
