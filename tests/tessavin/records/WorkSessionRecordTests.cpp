/*
 * Checks how a WorkSessionRecord is written to and read from JSON, and what is derived from it:
 * the current round, completion, the paired condition and latencies. Most record tests start from
 * plainRound and change only the fields under test. The JSON tests pin down key names and the
 * difference between an absent and an empty value, while the last two tests cover the condition
 * chosen for a round and the raw strings of the enumerations.
 */
#include "RecordTestSupport.hpp"

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace tessavin;
using records_test::roundTrip;
using records_test::uuid;

namespace {

// Sets only the id, day, intention and start. The optional fields stay unset, which the key count
// and the interruption test rely on, and the remaining values are the record's own defaults.
WorkSessionRecord plainRound(std::uint64_t id = 1)
{
    WorkSessionRecord round;
    round.id = uuid(id);
    round.dayKey = "2024-05-02";
    round.intention = "写完第三章";
    round.startedAt = kit::Date{736329600};
    return round;
}

// Turns a decoding result into a comparable string: the key path of the failure, or "(read)" when
// the record was accepted. Other exception types are not caught and fail the calling test.
std::string roundDecodeError(const kit::Json& json)
{
    try {
        (void)kit::fromJson<WorkSessionRecord>(json);
    } catch (const kit::JsonDecodingError& error) {
        return error.keyPath();
    }
    return "(read)";
}

TEST(WorkSessionRecordJson, PlainRoundHasExactlyTheTwelveRequiredKeys)
{
    const kit::Json json = kit::toJson(plainRound());
    std::set<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"id", "dayKey", "intention", "minimum", "firstAction", "startedAt",
                                           "workSeconds", "restSeconds", "condition", "conditionChanges",
                                           "alignments", "nextAlignmentAtWorkSeconds"}));
    // plainRound does not set this, so 2700 working seconds, 45 minutes, is the default for a new
    // round.
    EXPECT_EQ(json["nextAlignmentAtWorkSeconds"], 2700);
    EXPECT_EQ(json["condition"], "unassigned");
}

TEST(WorkSessionRecordJson, InterruptionsKeepTheirAbsenceOrEmptiness)
{
    WorkSessionRecord round = plainRound();
    // Absent and empty are two different states. An unset optional writes no key at all, while an
    // empty list writes [], and neither may turn into the other on the way through JSON.
    EXPECT_FALSE(roundTrip(round).interruptions.has_value());
    EXPECT_FALSE(kit::toJson(roundTrip(round)).contains("interruptions"));
    round.interruptions = std::vector<RoundInterruption>{};
    EXPECT_EQ(kit::toJson(roundTrip(round))["interruptions"], kit::Json::array());
    round.interruptions->push_back(
        RoundInterruption(kit::Date{736329700}, RoundInterruption::Kind::screenLock));
    EXPECT_EQ(roundTrip(round), round);
}

TEST(WorkSessionRecordJson, StrictReading)
{
    // A patch replaces or adds top-level keys of a valid record, so the reported path can only
    // come from the patch. Nested failures name the element and its field, as in
    // alignments[0].response. A null is accepted for the optional minimumAchieved but refused for
    // the required nextAlignmentAtWorkSeconds, and endReason takes free text.
    struct Row {
        const char* patch;
        const char* failingKey;
    } rows[] = {
        {R"({"condition": "A · 自然（生理反馈关闭）"})", "condition"},
        {R"({"condition": "Off"})", "condition"},
        {R"({"nextAlignmentAtWorkSeconds": null})", "nextAlignmentAtWorkSeconds"},
        {R"({"workSeconds": "12"})", "workSeconds"},
        {R"({"conditionChanges": [3]})", "conditionChanges[0]"},
        {R"({"alignments": [{"date": "2024-05-02T08:00:00Z", "response": "yes", "workSeconds": 1}]})",
         "alignments[0].response"},
        {R"({"interruptions": [{"date": "2024-05-02T08:00:00Z", "kind": "lunch"}]})",
         "interruptions[0].kind"},
        {R"({"minimumAchieved": "yes"})", "minimumAchieved"},
        {R"({"minimumAchieved": null})", "(read)"},
        {R"({"endReason": "whatever the engine wrote"})", "(read)"},
    };
    for (const Row& row : rows) {
        // Built anew for each row, so that one patch cannot carry over into the next.
        kit::Json json = kit::toJson(plainRound());
        const kit::Json patch = kit::Json::parse(row.patch);
        for (const auto& [key, value] : patch.items())
            json[key] = value;
        EXPECT_EQ(roundDecodeError(json), row.failingKey) << row.patch;
    }
}

