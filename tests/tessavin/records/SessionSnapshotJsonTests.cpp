/*
 * Pins the JSON form of the session snapshot: which keys are written, which may be absent on
 * reading, and which bad values are refused, clamped or dropped. Most tests patch a fresh document
 * and decode it, looking either at the resulting snapshot or at the key path of the decoding
 * error. The later tests fill in the optional fields and send the whole document through its text
 * and back, then check the copy without history and the precision of dates.
 */
#include "RecordTestSupport.hpp"

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "tessavin/world/WorldDirector.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace tessavin;
using records_test::berlin;
using records_test::local;
using records_test::roundTrip;
using records_test::uuid;

namespace {

// Builds a new valid document on each call, so one case's edits cannot leak into the next. It is
// on the idle phase, with a day that starts at 4.
kit::Json freshJson()
{
    return kit::toJson(
        SessionSnapshot(local(berlin, 2024, 5, 2, 9, 15, 7), berlin, SessionSettings(40, 8, 4)));
}

// Gives the error as "key path: reason", or an empty string when decoding succeeds. Other
// exception types are not caught here and fail the calling test.
std::string snapshotDecodeError(const kit::Json& json)
{
    try {
        (void)kit::fromJson<SessionSnapshot>(json);
    } catch (const kit::JsonDecodingError& error) {
        return error.keyPath() + ": " + error.reason();
    }
    return "";
}

TEST(SessionSnapshotJson, FreshDocumentWritesOnlyRequiredKeysAndReadsBack)
{
    const SessionSnapshot fresh(local(berlin, 2024, 5, 2, 9, 15, 7), berlin, SessionSettings(40, 8, 4));
    const kit::Json json = kit::toJson(fresh);

    // Comparing whole sets works in both directions: a required key that is not written fails, and
    // so does an unset optional such as `timer` or `sessionID` that is written as null.
    std::set<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.insert(key);
    const std::set<std::string> expected{
        "schemaVersion",    "phase",        "intention",      "minimum",
        "firstAction",      "nextStep",     "tasks",          "settings",
        "worldEvents",      "archivedDays", "dayKey",         "phaseDuration",
        "lastUpdated",      "workSessions", "eveningReviews", "lifeEvents",
        "archiveReferences"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(json["schemaVersion"], 3);
    EXPECT_EQ(json["phase"], "idle");
    // 09:15 is past the 4 o'clock day start, so the key is the calendar date itself.
    EXPECT_EQ(json["dayKey"], "2024-05-02");
    EXPECT_EQ(json["phaseDuration"], 0);
    // Berlin is two hours ahead of UTC in May, so local 09:15:07 is written as 07:15:07Z.
    EXPECT_EQ(json["lastUpdated"], "2024-05-02T07:15:07Z");
    EXPECT_EQ(json["settings"], kit::Json::parse(R"({"workMinutes":40,"restMinutes":8,"dayStartHour":4})"));

    EXPECT_EQ(roundTrip(fresh), fresh);
}

TEST(SessionSnapshotJson, HistoryListsMayBeMissingButTheDayMayNot)
{
    kit::Json json = freshJson();
    // These four lists default to empty when their keys are absent, so a document without them
    // still opens.
    for (const char* key : {"workSessions", "eveningReviews", "lifeEvents", "archiveReferences"})
        json.erase(key);
    const SessionSnapshot read = kit::fromJson<SessionSnapshot>(json);
    EXPECT_TRUE(read.workSessions.empty());
    EXPECT_TRUE(read.archiveReferences.empty());

    // For these keys there is no default. An explicit null is reported as "missing" just like an
    // absent key, so null cannot slip through as an empty value.
    for (const char* key : {"schemaVersion", "phase", "intention", "nextStep", "tasks", "settings",
                            "worldEvents", "archivedDays", "dayKey", "phaseDuration", "lastUpdated"}) {
        kit::Json missing = freshJson();
        missing.erase(key);
        EXPECT_EQ(snapshotDecodeError(missing), std::string(key) + ": missing");
        kit::Json null = freshJson();
        null[key] = nullptr;
        EXPECT_EQ(snapshotDecodeError(null), std::string(key) + ": missing");
    }
}

TEST(SessionSnapshotJson, StrictReadingNamesTheFailingKey)
{
    // Each row spoils one thing in an otherwise valid document: a wrong type, an unknown name, a
    // malformed date or a missing nested key. The path must lead to the exact spot, so a first
    // task without `isComplete` gives "tasks[0].isComplete" and not just "tasks". A
    // `schemaVersion` of 3.5 is refused, not cut to 3.
    struct Row {
        const char* patch; // keys set on a fresh document
        const char* failingKey;
    } rows[] = {
        {R"({"phase": "sleeping"})", "phase"},
        {R"({"phase": 1})", "phase"},
        {R"({"previousPhase": "Working"})", "previousPhase"},
        {R"({"intention": 5})", "intention"},
        {R"({"schemaVersion": 3.5})", "schemaVersion"},
        {R"({"tasks": [{"id": "not-a-uuid", "title": "x", "isComplete": false}]})", "tasks[0].id"},
        {R"({"tasks": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "title": "x"}]})",
         "tasks[0].isComplete"},
        {R"({"worldEvents": [{"id": "task:1", "kind": "lunch", "date": "2024-05-02T07:00:00Z"}]})",
         "worldEvents[0].kind"},
        {R"({"resetCheckpoint": {"phase": "working", "phaseDuration": 60, "pauseCause": "nap"}})",
         "resetCheckpoint.pauseCause"},
        {R"({"timer": {"remainingAtAnchor": 10, "wallAnchor": "yesterday", "uptimeAnchor": 1}})",
         "timer.wallAnchor"},
        {R"({"settings": {"workMinutes": "40", "restMinutes": 8}})", "settings.workMinutes"},
        {R"({"settings": {"workMinutes": 40, "restMinutes": 8, "dayStartHour": 4.5}})",
         "settings.dayStartHour"},
        {R"({"lastUpdated": "2024-05-02 07:15:07"})", "lastUpdated"},
        {R"({"sessionID": 12})", "sessionID"},
        {R"({"archiveReferences": [{"dayKey": "2024-05-01", "fileName": "a"}]})",
         "archiveReferences[0].sha256"},
    };
    for (const Row& row : rows) {
        kit::Json json = freshJson();
        const kit::Json patch = kit::Json::parse(row.patch);
        // Replaces top-level keys whole; a patched `settings` object is not merged with the fresh
        // one.
        for (const auto& [key, value] : patch.items())
            json[key] = value;
        const std::string error = snapshotDecodeError(json);
        // Keeps the path before the first colon and leaves the reason out of the comparison. If
        // decoding wrongly succeeds, the error is empty and so is the substring, which matches no
        // row.
        EXPECT_EQ(error.substr(0, error.find(':')), row.failingKey) << row.patch << " → " << error;
    }
}

TEST(SessionSnapshotJson, UnreadablePauseCauseIsDroppedAlone)
{
    // An unknown name, a number and an object are all tolerated here, and the pause reason beside
    // them survives. This holds for the top-level cause only: the same "nap" inside
    // `resetCheckpoint` fails the document in the test above.
    for (const char* cause : {R"("nap")", "7", R"({"a":1})"}) {
        kit::Json json = freshJson();
        json["pauseCause"] = kit::Json::parse(cause);
        json["pauseReason"] = "手动暂停";
        const SessionSnapshot read = kit::fromJson<SessionSnapshot>(json);
        EXPECT_FALSE(read.pauseCause.has_value()) << cause;
        EXPECT_EQ(read.pauseReason, "手动暂停");
    }
    // A known name must still be read; otherwise a decoder that dropped every cause would pass the
    // loop.
    kit::Json json = freshJson();
    json["pauseCause"] = "screenLock";
    EXPECT_EQ(kit::fromJson<SessionSnapshot>(json).pauseCause, PauseCause::screenLock);
}

TEST(SessionSnapshotJson, StandaloneRestOriginIsIdleOrEnded)
{
    kit::Json json = freshJson();
    // The origin alone marks the document as a standalone rest; its phase is still the idle one of
    // the fresh document.
    json["standaloneRestOrigin"] = "ended";
    EXPECT_TRUE(kit::fromJson<SessionSnapshot>(json).isStandaloneRest());
    // The origin is the phase the rest returns to, so only two values make sense. The error
    // explains that rule, which a plain "unknown value" message would not.
    json["standaloneRestOrigin"] = "resting";
    EXPECT_EQ(snapshotDecodeError(json),
              "standaloneRestOrigin: A standalone rest must return to idle or ended.");
}

TEST(SessionSnapshotJson, SettingsAreClampedNeverRejected)
{
    // Work is held between one second (1/60 minute) and 240 minutes, rest between one second and
    // 120 minutes, and the day start between 0 and 6. So work 500 becomes 240, rest 0 becomes 1/60
    // and hour 9 becomes 6. An absent or null `dayStartHour` reads as 0, not as the 4 of default
    // settings. The last row's hour does not fit in 32 bits and still ends at 6.
    struct Row {
        const char* settings;
        double work, rest;
        int dayStart;
    } rows[] = {
        {R"({"workMinutes": 500, "restMinutes": 0})", 240, 1.0 / 60, 0},
        {R"({"workMinutes": 25.5, "restMinutes": 300, "dayStartHour": 9})", 25.5, 120, 6},
        {R"({"workMinutes": -3, "restMinutes": 5, "dayStartHour": -2})", 1.0 / 60, 5, 0},
        {R"({"workMinutes": 40, "restMinutes": 8, "dayStartHour": null})", 40, 8, 0},
        {R"({"workMinutes": 40, "restMinutes": 8, "dayStartHour": 99999999999})", 40, 8, 6},
    };
    for (const Row& row : rows) {
        kit::Json json = freshJson();
        json["settings"] = kit::Json::parse(row.settings);
        const SessionSettings settings = kit::fromJson<SessionSnapshot>(json).settings;
        // Compares with a tolerance of a few units in the last place, since 1/60 has no exact
        // binary form.
        EXPECT_DOUBLE_EQ(settings.workMinutes(), row.work) << row.settings;
        EXPECT_DOUBLE_EQ(settings.restMinutes(), row.rest) << row.settings;
        EXPECT_EQ(settings.dayStartHour(), row.dayStart) << row.settings;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite take the defaults instead of a bound: an infinite rest becomes 8,
    // not 120. A stored NaN would also break equality, because NaN never equals itself.
    EXPECT_EQ(SessionSettings(nan, inf, 3), SessionSettings(40, 8, 3));
    EXPECT_EQ(SessionSettings(), SessionSettings(40, 8, 4));
}

TEST(SessionSnapshotJson, TaskWithoutImportanceIsWrittenBackWithIt)
{
    kit::Json json = freshJson();
    // `isImportant` is absent here and `completedAt` is an explicit null. Both are accepted, but
    // writing settles on one form: importance always spelled out, an unset completion date left
    // out.
    json["tasks"] = kit::Json::parse(
        R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "title": "写信", "isComplete": false, "completedAt": null}])");
    const SessionSnapshot read = kit::fromJson<SessionSnapshot>(json);
    ASSERT_EQ(read.tasks.size(), 1u);
    EXPECT_FALSE(read.tasks[0].isImportant);
    const kit::Json written = kit::toJson(read.tasks[0]);
    EXPECT_EQ(written["isImportant"], false);
    EXPECT_FALSE(written.contains("completedAt"));
}

TEST(SessionSnapshotJson, FullDocumentRoundTripsThroughItsText)
{
    // The dates in this document fall on whole seconds. A fraction would be cut on writing, and
    // the copy read back would no longer equal the original.
    SessionSnapshot document(local(berlin, 2024, 5, 2, 9), berlin, SessionSettings(25, 5, 3));
    document.phase = SessionPhase::paused;
    document.previousPhase = SessionPhase::working;
    document.intention = "写完第三章";
    document.minimum = "一页";
    document.firstAction = "打开文档";
    document.nextStep = "校对";
    document.tasks = {
        DailyTask{uuid(1), "写信", true, local(berlin, 2024, 5, 2, 8), true, local(berlin, 2024, 5, 1, 9)},
        DailyTask{uuid(2), "买菜", false, std::nullopt, false, std::nullopt}};
    document.worldEvents = {WorldEvent{"task:" + uuid(1).uuidString(), WorldEvent::Kind::taskCompleted,
                                       local(berlin, 2024, 5, 2, 8), uuid(1), uuid(3), "2024-05-02"},
                            WorldEvent{"life:x", WorldEvent::Kind::milestone,
                                       local(berlin, 2024, 5, 2, 8, 30), std::nullopt, std::nullopt,
                                       std::nullopt}};
    // A founded sea with a seed above 2^53, which must stay exact.
    document.ecosystem =
        WorldDirector::founded(18446744073709551557ull, WorldDirectorLimits(36, 3, 30, 240, 480));
    // Copies the second task, so `tasks` has to be filled before this line.
    document.archivedDays = {DailyArchive{"2024-05-01", {document.tasks[1]}}};
    // The same id is used for the round in `workSessions`, the first world event and the alignment
    // prompt.
    document.sessionID = uuid(3);
    document.restID = uuid(4);
    document.standaloneRestOrigin = SessionPhase::idle;
    document.cycleWorkMinutes = 25;
    document.timer = SessionTimer{600.5, local(berlin, 2024, 5, 2, 9), 12345.25};
    document.remainingWhenPaused = 300.25;
    document.phaseDuration = 1500;
    document.pauseReason = "手动暂停";
    document.pauseCause = PauseCause::manual;
    document.resetCheckpoint = ResetCheckpoint{
        SessionPhase::working, SessionPhase::wrapUp, 12.5, 1500, "锁屏离开", local(berlin, 2024, 5, 2, 8, 40),
        PauseCause::screenLock};
    document.sleepStarted = local(berlin, 2024, 5, 2, 8, 50);
    document.phaseEnteredAt = local(berlin, 2024, 5, 2, 8, 55);

    // Fields not assigned below keep their defaults, so the round trip covers unset values as well
    // as set ones.
    WorkSessionRecord round;
    round.id = uuid(3);
    round.dayKey = "2024-05-02";
    round.intention = "写完第三章";
    round.startedAt = local(berlin, 2024, 5, 2, 8, 20);
    round.workSeconds = 1234.5;
    round.minimumAchieved = false;
    round.condition = BiofeedbackCondition::on;
    round.conditionChanges = {{local(berlin, 2024, 5, 2, 8, 21), BiofeedbackCondition::off}};
    round.alignments = {{local(berlin, 2024, 5, 2, 8, 40), AlignmentResponse::notAligned, 1200}};
    round.endReason = "returned";
    round.interruptions = std::vector<RoundInterruption>{};
    document.workSessions = {round};
    document.eveningReviews = {EveningReview::make("2024-05-01", 7, true, std::nullopt, false, std::nullopt,
                                                   "好", local(berlin, 2024, 5, 1, 22))};
    document.lifeEvents = {
        LifeEvent{uuid(5), LifeEvent::Kind::meditation, "冥想", local(berlin, 2024, 5, 2, 7), "2024-05-02"}};
    document.importantTaskID = uuid(1);
    document.alignmentPrompt = AlignmentPrompt{uuid(6), local(berlin, 2024, 5, 2, 9), uuid(3)};
    document.carriedFirstStep = CarriedFirstStep{"校对", "2024-05-01"};
    // The file name is made of the day key and the digest; a SHA-256 in hexadecimal has 64 digits,
    // hence the repeated character.
    document.archiveReferences = {LifeArchiveReference{
        "2024-04-30", "2024-04-30-" + std::string(64, 'a') + ".json", std::string(64, 'a')}};

    const SessionSnapshot read = roundTrip(document);
    EXPECT_EQ(read, document);
    // The seed is 2^64 − 59, which is beyond signed 64-bit integers too. As a double it would
    // round to 2^64, so it must be written and read as an unsigned integer. Checked apart from the
    // whole document so that a lost digit is easy to spot.
    EXPECT_EQ(read.ecosystem->seed, 18446744073709551557ull);
    // Unknown keys (the store's stamp among them) are ignored.
    kit::Json stamped = kit::toJson(document);
    stamped["writtenBy"] = kit::toJson(WrittenBy{"1.0", "7", "abc", "def", true});
    EXPECT_EQ(kit::fromJson<SessionSnapshot>(stamped), document);

    // The copy without history keeps every other field.
    SessionSnapshot bare = document;
    // Emptying these six lists by hand gives the expected copy. `withoutHistory` must clear
    // exactly these: one list too few or any other field changed breaks the equality. A new
    // history list on the snapshot needs a line here as well.
    bare.workSessions.clear();
    bare.eveningReviews.clear();
    bare.lifeEvents.clear();
    bare.worldEvents.clear();
    bare.archivedDays.clear();
    bare.archiveReferences.clear();
    EXPECT_EQ(document.withoutHistory(), bare);
}

TEST(SessionSnapshotJson, DatesAreWrittenToTheWholeSecond)
{
    // Three quarters of a second past 08:00:00Z. The fraction is dropped, not rounded, since
    // rounding would give 08:00:01.
    SessionSnapshot document(kit::Date{736329600.75}, berlin);
    const kit::Json json = kit::toJson(document);
    EXPECT_EQ(json["lastUpdated"], "2024-05-02T08:00:00Z");
    // Precision is lost on the first write: the date comes back 0.75 seconds earlier, so a
    // snapshot holding a fractional date does not equal its own copy read from text.
    EXPECT_EQ(roundTrip(document).lastUpdated, kit::Date{736329600});
}

} // namespace
