// Loading and saving a record of three years of daily use: about 1,100 past days, each with five closed
// rounds, a task list of six, a life event, an evening review and its world events. Measured: the load
// with every day file read back in, a save that changes only the current day (no day file may be
// written), and a save after one past round changed (one new day file).
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/store/SessionStore.hpp"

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

constexpr int pastDays = 1100;
constexpr int roundsPerDay = 5;
constexpr int tasksPerDay = 6;
const kit::Date firstDay{650'000'000.0}; // a morning in 2021, UTC

kit::UUID id(std::uint64_t a, std::uint64_t b)
{
    return kit::UUID::fromRandomWords(a * 1'000'003 + b, b * 7919 + a);
}

SessionSnapshot threeYears(const kit::Calendar& calendar)
{
    const kit::Date today = firstDay.addingTimeInterval(86400.0 * pastDays);
    SessionSnapshot document(today, calendar, tessavin::SessionSettings(40, 8, 0));
    document.ecosystem = SessionStore::freshWorld(2024);
    for (int d = 0; d < pastDays; ++d) {
        const kit::Date morning = firstDay.addingTimeInterval(86400.0 * d);
        const std::string key = SessionSnapshot::key(morning, calendar);
        for (int r = 0; r < roundsPerDay; ++r) {
            tessavin::WorkSessionRecord round;
            round.id = id(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(r));
            round.dayKey = key;
            round.intention = "写第 " + std::to_string(r + 1) + " 节的草稿";
            round.minimum = "一段";
            round.firstAction = "打开文档";
            round.startedAt = morning.addingTimeInterval(3600.0 * r);
            round.endedAt = round.startedAt.addingTimeInterval(2400);
            round.restEndedAt = round.endedAt->addingTimeInterval(480);
            round.closedAt = *round.restEndedAt;
            round.workSeconds = 2400;
            round.restSeconds = 480;
            document.workSessions.push_back(round);

            tessavin::WorldEvent rest;
            rest.id = "rest:" + round.id.uuidString();
            rest.kind = tessavin::WorldEvent::Kind::restCompleted;
            rest.date = *round.restEndedAt;
            rest.sessionID = round.id;
            document.worldEvents.push_back(rest);
        }
        tessavin::DailyArchive tasks;
        tasks.dayKey = key;
        for (int t = 0; t < tasksPerDay; ++t) {
            tessavin::DailyTask task;
            task.id = id(static_cast<std::uint64_t>(d), 100 + static_cast<std::uint64_t>(t));
            task.title = "任务 " + std::to_string(t + 1);
            task.isComplete = t % 2 == 0;
            task.createdAt = morning;
            tasks.tasks.push_back(task);
        }
        document.archivedDays.push_back(tasks);

        tessavin::LifeEvent walk;
        walk.id = id(static_cast<std::uint64_t>(d), 200);
        walk.kind = tessavin::LifeEvent::Kind::exercise;
        walk.title = "散步";
        walk.date = morning.addingTimeInterval(36000);
        walk.dayKey = key;
        document.lifeEvents.push_back(walk);

        tessavin::EveningReview review;
        review.dayKey = key;
        review.rating = 1 + d % 5;
        review.note = "今天还不错";
        review.updatedAt = morning.addingTimeInterval(50000);
        document.eveningReviews.push_back(review);
    }
    return document;
}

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
    kit::Log::Capture quiet;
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
    kit::Log::Capture quiet;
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
    kit::Log::Capture quiet;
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