TEST(WorkSessionRecord, CurrentRoundIsTheLastOpenRecordWithTheSessionID)
{
    SessionSnapshot snapshot;
    // Both records share id 1, as when a session has several rounds. The later one is closed, so
    // the search passes over it and settles on index 0.
    WorkSessionRecord earlier = plainRound(1);
    WorkSessionRecord later = plainRound(1);
    later.closedAt = kit::Date{736330000};
    later.endReason = "ended";
    snapshot.workSessions = {earlier, later, plainRound(2)};
    EXPECT_EQ(snapshot.activeWorkSession(), nullptr); // no sessionID
    snapshot.sessionID = uuid(1);
    EXPECT_EQ(snapshot.activeWorkSessionIndex(), 0u);
    snapshot.sessionID = uuid(2);
    // Compares addresses: the result points into workSessions itself and not at a copy, so it is
    // valid only until the vector reallocates or changes.
    EXPECT_EQ(snapshot.activeWorkSession(), &snapshot.workSessions[2]);
    snapshot.sessionID = uuid(9);
    EXPECT_EQ(snapshot.activeWorkSession(), nullptr);
}

TEST(WorkSessionRecord, CompletedRounds)
{
    // Either date completes a round whatever the reason says, as with "changedTask" plus
    // completedAt. Without a date, only the reasons "returned" and "ended" do so in these rows,
    // and the comparison is case-sensitive: "Ended" does not count.
    struct Row {
        bool completedAt, restEndedAt;
        std::optional<std::string> endReason;
        bool completed;
    } rows[] = {
        {false, false, std::nullopt, false},  {true, false, "changedTask", true},
        {false, true, "setAside", true},      {false, false, "returned", true},
        {false, false, "ended", true},        {false, false, "changedTask", false},
        {false, false, "dayRollover", false}, {false, false, "Ended", false},
    };
    for (const Row& row : rows) {
        WorkSessionRecord round = plainRound();
        if (row.completedAt)
            round.completedAt = kit::Date{1};
        if (row.restEndedAt)
            round.restEndedAt = kit::Date{1};
        round.endReason = row.endReason;
        EXPECT_EQ(round.isCompletedRound(), row.completed) << row.endReason.value_or("-");
    }
    WorkSessionRecord abandoned = plainRound();
    abandoned.endReason = "dayRollover";
    EXPECT_TRUE(abandoned.abandonedAtRollover());
}

TEST(WorkSessionRecord, PairedExperimentCondition)
{
    using C = BiofeedbackCondition;
    WorkSessionRecord round = plainRound();
    round.condition = C::off;
    EXPECT_EQ(round.pairedExperimentCondition(), C::off);
    // The round began off and was switched to on, so it belongs to neither side of the comparison.
    round.conditionChanges = {{kit::Date{1}, C::on}};
    EXPECT_EQ(round.pairedExperimentCondition(), std::nullopt);
    round.condition = C::on;
    // Changes that repeat the starting condition do not mix the round, so it still counts as on.
    round.conditionChanges = {{kit::Date{1}, C::on}, {kit::Date{2}, C::on}};
    EXPECT_EQ(round.pairedExperimentCondition(), C::on);
    // Only on and off form the pair; body gives no answer even without a change.
    round.condition = C::body;
    round.conditionChanges.clear();
    EXPECT_EQ(round.pairedExperimentCondition(), std::nullopt);
}

