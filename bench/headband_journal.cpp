// One hour of a Muse S Athena session (four EEG channels at 256 Hz, accelerometer and gyroscope at 52 Hz,
// sixteen optical channels at 64 Hz, SDK quality and a tick with its audit every 0.5 s) recorded into a raw
// journal the way the live model records it, then read back and replayed through a fresh pipeline.
// Reported: lines written per second, the journal's bytes (and how many minutes of such a session fit in the
// live 512 MiB limit), the longest single `append`, and how many times faster than real time the hour reads
// and replays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "HeadbandBenchEvents.hpp"
#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseJournalWriter.hpp"
#include "tessavin/headband/MuseReplayAnalysis.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace {

using headband_bench::place;
using tessavin::MuseJournalEntry;
using tessavin::RuriRirideEvent;
using Clock = std::chrono::steady_clock;

constexpr double hour = 3600;
constexpr double start = 100;

struct WriteFigures {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    double seconds = 0;
    double longestAppendMicroseconds = 0;
    bool clean = false;
    std::string error;
};

// Records the hour; every batch holds the events since the last tick and the tick line with its audit.
WriteFigures writeHour(const std::filesystem::path& url)
{
    WriteFigures figures;
    const auto began = Clock::now();
    tessavin::MuseSignalPipeline pipeline;
    // A limit above the live default, so the whole hour is measured; the figures say whether it would fit.
    tessavin::MuseJournalWriter writer(
        url, start, "live", 4 * tessavin::MuseJournalWriter::defaultMaximumBytes, kit::Date{790'000'000});
    std::vector<MuseJournalEntry> batch;
    std::uint64_t flushes = 0;
    auto record = [&](const RuriRirideEvent& event, double t) {
        pipeline.ingest(event, t);
        batch.emplace_back("event", t, event);
    };
    auto flush = [&] {
        figures.lines += batch.size();
        const auto before = Clock::now();
        writer.append(std::move(batch));
        const std::chrono::duration<double, std::micro> took = Clock::now() - before;
        figures.longestAppendMicroseconds = std::max(figures.longestAppendMicroseconds, took.count());
        batch.clear();
        // Made far faster than real time, the hour would overload the queue the live half-second tick keeps
        // short: wait for it now and then, outside the measured append.
        if (++flushes % 4 == 0)
            writer.byteCount();
    };
    record(headband_bench::athenaInfo(), start);
    flush();
    headband_bench::AthenaEvents events;
    auto& [eeg, accel, gyro, optical, hsi, isGood] = events;

    std::uint64_t e = 0, m = 0, p = 0, k = 0, noise = 12345;
    const auto eegCount = static_cast<std::uint64_t>(hour * 256);
    while (e < eegCount) {
        const double tE = start + static_cast<double>(e) / 256;
        const double tM = start + static_cast<double>(m) / 52;
        const double tP = start + static_cast<double>(p) / 64;
        const double tK = start + 0.5 * static_cast<double>(k);
        if (tK <= tE && tK <= tM && tK <= tP) {
            hsi.receivedUptime = isGood.receivedUptime = tK;
            record(isGood, tK);
            record(hsi, tK);
            pipeline.tick(tK);
            MuseJournalEntry tick("tick", tK);
            tick.audit = tessavin::MuseFeatureAudit::of(pipeline, tK);
            batch.push_back(std::move(tick));
            flush();
            ++k;
        } else if (tE <= tM && tE <= tP) {
            auto& values = *eeg.values;
            for (std::size_t c = 0; c < 4; ++c) {
                noise ^= noise << 13;
                noise ^= noise >> 7;
                noise ^= noise << 17;
                values[c] = 20 * std::sin(2 * std::numbers::pi * 10 * tE + static_cast<double>(c)) +
                            4 * (static_cast<double>(noise >> 11) / 9007199254740992.0 - 0.5);
            }
            place(eeg, ++e, tE);
            record(eeg, tE);
        } else if (tM <= tP) {
            ++m;
            place(accel, m, tM);
            *accel.values = {0.01, -0.02, 1.0};
            record(accel, tM);
            place(gyro, m, tM);
            *gyro.values = {0.4, 0.1, -0.3};
            record(gyro, tM);
        } else {
            const double since = std::fmod(tP, 0.8);
            (*optical.values)[2] = 1000 + 50 * std::exp(-std::pow(std::min(since, 0.8 - since) / 0.07, 2));
            place(optical, ++p, tP);
            record(optical, tP);
        }
    }
    flush();
    writer.finish(start + hour);
    figures.bytes = writer.byteCount();
    figures.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    figures.clean = !writer.error();
    figures.error = writer.error().value_or("");
    return figures;
}

void JournalHour(benchmark::State& state)
{
    const auto url = std::filesystem::temp_directory_path() /
                     ("sorelle-journal-bench-" + std::to_string(::getpid()) + ".jsonl");
    WriteFigures written;
    double replaySeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove(url);
        written = writeHour(url);
        const auto began = Clock::now();
        const auto report = tessavin::MuseReplayAnalysis::run(url, [] { return false; });
        replaySeconds = std::chrono::duration<double>(Clock::now() - began).count();
        if (!written.clean || !report.complete || report.differentWindows != 0) {
            const std::string why = "the recorded hour did not replay clean: " + written.error +
                                    (report.complete ? "" : " incomplete") + " different windows " +
                                    std::to_string(report.differentWindows);
            state.SkipWithError(why.c_str());
        }
    }
    std::filesystem::remove(url);
    state.counters["lines"] = static_cast<double>(written.lines);
    state.counters["lines_per_second"] = static_cast<double>(written.lines) / written.seconds;
    state.counters["megabytes"] = static_cast<double>(written.bytes) / 1e6;
    state.counters["minutes_within_512MiB"] =
        60.0 * static_cast<double>(tessavin::MuseJournalWriter::defaultMaximumBytes) /
        static_cast<double>(written.bytes);
    state.counters["longest_append_us"] = written.longestAppendMicroseconds;
    state.counters["replay_realtime_factor"] = hour / replaySeconds;
}

} // namespace

BENCHMARK(JournalHour)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
