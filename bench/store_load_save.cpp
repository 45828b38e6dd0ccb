// Loading and saving a record of three years of daily use: about 1,100 past days, each with five closed
// rounds, a task list of six, a life event, an evening review and its world events. Measured: the load
// with every day file read back in, a save that changes only the current day (no day file may be
// written), and a save after one past round changed (one new day file).
#include "kit/foundation/Calendar.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "ThreeYearRecord.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;

using bench_records::firstDay;
using bench_records::pastDays;
using bench_records::threeYears;

/// One record folder for the whole program, written once.
struct Record {
    fs::path folder;
    fs::path url;
    kit::Calendar calendar{kit::TimeZone::utc()};
    kit::Date now = firstDay.addingTimeInterval(86400.0 * pastDays + 3600);

    Record()
    {
        char pattern[] = "/tmp/sorelle-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        folder = pattern;
        url = folder / "session.json";
        SessionStore store(
            url, [this] { return now; }, nullptr, calendar);
        store.save(threeYears(calendar));
    }
    ~Record() { fs::remove_all(folder); }

    std::unique_ptr<SessionStore> store() const
    {
        return std::make_unique<SessionStore>(
            url, [this] { return now; }, nullptr, calendar);
    }
    std::size_t historyFiles() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder / "life-history"), {}));
    }
};

Record& record()
{
    static Record shared;
    return shared;
}

void BM_LoadWithHistory(benchmark::State& state)
{
    kit::LogCapture quiet;
    Record& r = record();
    std::size_t rounds = 0;
    for (auto _ : state) {
        auto store = r.store();
        const auto loaded = store->load();
        rounds = loaded->workSessions.size();
        benchmark::DoNotOptimize(rounds);
    }
    state.counters["rounds"] = static_cast<double>(rounds);
}

void BM_SaveWithNoPastDayChanged(benchmark::State& state)
{
    kit::LogCapture quiet;
    Record& r = record();
    auto store = r.store();
    SessionSnapshot document = *store->load();
    const std::size_t before = r.historyFiles();
    long n = 0;
    for (auto _ : state) {
        document.intention = "今天的第 " + std::to_string(++n) + " 次保存";
        document.lastUpdated = r.now;
        store->save(document);
    }
    state.counters["historyFilesWritten"] = static_cast<double>(r.historyFiles() - before);
}

void BM_SaveAfterOnePastChange(benchmark::State& state)
{
    kit::LogCapture quiet;
    Record& r = record();
    auto store = r.store();
    SessionSnapshot document = *store->load();
    const std::size_t before = r.historyFiles();
    static long n = 0; // across repetitions too: every change is a new one
    for (auto _ : state) {
        ++n;
        document.workSessions[static_cast<std::size_t>(n % 3000)].intention = "改过 " + std::to_string(n);
        document.intention = "今天的第 " + std::to_string(n) + " 次保存";
        store->save(document);
    }
    state.counters["historyFilesWritten"] = benchmark::Counter(static_cast<double>(r.historyFiles() - before),
                                                               benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LoadWithHistory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWithNoPastDayChanged)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveAfterOnePastChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
