#pragma once

#include "tessavin/records/DailyTask.hpp"
#include "tessavin/records/EveningReview.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"
#include "tessavin/records/WorldEvent.hpp"
#include "tessavin/records/WrittenBy.hpp"

#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// The content of one per-day history file: everything a past logical day held.
struct LifeDayArchive {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::string dayKey;
    std::vector<WorkSessionRecord> workSessions;
    std::vector<EveningReview> eveningReviews;
    std::vector<LifeEvent> lifeEvents;
    std::vector<WorldEvent> worldEvents;
    std::vector<DailyTask> tasks;
    bool hasTaskArchive = false; ///< the task list came from the record's archived days
    std::optional<WrittenBy> writtenBy;

    /// A new, empty day: version 1, five empty lists, no task archive, no provenance.
    static LifeDayArchive empty(std::string dayKey);

    /// Equal in everything but the provenance.
    bool sameContent(const LifeDayArchive& other) const;

    friend bool operator==(const LifeDayArchive&, const LifeDayArchive&) = default;
};

} // namespace tessavin

/// Every key but "writtenBy" is required; "writtenBy" is read leniently (unreadable → none). The
/// version is read as it stands; checking it is the store's job.
template <> struct kit::JsonCoding<tessavin::LifeDayArchive> {
    static Json encode(const tessavin::LifeDayArchive& value);
    static tessavin::LifeDayArchive decode(const Json& value, const std::string& path);
};
