// The sea collection's per-second refresh with unchanged inputs (one hash, no rebuild), a full rebuild
// over three years of record (observe + build + milestones), and one sea-word scheduler tick.

#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "tessavin/collection/SeaCollection.hpp"
#include "tessavin/seawords/SeaWordScheduler.hpp"
#include "velmora/collection/CollectionController.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Sets up its records first and times only the work done on them. The refresh and the rebuild read
// one shared history, built on first use and never changed afterwards. The refresh goes through a
// controller that has already seen that history, while the rebuild calls the collection's
// functions directly and starts from no ledger. The scheduler tick needs neither: it has a small
// corpus of its own and a state kept across iterations.
const kit::Calendar& berlin()
{
    static const kit::Calendar calendar(kit::TimeZone::named("Europe/Berlin").value());
    return calendar;
}

/// Three years of days with four finished rounds, a review and a rest each; a sea of 40 lives.
struct History {
    tessavin::SessionSnapshot snapshot;
    tessavin::WorldEcosystemState sea;
    std::vector<tessavin::CollectionKeepsake> keepsakes;

    History()
    {
        const kit::Date start = kit::Date::fromUnixTime(1758000000); // September 2025
        for (int day = 0; day < 3 * 365; ++day) {
            // Steps of exactly 86,400 s ignore clock changes. The start falls at 07:20 in Berlin's
            // summer time and 06:20 in its winter time, far from midnight, so no date is skipped
            // or repeated.
            const kit::Date noon = start.addingTimeInterval(day * 86400.0);
            const std::string key = tessavin::SessionSnapshot::key(noon, berlin());
            for (int i = 0; i < 4; ++i) {
                tessavin::WorkSessionRecord round;
                // Eight numbers are set aside for each day and four are used, so no two rounds
                // share an id: day 2, round 3 gives 19 and day 3 begins at 24.
                round.id = kit::UUID::fromRandomWords(static_cast<std::uint64_t>(day) * 8 + i, 1);
                round.dayKey = key;
                round.startedAt = noon.addingTimeInterval(i * 3600.0);
                // Rounds start an hour apart and last 25 minutes, so they never overlap. The
                // fourth ends 3 h 25 min after the first began, well before the review at 9 h.
                round.endedAt = round.startedAt.addingTimeInterval(1500);
                round.completedAt = round.endedAt;
                round.workSeconds = 1500;
                snapshot.workSessions.push_back(round);
            }
            tessavin::EveningReview review;
            review.dayKey = key;
            review.updatedAt = noon.addingTimeInterval(9 * 3600.0);
            snapshot.eveningReviews.push_back(review);
            tessavin::WorldEvent rest;
            rest.kind = tessavin::WorldEvent::Kind::restCompleted;
            rest.date = noon;
            rest.dayKey = key;
            snapshot.worldEvents.push_back(rest);
            // Overwritten on each pass, so the snapshot ends up dated to the last day. The rebuild
            // passes this key to observe.
            snapshot.dayKey = key;
        }
        for (int i = 1; i <= 40; ++i) {
            tessavin::WorldSettlement settlement;
            settlement.assetNumber = i;
            sea.settlements.push_back(settlement);
        }
    }
};

// Built on the first call: 1,095 days with 4,380 rounds. It is const and lives until the program
// ends, so the benchmarks can refer to it without copying.
const History& history()
{
    static const History value;
    return value;
}

void RefreshUnchanged(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "collection-refresh-bench";
    // Clears what an interrupted run may have left, so the controller starts from an empty place.
    std::filesystem::remove_all(folder);
    velmora::CollectionController controller(
        velmora::CollectionController::Services{folder,
                                                kit::LocalFileSystem::shared(),
                                                kit::Resources({folder}),
                                                berlin(),
                                                [] { return "zh-Hans"; },
                                                {}});
    const kit::Date now = kit::Date::fromUnixTime(1790000000);
    double uptime = 0;
    // The first refresh does the full work outside the timing. Without it the first iteration
    // would measure a rebuild.
    controller.refresh(history().snapshot, history().sea, false, now, uptime);
    for (auto _ : state) {
        uptime += 1; // a second apart, as the host drives it (the index is looked at every fourth)
        // The record, the sea and the date are the same as before. Only the uptime moves.
        controller.refresh(history().snapshot, history().sea, false, now, uptime);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(RefreshUnchanged)->Repetitions(5)->ReportAggregatesOnly(true);

void RebuildThreeYears(benchmark::State& state)
{
    const tessavin::CollectionInputs inputs{history().snapshot, history().sea, history().keepsakes,
                                            std::nullopt, berlin()};
    for (auto _ : state) {
        // No earlier ledger is passed in, so each iteration observes the whole record afresh and
        // gains nothing from the one before.
        auto ledger = tessavin::SeaCollection::observe(std::nullopt, inputs, history().snapshot.dayKey);
        benchmark::DoNotOptimize(tessavin::SeaCollection::build(inputs, ledger));
    }
}
BENCHMARK(RebuildThreeYears)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void SchedulerTick(benchmark::State& state)
{
    std::vector<tessavin::SeaWord> words;
    for (int i = 0; i < 60; ++i) {
        // The ids run from w0 to w59 and differ, while the text, origin and moment are the same
        // for every word.
        words.push_back(tessavin::SeaWord{"w" + std::to_string(i),
                                          "海",
                                          "Sea",
                                          tessavin::SeaWordOrigin::original,
                                          {tessavin::SeaWordMoment::ambient},
                                          {},
                                          {}});
    }
    const tessavin::SeaWordCorpus corpus(words);
    // A fixed starting value, so each repetition begins from the same state.
    tessavin::SeaWordSchedulerState scheduler(7);
    tessavin::SeaWordContext context;
    double now = 0;
    for (auto _ : state) {
        // The clock moves by the same 2 that is passed to advance as a number, which keeps the two
        // in step.
        now += 2;
        benchmark::DoNotOptimize(tessavin::SeaWordScheduler::advance(scheduler, context, 2, kit::Date{now},
                                                                     std::nullopt, false, corpus));
    }
}
BENCHMARK(SchedulerTick)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
