#pragma once

// Counts the heap allocations of a benchmark program by replacing the global operator new; per-frame work
// reports them, and they must stay at zero. Include from exactly one file of a program.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<long> allocations{0};

// Draws `frame` `warmups` times unmeasured (targets, lists and caches grow there), then once per iteration,
// and reports the heap allocations of a measured frame as "allocations/frame".
template <class Frame> void measureFrames(benchmark::State& state, int warmups, Frame&& frame)
{
    for (int i = 0; i < warmups; ++i) {
        frame();
    }
    const long before = allocations.load();
    for (auto _ : state) {
        frame();
    }
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

} // namespace bench_support

// The replacement pair allocates with malloc and frees with free; the compiler cannot see that they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
