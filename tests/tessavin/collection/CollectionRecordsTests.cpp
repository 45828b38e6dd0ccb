/*
 * Checks the collection's small value types: days, milestone and kind names, keepsakes and the
 * ledger. Each test builds its own values in memory and compares the outcome of JSON coding, name
 * parsing or merging, so the tests share no state and need no order.
 */
#include "CollectionFixtures.hpp"
#include "tessavin/collection/CollectionEntry.hpp"
#include "tessavin/collection/CollectionLedger.hpp"
#include "tessavin/collection/CollectionModel.hpp"

using namespace collection_test;

TEST(CollectionRecords, DayJson)
{
    EXPECT_EQ(kit::toJson(CollectionDay("2026-10-01")).dump(), R"({"key":"2026-10-01"})");
    // The flag is written only when true, and a document without it reads back as a day with the
    // flag off.
    EXPECT_EQ(kit::toJson(CollectionDay("2026-10-01", true)).dump(),
              R"({"key":"2026-10-01","onOrBefore":true})");
    EXPECT_EQ(kit::fromJson<CollectionDay>(kit::parseJson(R"({"key":"2026-10-01"})")),
              CollectionDay("2026-10-01"));
    // The key is required and must be a string: a flag alone or a numeric key throws instead of
    // yielding a default day.
    EXPECT_THROW(kit::fromJson<CollectionDay>(kit::parseJson(R"({"onOrBefore":true})")),
                 kit::JsonDecodingError);
    EXPECT_THROW(kit::fromJson<CollectionDay>(kit::parseJson(R"({"key":3})")), kit::JsonDecodingError);
}

TEST(CollectionRecords, MilestonesAndKinds)
{
    EXPECT_EQ(allJourneyMilestones().size(), 17u);
    EXPECT_EQ(toString(allJourneyMilestones()[16]), "backAfterAWhile");
    EXPECT_EQ(parseJourneyMilestone("firstFloat"), JourneyMilestone::firstFloat);
    // Names match by exact case; an empty or differently cased name gives no value rather than an
    // error.
    EXPECT_EQ(parseJourneyMilestone("FirstFloat"), std::nullopt);
    EXPECT_EQ(parseJourneyMilestone(""), std::nullopt);
    EXPECT_EQ(parseCollectionEntryKind("journey"), CollectionEntry::Kind::journey);
    EXPECT_EQ(parseCollectionEntryKind("Life"), std::nullopt);
    EXPECT_EQ(CollectionModel::empty, CollectionModel());
}

TEST(CollectionRecords, KeepsakesShownAndTheirIds)
{
    CollectionKeepsake keepsake;
    keepsake.id = *kit::UUID::parse("ABCDEF01-2345-6789-ABCD-EF0123456789");
    keepsake.state = CollectionKeepsake::State::from("archived");
    EXPECT_EQ(keepsake.state.kind, CollectionKeepsake::State::Case::other);
    EXPECT_EQ(keepsake.state.other, "archived");
    EXPECT_FALSE(keepsake.isShown());
    keepsake.state = CollectionKeepsake::State::from("pending");
    EXPECT_FALSE(keepsake.isShown());
    // A pending keepsake counts as shown once relaySubmittedAt is set. The time stays set for the
    // failed state below, which hides the keepsake all the same.
    keepsake.relaySubmittedAt = kit::Date{1};
    EXPECT_TRUE(keepsake.isShown());
    keepsake.state = CollectionKeepsake::State::from("failed");
    EXPECT_FALSE(keepsake.isShown());
    keepsake.state = CollectionKeepsake::State::from("ready");
    EXPECT_TRUE(keepsake.isShown());
    // Entry ids use the lowercase UUID, though it was parsed from uppercase.
    EXPECT_EQ(keepsake.entryID(), "keepsake.abcdef01-2345-6789-abcd-ef0123456789");
    EXPECT_EQ(CollectionKeepsake::Source::from("tripoLibrary").kind,
              CollectionKeepsake::Source::Case::tripoLibrary);
    EXPECT_EQ(CollectionKeepsake::Source::from(""),
              (CollectionKeepsake::Source{CollectionKeepsake::Source::Case::other, ""}));
}

TEST(CollectionRecords, MergeUnderTheFileKeepsTheFilesDays)
{
    CollectionLedger mine("2026-10-05");
    mine.firstSeen["life.1"] = CollectionDay("2026-10-05");
    mine.firstSeen["life.2"] = CollectionDay("2026-10-05");
    mine.reached["firstFloat"] = CollectionDay("2026-10-05");
    mine.announced = {"firstFloat"};
    CollectionLedger file("2026-10-01");
    file.firstSeen["life.1"] = CollectionDay("2026-10-02", true);
    file.reached["threeDays"] = CollectionDay("2026-10-03");
    file.announced = {"threeDays", "firstFloat"};
    const CollectionLedger merged = mine.mergedUnder(file);
    EXPECT_EQ(merged.startedDayKey, "2026-10-01");
    // Both ledgers hold life.1, and the file's day wins together with its flag; life.2 exists only
    // in mine and is carried over.
    EXPECT_EQ(merged.firstSeen.at("life.1"), CollectionDay("2026-10-02", true));
    EXPECT_EQ(merged.firstSeen.at("life.2"), CollectionDay("2026-10-05"));
    EXPECT_EQ(merged.reached.size(), 2u);
    // firstFloat is in both lists but is kept once.
    EXPECT_EQ(merged.announced, (std::vector<std::string>{"firstFloat", "threeDays"}));
}
