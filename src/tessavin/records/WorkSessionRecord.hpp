#pragma once

#include "tessavin/records/AlignmentRecord.hpp"
#include "tessavin/records/BiofeedbackCondition.hpp"
#include "tessavin/records/BiofeedbackConditionChange.hpp"
#include "tessavin/records/RoundInterruption.hpp"
#include "tessavin/records/SpanFact.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// One work round with its rest; identified by `id`. Reading stores values unchanged (no
/// clamping, trimming or defaults).
struct WorkSessionRecord {
    /// Values of `endReason` the engine writes.
    static constexpr const char* endReasonReturned = "returned";
    static constexpr const char* endReasonEnded = "ended";
    static constexpr const char* endReasonSetAside = "setAside";
    static constexpr const char* endReasonChangedTask = "changedTask";
    static constexpr const char* endReasonDayRollover = "dayRollover";

    kit::UUID id;
    std::string dayKey;
    std::string intention;
    std::string minimum;
    std::string firstAction;
    std::optional<kit::UUID> importantTaskID;
    kit::Date startedAt;
    std::optional<kit::Date> endedAt;
    std::optional<kit::Date> restEndedAt;
    std::optional<kit::Date> returnedAt;
    std::optional<kit::Date> closedAt;
    double workSeconds = 0;
    double restSeconds = 0;
    std::optional<bool> minimumAchieved; ///< absent: not assessed
    std::optional<double> intentionDelaySeconds;
    std::optional<double> returnDelaySeconds;
    BiofeedbackCondition condition = BiofeedbackCondition::unassigned;
    std::vector<BiofeedbackConditionChange> conditionChanges;
    std::vector<AlignmentRecord> alignments;
    double nextAlignmentAtWorkSeconds = 2700;
    std::optional<std::string> endReason;
    std::optional<kit::Date> restPostponedAt;
    std::optional<kit::Date> completedAt;
    std::optional<kit::Date> intentionOpenedAt;
    std::optional<kit::Date> restExtendedAt;
    /// Absent and empty mean the same, but each is written back as it was read.
    std::optional<std::vector<RoundInterruption>> interruptions;
    std::optional<kit::Date> assessmentSkippedAt;

    /// Counts as a completed round: completed work, an ended rest, or closed as "returned"/"ended".
    bool isCompletedRound() const;
    /// `off` or `on` when the whole round ran under that arm; none otherwise.
    std::optional<BiofeedbackCondition> pairedExperimentCondition() const;
    /// From opening the intention to the start; none without `intentionOpenedAt` or when negative.
    std::optional<SpanFact> startLatency() const;
    /// From the end of the rest to the return; only for rounds closed as "returned".
    std::optional<SpanFact> returnLatency() const;
    /// Closed as "dayRollover".
    bool abandonedAtRollover() const;
    /// The date, moved up to the latest of the round's own dates already set (start, end of work, end
    /// of rest, return, close), so that each end a round records comes no earlier than the ones before
    /// it even when the wall clock was set back in between.
    kit::Date notBeforeRecorded(kit::Date date) const;
    /// The span between two dates with the interruptions that lie inside it (ends included); none
    /// when `end` is earlier than `start`.
    std::optional<SpanFact> span(kit::Date start, kit::Date end) const;

    friend bool operator==(const WorkSessionRecord&, const WorkSessionRecord&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::WorkSessionRecord> {
    static Json encode(const tessavin::WorkSessionRecord& value);
    static tessavin::WorkSessionRecord decode(const Json& value, const std::string& path);
};
