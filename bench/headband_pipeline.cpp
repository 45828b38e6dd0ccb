// One recorded hour of a Muse S Athena session (four EEG channels at 256 Hz, accelerometer and gyroscope at
// 52 Hz, sixteen optical channels at 64 Hz, a tick every 0.5 s) through the signal pipeline. The signals are
// made once up front; the measured loop only updates reusable events and hands them to the pipeline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "HeadbandBenchEvents.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace {

using headband_bench::place;
using tessavin::MuseSignalPipeline;

// In seconds, so a rate times `hour` gives a count: 3600 × 256 = 921,600 EEG rows and 3600 × 64 =
// 230,400 optical values.
constexpr double hour = 3600;

// Values only, no times: EEG row i belongs to i / 256 s and pulse value i to i / 64 s after the
// session's start.
struct Recording {
    std::vector<std::array<double, 4>> eeg;
    std::vector<double> pulse;
};

const Recording& recording()
{
    // Built on the first call and then shared, so `PipelineHour` fetches it before its loop to
    // keep this work out of the measured time.
    static const Recording data = [] {
        Recording r;
        const auto eegCount = static_cast<std::size_t>(hour * 256);
        r.eeg.resize(eegCount);
        // Must not be zero, since the shifts and xors below would then give zero forever. The
        // fixed seed makes every run's signals the same.
        std::uint64_t state = 12345;
        auto noise = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The shift leaves 53 bits, which a double holds exactly; dividing by 2^53 and taking
            // off 0.5 gives a value from -0.5 up to, but not including, 0.5.
            return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        };
        for (std::size_t i = 0; i < eegCount; ++i) {
            const double t = static_cast<double>(i) / 256;
            for (int c = 0; c < 4; ++c) {
                r.eeg[i][static_cast<std::size_t>(c)] = 20 * std::sin(2 * std::numbers::pi * 10 * t + c) +
                                                        4 * std::sin(2 * std::numbers::pi * 20 * t) +
                                                        4 * noise();
            }
        }
        const auto pulseCount = static_cast<std::size_t>(hour * 64);
        r.pulse.resize(pulseCount);
        for (std::size_t i = 0; i < pulseCount; ++i) {
            const double t = static_cast<double>(i) / 64;
            // Beats come every 0.8 s, and the smaller of `since` and `0.8 - since` is the distance
            // to the nearest one. At t = 0.75 that is 0.05 s, so the bump adds about 30 to the
            // 1000.
            const double since = std::fmod(t, 0.8);
            r.pulse[i] =
                1000 + 50 * std::exp(-std::pow(std::min(since, 0.8 - since) / 0.07, 2)) + 0.05 * noise();
        }
        return r;
    }();
    return data;
}

void PipelineHour(benchmark::State& state)
{
    const Recording& data = recording();
    for (auto _ : state) {
        MuseSignalPipeline pipeline;
        const double start = 100;
        pipeline.ingest(headband_bench::athenaInfo(), start);
        headband_bench::AthenaEvents events;
        auto& [eeg, accel, gyro, optical, hsi, isGood] = events;

        // Samples handed over so far per stream. Each due time is computed from its count, not
        // summed up, so no rounding error gathers over the hour.
        std::uint64_t e = 0, m = 0, p = 0, k = 0;
        const auto eegCount = data.eeg.size();
        int accepted = 0;
        while (e < eegCount) {
            const double tE = start + static_cast<double>(e) / 256;
            const double tM = start + static_cast<double>(m) / 52;
            const double tP = start + static_cast<double>(p) / 64;
            const double tK = start + 0.5 * static_cast<double>(k);
            // The earliest due stream goes next, and a tick wins a tie. The tick at 100.5 s thus
            // comes after EEG samples 0 to 127 and before sample 128, due at that same moment.
            if (tK <= tE && tK <= tM && tK <= tP) {
                hsi.receivedUptime = tK;
                isGood.receivedUptime = tK;
                pipeline.ingest(isGood, tK);
                pipeline.ingest(hsi, tK);
                pipeline.tick(tK);
                // Tick 60 falls at 130 s, after thirty seconds of signal. The check after the loop
                // needs this calibration to be ready.
                if (k == 60)
                    pipeline.calibrate();
                ++k;
            } else if (tE <= tM && tE <= tP) {
                const auto& v = data.eeg[e];
                auto& values = *eeg.values;
                for (std::size_t c = 0; c < 4; ++c)
                    values[c] = v[c];
                place(eeg, ++e, tE);
                accepted += pipeline.ingest(eeg, tE);
            } else if (tM <= tP) {
                // Raised once for both sensors, so accelerometer and gyroscope carry the same
                // number and time.
                ++m;
                place(accel, m, tM);
                *accel.values = {0.01, -0.02, 1.0};
                pipeline.ingest(accel, tM);
                place(gyro, m, tM);
                *gyro.values = {0.4, 0.1, -0.3};
                pipeline.ingest(gyro, tM);
            } else {
                (*optical.values)[2] = data.pulse[p];
                // The value was read with the old `p`. The loop ends before an optical sample due
                // at 3600 s, so `p` stays inside `data.pulse`.
                place(optical, ++p, tP);
                pipeline.ingest(optical, tP);
            }
        }
        benchmark::DoNotOptimize(accepted);
        // A fast figure counts only if every EEG sample was accepted and both calibration and
        // pulse came out valid at the end.
        if (accepted != static_cast<int>(eegCount) || !pipeline.analyzer().snapshot().calibration.isReady ||
            !pipeline.analyzer().snapshot().pulse.isValid) {
            state.SkipWithError("the synthetic hour did not run clean");
        }
    }
    // Signal seconds divided by wall time: two hours run in 10 s would show 720.
    state.counters["realtime_factor"] =
        benchmark::Counter(hour * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PipelineHour)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
