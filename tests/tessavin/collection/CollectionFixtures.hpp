#pragma once
// Small records and seas the collection tests build on: a Berlin calendar, rounds, reviews, events.
#include "tessavin/records/RecordTestSupport.hpp"
#include "tessavin/collection/CollectionInputs.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace collection_test {

using namespace tessavin;

inline const kit::Calendar& berlin()
{
    static const kit::Calendar calendar = records_test::calendarIn("Europe/Berlin");
    return calendar;
}

/// Noon (or the given hour) of a day in Berlin.
inline kit::Date on(int year, int month, int day, int hour = 12, int minute = 0)
{
    return records_test::local(berlin(), year, month, day, hour, minute);
}

inline std::string key(int year, int month, int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

/// A finished round of `seconds` of work that ended at `end`.
inline WorkSessionRecord finishedRound(std::uint64_t n, kit::Date end, double seconds = 1500)
{
    WorkSessionRecord record;
    record.id = records_test::uuid(n);
    const auto c = berlin().components(end);
    record.dayKey = key(c.year, c.month, c.day);
    record.startedAt = end.addingTimeInterval(-seconds);
    record.endedAt = end;
    record.completedAt = end;
    record.workSeconds = seconds;
    return record;
}

inline WorldSettlement settlement(std::int64_t asset,
                                  WorldSettlementCause cause = WorldSettlementCause::natural)
{
    WorldSettlement s;
    s.assetNumber = asset;
    s.cause = cause;
    return s;
}

inline WorldDiscoveryFact discovery(std::int64_t asset, double at)
{
    WorldDiscoveryFact d;
    d.assetNumber = asset;
    d.firstPresentedAt = at;
    return d;
}

/// The record, sea and keepsakes of one test, with the inputs that view them.
struct World {
    SessionSnapshot snapshot;
    WorldEcosystemState ecosystem;
    std::vector<CollectionKeepsake> keepsakes;
    std::optional<std::int64_t> flora;

    CollectionInputs inputs() const
    {
        return CollectionInputs{snapshot, ecosystem, keepsakes, flora, berlin()};
    }
};

/// A fresh, empty folder for one test.
inline std::filesystem::path freshFolder(const std::string& name)
{
    // Named after this test process too: runs side by side (another checkout's on the same machine, a suite
    // run twice at once) each have their own, where with one shared name a run emptied the other's folder
    // between its writes and its loads.
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        ("collection-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace collection_test
