/*
 * Derives facts about a work round from its stored dates, close reason and logs, and maps the
 * round to and from JSON. Nothing derived is cached: each query reads the fields as they are at
 * the time of the call. The two latencies first check that the dates they need are present, then
 * leave the negative case and the search for interruptions to `span`. The JSON part copies fields
 * one by one and judges none of them, so the queries have to cope with any mix of set and absent
 * fields.
 */
#include "tessavin/records/WorkSessionRecord.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>

namespace tessavin {

bool WorkSessionRecord::isCompletedRound() const
{
    // One sign is enough. Comparing an absent `endReason` with a text gives false, so an open
    // round counts only through its dates. A round closed as "setAside" still counts once
    // `completedAt` or `restEndedAt` is set, and the same holds for "dayRollover", so this and
    // `abandonedAtRollover` can both be true.
    return completedAt.has_value() || restEndedAt.has_value() || endReason == endReasonReturned ||
           endReason == endReasonEnded;
}

std::optional<BiofeedbackCondition> WorkSessionRecord::pairedExperimentCondition() const
{
    // Leaves out rounds outside the two arms, such as `unassigned`, before the changes are looked
    // at.
    if (condition != BiofeedbackCondition::off && condition != BiofeedbackCondition::on)
        return std::nullopt;
    // A round without changes passes, because `all_of` is true for an empty list. One logged
    // change to the other arm is enough to fail: with `condition` on and changes off, on, the
    // result is none although the round finished under on.
    const bool unchanged =
        std::all_of(conditionChanges.begin(), conditionChanges.end(),
                    [&](const BiofeedbackConditionChange& change) { return change.condition == condition; });
    return unchanged ? std::optional(condition) : std::nullopt;
}

std::optional<SpanFact> WorkSessionRecord::span(kit::Date start, kit::Date end) const
{
    // Equal dates pass and give a span of 0 seconds.
    if (end < start)
        return std::nullopt;
    SpanFact fact;
    fact.seconds = end.timeIntervalSince(start);
    // An absent list is treated like an empty one: the length is still returned, with both flags
    // false.
    if (interruptions) {
        for (const RoundInterruption& interruption : *interruptions) {
            // Both ends belong to the span. With start 100 and end 160, an interruption at 100 or
            // 160 counts and one at 161 is skipped. The loop runs through the whole list because
            // restart and sleep set separate flags and a span can have both.
            if (interruption.date < start || end < interruption.date)
                continue;
            if (interruption.kind == RoundInterruption::Kind::restart)
                fact.crossedRestart = true;
            else if (interruption.kind == RoundInterruption::Kind::sleep)
                fact.crossedSleep = true;
        }
    }
    return fact;
}

std::optional<SpanFact> WorkSessionRecord::startLatency() const
{
    // Must come before the dereference below. An opening date later than the start also ends in
    // none, through `span`.
    if (!intentionOpenedAt)
        return std::nullopt;
    return span(*intentionOpenedAt, startedAt);
}

std::optional<SpanFact> WorkSessionRecord::returnLatency() const
{
    // The reason alone does not prove that the dates were recorded, so both are tested before they
    // are dereferenced. A round closed for another reason gives none even when both dates are set.
    if (endReason != endReasonReturned || !restEndedAt || !returnedAt)
        return std::nullopt;
    return span(*restEndedAt, *returnedAt);
}

kit::Date WorkSessionRecord::notBeforeRecorded(kit::Date date) const
{
    // Starts from the later of the given date and the start, then lets each recorded date push it
    // further. With a start of 100, an end of work at 160 and a given date of 150, the result is
    // 160; a given date of 170 comes back unchanged.
    kit::Date latest = date < startedAt ? startedAt : date;
    // Absent dates are skipped and the order of the list does not matter, since the latest one
    // wins. `completedAt`, `restPostponedAt` and the other dates outside this list do not move the
    // result.
    for (const std::optional<kit::Date>& recorded : {endedAt, restEndedAt, returnedAt, closedAt}) {
        if (recorded && latest < *recorded) {
            latest = *recorded;
        }
    }
    return latest;
}

bool WorkSessionRecord::abandonedAtRollover() const
{
    return endReason == endReasonDayRollover;
}

} // namespace tessavin

