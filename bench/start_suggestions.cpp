// Ranking start suggestions over a long record: the strip ranks afresh on every draw.
#include "kit/foundation/TimeZone.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace tessavin;

void rankOverYears(benchmark::State& state)
{
    const kit::Calendar calendar(kit::TimeZone::named("Asia/Shanghai").value());
    kit::DateComponents c;
    c.year = 2025;
    c.month = 1;
    c.day = 15;
    c.hour = 9;
    const kit::Date now = calendar.date(c);
    SessionSnapshot record(now, calendar);
    // With no care for the body anywhere in the record, finding the last one reads every round.
    const bool withBody = state.range(1) != 0;
    const char* texts[] = {"写周报", withBody ? "Drink a glass of water" : "回邮件", "读论文",
                           "整理一个文件夹"};
    std::uint64_t n = 1;
    for (int daysAgo = static_cast<int>(state.range(0)) * 365; daysAgo >= 1; --daysAgo) {
        for (int i = 0; i < 4; ++i, ++n) {
            WorkSessionRecord r;
            r.id = kit::UUID::fromRandomWords(n, n);
            r.intention = texts[i];
            r.startedAt = now.addingTimeInterval(-daysAgo * 86400.0 + i * 3600.0);
            r.workSeconds = 1500;
            r.completedAt = r.startedAt.addingTimeInterval(1500);
            r.closedAt = r.completedAt;
            record.workSessions.push_back(r);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(StartSuggestions::suggestions(record, 25, now, calendar, std::nullopt));
    state.SetLabel(std::to_string(record.workSessions.size()) + " rounds" +
                   (withBody ? "" : ", no body care"));
}

} // namespace

BENCHMARK(rankOverYears)->Args({1, 1})->Args({10, 1})->Args({10, 0})->Unit(benchmark::kMicrosecond);
