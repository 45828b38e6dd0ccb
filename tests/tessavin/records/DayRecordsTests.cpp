/*
 * Checks how the records of a single day are built, written to JSON and read back. Building a
 * review clamps its answers, while reading one keeps what the document holds; the draft stands
 * between the two, opening from a saved review or a suggested step and turning back into a review.
 * Required keys make decoding throw, whereas build provenance falls back to defaults or is
 * dropped. Most cases turn a value into JSON, alter or erase one key and decode it again.
 */
#include "RecordTestSupport.hpp"

#include "tessavin/records/EveningReview.hpp"
#include "tessavin/records/EveningReviewDraft.hpp"
#include "tessavin/records/LifeDayArchive.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/records/WrittenBy.hpp"

#include <gtest/gtest.h>

using namespace tessavin;
using records_test::roundTrip;
using records_test::uuid;

namespace {

// A whole number of seconds, because the round trips below compare for equality and JSON dates
// carry no fraction.
const kit::Date evening{736362000};

TEST(EveningReview, MadeReviewsClampTheirAnswers)
{
    const EveningReview review =
        EveningReview::make("2024-05-02", -3, true, false, std::nullopt, std::nullopt, "note", evening, 12);
    // Ratings are held to 0 to 10, so -3 becomes 0; the energy of 12 passed last becomes 10 in the
    // same way.
    EXPECT_EQ(review.rating, 0);
    EXPECT_EQ(review.energy, 10);
    // An unanswered question stays empty; clamping must not turn it into a 0, which would read as
    // a real answer.
    EXPECT_EQ(review.senseOfControl, std::nullopt);
    EXPECT_EQ(review.moved, false);
    EXPECT_EQ(review.source, "self_report");
    EXPECT_EQ(roundTrip(review), review);
}

TEST(EveningReview, ReadReviewsKeepWhatTheFileHolds)
{
    kit::Json json = kit::toJson(EveningReview::make("2024-05-02", 5, std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, "", evening));
    EXPECT_FALSE(json.contains("importantThingDone")); // absent answers are left out, never null
    // Outside the range that `make` enforces. Decoding must not clamp it to 10, or reading and
    // saving an old day would silently change it.
    json["rating"] = 42;
    json["source"] = "imported";
    const EveningReview read = kit::fromJson<EveningReview>(json);
    EXPECT_EQ(read.rating, 42);
    EXPECT_EQ(read.source, "imported");
    // Any whole number is kept as it stands, also one beyond 32 bits or below zero.
    json["energy"] = 5000000000LL;
    json["restQuality"] = -7;
    const EveningReview wide = kit::fromJson<EveningReview>(json);
    EXPECT_EQ(wide.energy, 5000000000LL);
    EXPECT_EQ(wide.restQuality, -7);
    EXPECT_EQ(roundTrip(wide), wide);
    json.erase("energy");
    json.erase("restQuality");

    // Each pass erases one key from a new copy, so a throw can only come from that key.
    for (const char* key : {"source", "note", "updatedAt", "dayKey"}) {
        kit::Json missing = json;
        missing.erase(key);
        EXPECT_THROW((void)kit::fromJson<EveningReview>(missing), kit::JsonDecodingError) << key;
    }
    // A fraction is refused rather than cut to 4.
    json["energy"] = 4.5;
    EXPECT_THROW((void)kit::fromJson<EveningReview>(json), kit::JsonDecodingError);
}

TEST(EveningReviewDraft, OpensFromTheSavedReviewOrTheNextStep)
{
    // U+3000 is the ideographic space, so trimming must go beyond ASCII blanks to leave only the
    // step itself.
    const EveningReviewDraft fresh(std::nullopt, "\u3000  校对第三章 \n");
    EXPECT_EQ(fresh.tomorrowFirstStep, "校对第三章");
    // Comparing with a default draft that has only this field set shows that opening fills in
    // nothing else.
    EveningReviewDraft expected;
    expected.tomorrowFirstStep = "校对第三章";
    EXPECT_EQ(fresh, expected);

    const EveningReview saved = EveningReview::make("2024-05-02", 6, false, std::nullopt, true, std::nullopt,
                                                    " 记 ", evening, 3, 4, 5, "", "写信");
    // Once a review is saved, its own first step wins even when empty; the suggested step must not
    // refill a field the user left blank. The note keeps its outer spaces, since trimming happens
    // only when the draft becomes a review.
    const EveningReviewDraft reopened(saved, "校对第三章");
    EXPECT_EQ(reopened.tomorrowFirstStep, "");
    EXPECT_EQ(reopened.note, " 记 ");
    EXPECT_EQ(reopened.rating, 6);
    EXPECT_EQ(reopened.restQuality, 5);
}

TEST(EveningReviewDraft, ReviewTrimsTextsAndClampsAnswers)
{
    // Blank text ends up empty, 11 is clamped to 10, and the untouched `moved` stays unanswered,
    // unlike `lostControl`, which was answered with false.
    EveningReviewDraft draft;
    draft.note = "   ";
    draft.importantThing = " 写信\n";
    draft.rating = 11;
    draft.lostControl = false;
    const EveningReview review = draft.review("2024-05-02", evening);
    EXPECT_EQ(review.note, "");
    EXPECT_EQ(review.importantThing, "写信");
    EXPECT_EQ(review.rating, 10);
    EXPECT_EQ(review.lostControl, false);
    EXPECT_EQ(review.moved, std::nullopt);
    EXPECT_EQ(review.dayKey, "2024-05-02");
    EXPECT_EQ(review.updatedAt, evening);
    EXPECT_EQ(review.source, "self_report");
}

TEST(LifeEvent, EveryFieldIsRequired)
{
    const LifeEvent event{uuid(1), LifeEvent::Kind::milestone, "重要时刻", evening, "2024-05-02"};
    EXPECT_EQ(roundTrip(event), event);
    kit::Json json = kit::toJson(event);
    EXPECT_EQ(json["kind"], "milestone");
    // This is the display label of `exercise`, checked below. Records store the identifier, so a
    // label in its place must not decode.
    json["kind"] = "运动";
    EXPECT_THROW((void)kit::fromJson<LifeEvent>(json), kit::JsonDecodingError);
    // Starts again from the valid event; the bad kind left in the old document would throw by
    // itself and hide whether `dayKey` is required.
    json = kit::toJson(event);
    json.erase("dayKey");
    EXPECT_THROW((void)kit::fromJson<LifeEvent>(json), kit::JsonDecodingError);
    EXPECT_EQ(label(LifeEvent::Kind::exercise), "运动");
}

TEST(WrittenBy, ProvenanceFromItsSources)
{
    // Each text falls back to "dev" on its own: a lone build number gives "42" beside three "dev"
    // values. An empty text or a wrong type counts as absent, and `dirty` stays unset unless it is
    // a real boolean.
    const kit::Json onlyBuild = {{"CFBundleVersion", "42"}};
    struct Row {
        const char* name;
        std::optional<kit::Json> dictionary;
        std::optional<std::string> buildInfo;
        WrittenBy expected;
    } rows[] = {
        {"nothing at all", std::nullopt, std::nullopt, {"dev", "dev", "dev", "dev", std::nullopt}},
        {"only a build number", onlyBuild, std::nullopt, {"dev", "42", "dev", "dev", std::nullopt}},
        {"empty head, dirty",
         std::nullopt,
         R"({"gitHead": "", "buildInputsSHA256": "ab", "dirty": true})",
         {"dev", "dev", "dev", "ab", true}},
        {"a list", std::nullopt, R"(["gitHead", "x"])", {"dev", "dev", "dev", "dev", std::nullopt}},
        {"not JSON", std::nullopt, "gitHead=x", {"dev", "dev", "dev", "dev", std::nullopt}},
        {"wrong types",
         kit::Json{{"CFBundleShortVersionString", 2}},
         R"({"gitHead": 7, "buildInputsSHA256": null, "dirty": "yes"})",
         {"dev", "dev", "dev", "dev", std::nullopt}},
        {"spaces kept",
         kit::Json{{"CFBundleShortVersionString", " 1.2 "}},
         R"({"gitHead": "c0ffee", "dirty": false})",
         {" 1.2 ", "dev", "c0ffee", "dev", false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WrittenBy::from(row.dictionary, row.buildInfo), row.expected) << row.name;

    // An unknown `dirty` is left out of the JSON, so it reads back as unknown and not as false.
    const WrittenBy unrecorded = WrittenBy::from(onlyBuild, std::nullopt);
    EXPECT_FALSE(kit::toJson(unrecorded).contains("dirty"));
    EXPECT_EQ(roundTrip(unrecorded), unrecorded);
}

TEST(WrittenBy, CurrentNeverFailsAndNeverHoldsAnEmptyText)
{
    const WrittenBy& current = WrittenBy::current();
    for (const std::string* text :
         {&current.appVersion, &current.build, &current.gitHead, &current.buildInputsSHA256})
        EXPECT_FALSE(text->empty());
    // Compares addresses: repeated calls must return the same object, not an equal copy.
    EXPECT_EQ(&WrittenBy::current(), &current);
}

TEST(LifeDayArchive, RoundTripsAndReadsProvenanceLeniently)
{
    LifeDayArchive day = LifeDayArchive::empty("2024-05-01");
    day.lifeEvents = {LifeEvent{uuid(1), LifeEvent::Kind::exercise, "跑步", evening, "2024-05-01"}};
    day.worldEvents = {
        WorldEvent{"life:1", WorldEvent::Kind::exercise, evening, std::nullopt, std::nullopt, "2024-05-01"}};
    day.hasTaskArchive = true;
    day.writtenBy = WrittenBy{"1.0.0", "3", "abc", "def", false};
    EXPECT_EQ(roundTrip(day), day);

    kit::Json json = kit::toJson(day);
    // A string where an object belongs loses only the provenance; the rest of the day still loads.
    // `sameContent` therefore ignores `writtenBy`, while `==` takes it into account.
    json["writtenBy"] = "a build";
    const LifeDayArchive read = kit::fromJson<LifeDayArchive>(json);
    EXPECT_FALSE(read.writtenBy.has_value());
    EXPECT_TRUE(read.sameContent(day));
    EXPECT_NE(read, day);

    // `writtenBy` is not among these keys, as it may be absent. The others must throw when
    // missing, even the lists, so a truncated archive is not mistaken for an empty day.
    for (const char* key : {"schemaVersion", "dayKey", "workSessions", "eveningReviews", "lifeEvents",
                            "worldEvents", "tasks", "hasTaskArchive"}) {
        kit::Json missing = kit::toJson(day);
        missing.erase(key);
        EXPECT_THROW((void)kit::fromJson<LifeDayArchive>(missing), kit::JsonDecodingError) << key;
    }
}

} // namespace