using tessavin::WorkSessionRecord;

kit::Json kit::JsonCoding<WorkSessionRecord>::encode(const WorkSessionRecord& value)
{
    JsonWriter writer;
    // The key texts are the stored format and have to match those in `decode`. A new field needs a
    // line in both functions, or it is lost when a record is written and read again.
    writer.set("id", value.id)
        .set("dayKey", value.dayKey)
        .set("intention", value.intention)
        .set("minimum", value.minimum)
        .set("firstAction", value.firstAction)
        .setOptional("importantTaskID", value.importantTaskID)
        .set("startedAt", value.startedAt)
        .setOptional("endedAt", value.endedAt)
        .setOptional("restEndedAt", value.restEndedAt)
        .setOptional("returnedAt", value.returnedAt)
        .setOptional("closedAt", value.closedAt)
        .set("workSeconds", value.workSeconds)
        .set("restSeconds", value.restSeconds)
        .setOptional("minimumAchieved", value.minimumAchieved)
        .setOptional("intentionDelaySeconds", value.intentionDelaySeconds)
        .setOptional("returnDelaySeconds", value.returnDelaySeconds)
        .set("condition", value.condition)
        .set("conditionChanges", value.conditionChanges)
        .set("alignments", value.alignments)
        .set("nextAlignmentAtWorkSeconds", value.nextAlignmentAtWorkSeconds)
        .setOptional("endReason", value.endReason)
        .setOptional("restPostponedAt", value.restPostponedAt)
        .setOptional("completedAt", value.completedAt)
        .setOptional("intentionOpenedAt", value.intentionOpenedAt)
        .setOptional("restExtendedAt", value.restExtendedAt)
        .setOptional("interruptions", value.interruptions)
        .setOptional("assessmentSkippedAt", value.assessmentSkippedAt);
    return std::move(writer).json();
}

WorkSessionRecord kit::JsonCoding<WorkSessionRecord>::decode(const Json& value, const std::string& path)
{
    using namespace tessavin;
    const JsonReader reader(value, path);
    WorkSessionRecord record;
    record.id = reader.required<UUID>("id");
    record.dayKey = reader.required<std::string>("dayKey");
    record.intention = reader.required<std::string>("intention");
    record.minimum = reader.required<std::string>("minimum");
    record.firstAction = reader.required<std::string>("firstAction");
    record.importantTaskID = reader.optional<UUID>("importantTaskID");
    record.startedAt = reader.required<Date>("startedAt");
    record.endedAt = reader.optional<Date>("endedAt");
    record.restEndedAt = reader.optional<Date>("restEndedAt");
    record.returnedAt = reader.optional<Date>("returnedAt");
    record.closedAt = reader.optional<Date>("closedAt");
    record.workSeconds = reader.required<double>("workSeconds");
    record.restSeconds = reader.required<double>("restSeconds");
    record.minimumAchieved = reader.optional<bool>("minimumAchieved");
    record.intentionDelaySeconds = reader.optional<double>("intentionDelaySeconds");
    record.returnDelaySeconds = reader.optional<double>("returnDelaySeconds");
    record.condition = reader.required<BiofeedbackCondition>("condition");
    record.conditionChanges = reader.required<std::vector<BiofeedbackConditionChange>>("conditionChanges");
    record.alignments = reader.required<std::vector<AlignmentRecord>>("alignments");
    // Required, so the member's initial 2700 does not stand in for a missing key.
    record.nextAlignmentAtWorkSeconds = reader.required<double>("nextAlignmentAtWorkSeconds");
    record.endReason = reader.optional<std::string>("endReason");
    record.restPostponedAt = reader.optional<Date>("restPostponedAt");
    record.completedAt = reader.optional<Date>("completedAt");
    record.intentionOpenedAt = reader.optional<Date>("intentionOpenedAt");
    record.restExtendedAt = reader.optional<Date>("restExtendedAt");
    // Kept as an optional instead of being turned into an empty list, which preserves the
    // difference between absent and empty for the next write.
    record.interruptions = reader.optional<std::vector<RoundInterruption>>("interruptions");
    record.assessmentSkippedAt = reader.optional<Date>("assessmentSkippedAt");
    return record;
}
