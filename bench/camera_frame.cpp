// The ocean camera's per-frame work over a world of a few hundred obstacle boxes: the idle drift, the frame
// step with a held key, and the pose; and the costliest single input, a full-length drag at the overview.
// Counts heap allocations per frame, which must stay at zero.

#include "AllocationCounter.hpp"
#include "velmora/world/camera/DazirCamera.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

using bench_support::allocations;

namespace {

using namespace velmora;

// Boxes on a grid of directions over the home hemisphere, like islands merged per grid cell.
DazirCameraClearance islands(int count)
{
    DazirCameraClearance clearance;
    std::uint32_t state = 0x1234567u;
    const auto draw = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const kit::Float3 dir = normalize(kit::Float3{draw() * 2 - 1, draw() * 2 - 1, draw() + 0.2f});
        const kit::Float3 centre = dir * (1.0f + 0.06f * draw());
        const kit::Float3 half{0.01f + 0.03f * draw(), 0.01f + 0.03f * draw(), 0.01f + 0.03f * draw()};
        clearance.append(DazirCameraClearance::Bounds{centre - half, centre + half});
    }
    return clearance;
}

void frame(benchmark::State& state)
{
    DazirCamera camera;
    camera.clearance = islands(int(state.range(0)));
    camera.setZoom(state.range(1) / 100.0f);
    for (int i = 0; i < 120; ++i) {
        camera.advance(1.0f / 60, false);
    }
    const DazirCameraInput::KeyCode held[] = {DazirCameraInput::keyD, DazirCameraInput::upArrow};
    camera.input = DazirCameraInput::keys(held, false);
    const long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        camera.drift(0.0005f);
        camera.advance(1.0f / 60, false);
        benchmark::DoNotOptimize(camera.pose());
        benchmark::DoNotOptimize(camera.isMoving());
        ++frames;
    }
    state.counters["allocations/frame"] = double(allocations.load() - before) / double(frames);
}
// Second argument: the zoom in hundredths; near the ground every query takes the slow path over the boxes.
BENCHMARK(frame)->Args({0, 78})->Args({512, 78})->Args({64, 100})->Args({512, 100});

void fullDrag(benchmark::State& state)
{
    const DazirCameraClearance world = islands(int(state.range(0)));
    DazirCamera camera;
    camera.clearance = world;
    camera.zoom = camera.targetZoom = state.range(1) / 100.0f;
    const long before = allocations.load();
    long drags = 0;
    float sign = 1;
    for (auto _ : state) {
        camera.dragWorld({240 * sign, 240 * sign});
        sign = -sign;
        ++drags;
    }
    state.counters["allocations/drag"] = double(allocations.load() - before) / double(drags);
}
BENCHMARK(fullDrag)->Args({512, 0})->Args({64, 100})->Args({512, 100});

} // namespace
