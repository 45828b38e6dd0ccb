// The bridge's output as the transport's reader thread sees it: one second of a Muse S Athena stream (four
// EEG channels at 256 Hz, accelerometer and gyroscope at 52 Hz, sixteen optical channels at 64 Hz, quality
// twice a second) as encoded lines in 64 KiB chunks, split and decoded into the event queue and drained the
// way a tick drains it. Reported: events decoded per second, and how many times faster than the headband
// sends them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "HeadbandBenchEvents.hpp"
#include "tessavin/headband/MuseEventQueue.hpp"

namespace {

using headband_bench::place;

struct OneSecond {
    std::string text;
    int events = 0;
};

OneSecond oneSecondOfStream()
{
    headband_bench::AthenaEvents athena;
    OneSecond second;
    auto add = [&](tessavin::RuriRirideEvent& event, int rate) {
        for (int index = 0; index < rate; ++index) {
            place(event, static_cast<std::uint64_t>(index), index / double(rate));
            second.text += event.encode() + "\n";
            ++second.events;
        }
    };
    add(athena.eeg, 256);
    add(athena.accel, 52);
    add(athena.gyro, 52);
    add(athena.optical, 64);
    add(athena.hsi, 2);
    return second;
}

void DecodeOneSecondOfStream(benchmark::State& state)
{
    auto second = oneSecondOfStream();
    tessavin::MuseEventQueue queue;
    constexpr std::size_t chunk = 1 << 16;
    for (auto _ : state) {
        std::string_view rest = second.text;
        while (!rest.empty()) {
            auto piece = rest.substr(0, chunk);
            queue.receive(piece);
            rest.remove_prefix(piece.size());
        }
        auto drained = queue.drain();
        benchmark::DoNotOptimize(drained.events.data());
    }
    state.counters["events/s"] =
        benchmark::Counter(double(second.events) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x realtime"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeOneSecondOfStream)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
