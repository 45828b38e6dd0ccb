// A window-sized store's first fill on the main thread: fresh memory, and memory a worker brought in first
// (as a window's backing store and the ocean's picture store are). 1360 × 860 pixels of four bytes, mapped
// shared as the display server's shared images are.
#include "kit/desktop/qt/QtPagesIn.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>

namespace {

constexpr std::size_t pixels = std::size_t(1360) * 860;
constexpr std::size_t bytes = pixels * sizeof(std::uint32_t);

void BM_FirstFillOfAWindowSizedStore(benchmark::State& state)
{
    const bool broughtIn = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("no memory for the store");
        if (broughtIn)
            std::thread([memory] { (void)kit::qt::bringPagesIn(memory, bytes); }).join();
        auto* begin = static_cast<std::uint32_t*>(memory);
        state.ResumeTiming();
        std::fill(begin, begin + pixels, 0xff1e78c8u);
        benchmark::DoNotOptimize(begin[pixels / 2]);
        state.PauseTiming();
        munmap(memory, bytes);
        state.ResumeTiming();
    }
    state.SetLabel(broughtIn ? "brought in by a worker" : "fresh");
}

} // namespace

BENCHMARK(BM_FirstFillOfAWindowSizedStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