TEST(WorkSessionRecord, LatenciesCountInterruptionsInsideTheSpanEndsIncluded)
{
    WorkSessionRecord round = plainRound();
    const kit::Date start{1000};
    const kit::Date end{1600};
    // The span runs from 1000 to 1600. The sleep at 1601 lies one second outside, so the last flag
    // stays false until another sleep is added at exactly 1600, which shows that the end belongs
    // to the span.
    round.interruptions = std::vector<RoundInterruption>{
        RoundInterruption(start, RoundInterruption::Kind::restart),
        RoundInterruption(kit::Date{1300}, RoundInterruption::Kind::screenLock),
        RoundInterruption(kit::Date{1601}, RoundInterruption::Kind::sleep)};
    EXPECT_EQ(round.span(start, end), (SpanFact{600, true, false}));
    EXPECT_EQ(round.span(end, end), (SpanFact{0, false, false}));
    // Ends in reverse order give no fact at all instead of a negative length; equal ends, above,
    // are a valid span of 0 seconds.
    EXPECT_EQ(round.span(end, start), std::nullopt);
    round.interruptions->push_back(RoundInterruption(end, RoundInterruption::Kind::sleep));
    EXPECT_EQ(round.span(start, end), (SpanFact{600, true, true}));

    // The round starts at 736329600, so the latency is 736329600 - 736329500 = 100 seconds.
    round.intentionOpenedAt = kit::Date{736329500};
    EXPECT_EQ(round.startLatency()->seconds, 100);
    round.intentionOpenedAt = kit::Date{736329700}; // after the start
    EXPECT_EQ(round.startLatency(), std::nullopt);

    round.restEndedAt = start;
    round.returnedAt = end;
    round.endReason = "ended";
    // Both dates are present, but the latency is given only once the end reason is "returned";
    // then it is 1600 - 1000 = 600.
    EXPECT_EQ(round.returnLatency(), std::nullopt);
    round.endReason = "returned";
    EXPECT_EQ(round.returnLatency()->seconds, 600);
}

TEST(BiofeedbackCondition, ConfiguredConditionForARound)
{
    using C = BiofeedbackCondition;
    using P = WorldInputPolicy;
    // These two calls differ only in the last argument, which turns the result into a preview.
    // Without it, an eeg policy whose third argument is false falls back to off, although the
    // second argument enables feedback.
    EXPECT_EQ(configuredCondition(P::eeg, true, false, true), C::preview);
    EXPECT_EQ(configuredCondition(P::eeg, true, false, false), C::off);
    struct Row {
        // The enabled flag matters for eeg, which drops to off, and for automatic, which drops to
        // body. The natural and body policies give the same condition either way.
        P policy;
        C enabled, disabled;
    } rows[] = {{P::natural, C::off, C::off},
                {P::eeg, C::on, C::off},
                {P::body, C::body, C::body},
                {P::automatic, C::automatic, C::body}};
    for (const Row& row : rows) {
        EXPECT_EQ(configuredCondition(row.policy, true, true, false), row.enabled) << toString(row.policy);
        EXPECT_EQ(configuredCondition(row.policy, false, true, false), row.disabled) << toString(row.policy);
    }
}

TEST(RecordEnumerations, RawStringsAreExact)
{
    // Walks the whole list, so a newly listed value whose written and parsed strings disagree
    // fails here.
    for (BiofeedbackCondition c : allBiofeedbackConditions)
        EXPECT_EQ(parseBiofeedbackCondition(toString(c)), c);
    EXPECT_EQ(parseBiofeedbackCondition("Preview"), std::nullopt);
    // The label is text for display, not the stored form: StrictReading above expects this same
    // string to be refused as a condition.
    EXPECT_EQ(label(BiofeedbackCondition::off), "A · 自然（生理反馈关闭）");
    for (SessionPhase phase : allSessionPhases)
        EXPECT_EQ(parseSessionPhase(toString(phase)), phase);
    EXPECT_EQ(toString(SessionPhase::wrapUp), "wrapUp");
    for (PauseCause cause : allPauseCauses)
        EXPECT_EQ(parsePauseCause(toString(cause)), cause);
    EXPECT_EQ(parseAlignmentResponse("notAligned"), AlignmentResponse::notAligned);
    EXPECT_EQ(parseWorldInputPolicy("EEG"), std::nullopt);
}

} // namespace
