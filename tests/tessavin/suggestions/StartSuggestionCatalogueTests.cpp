/*
 * Guards the built-in catalogue of start suggestions against edits that would break its lookups,
 * filters or translations. The tests walk the catalogue and feed each seed's texts back through
 * the recognising functions, expecting to arrive at the same seed. Others compare the seeds that
 * fit given minutes and times of day with exact lists, so changing a range or adding a seed can
 * require new expectations. The last test reads the translation file from the source tree and ties
 * it to the texts in code.
 */
#include "SuggestionTestSupport.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include "TestPaths.hpp"

namespace {

using namespace tessavin;
namespace S = tessavin::StartSuggestions;
using Kind = StartSuggestion::Reason::Kind;

// Keeps catalogue order, which the exact lists in the tests below rely on. A seed must pass both
// tests: its range contains the minutes, and it suits the moment.
std::vector<std::string> seedsFitting(double minutes, StartMoment moment)
{
    std::vector<std::string> fitting;
    for (const StartSeed& seed : S::catalogue())
        if (seed.minutes.contains(minutes) && seed.suits(moment))
            fitting.push_back(seed.id);
    return fitting;
}

TEST(StartSeedCatalogue, HoldsTwentyFiveSeedsEachRecognisedAsItselfInBothLanguages)
{
    const std::vector<StartSeed>& seeds = S::catalogue();
    // Fatal on a mismatch, because front() and back() on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(seeds.size(), 25u);
    EXPECT_EQ(seeds.front().id, "first-sentence");
    EXPECT_EQ(seeds.back().id, "learn-one");

    std::set<std::string> idSet;
    // Holds both languages of all seeds together. If two texts normalised to the same string, the
    // set would end up smaller than 50.
    std::set<std::string> normalisedTexts;
    for (const StartSeed& seed : seeds) {
        idSet.insert(seed.id);
        // Across both languages: a text of one seed may not be recognised as another seed.
        normalisedTexts.insert(S::normalised(seed.text));
        normalisedTexts.insert(S::normalised(seed.english));
        EXPECT_EQ(S::seedID(seed.text), seed.id) << seed.text;
        EXPECT_EQ(S::seedID(seed.english), seed.id) << seed.english;
        // The group key goes through the recognised seed, not the wording, so both "seed:" and the
        // id are expected even for the English text.
        EXPECT_EQ(S::groupKey(seed.english), "seed:" + seed.id);
        // Compares addresses: the lookup must return the catalogue's own element, not an equal
        // copy.
        EXPECT_EQ(S::seed(seed.id), &seed);
        EXPECT_LE(seed.minutes.lower, seed.minutes.upper) << seed.id;
        EXPECT_FALSE(seed.keepsakeHint.empty()) << seed.id;
        // Body care is determined in two ways, from the seed and from words in its text, and the
        // two must agree. A reworded seed can break this.
        EXPECT_EQ(seed.isBody(), S::isBody(seed.text)) << seed.id;
    }
    EXPECT_EQ(idSet.size(), 25u);
    // 25 seeds with two texts each give 50 distinct entries.
    EXPECT_EQ(normalisedTexts.size(), 50u);
    EXPECT_EQ(S::seed("no-such-seed"), nullptr);
}

// Fixes the order and spelling of the categories and checks that each string parses back to its
// category.
TEST(StartSeedCatalogue, CategoriesInTheirOrderWithTheirRawValues)
{
    std::vector<std::string> raw;
    for (StartSuggestionCategory category : allStartSuggestionCategories) {
        raw.emplace_back(toString(category));
        EXPECT_EQ(parseStartSuggestionCategory(toString(category)), category);
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"write", "reply", "tidy", "chores", "body", "plan", "read",
                                             "connect", "learn"}));
    // Parsing is case-sensitive, and unknown input gives an empty result rather than a default
    // category.
    EXPECT_EQ(parseStartSuggestionCategory("Body"), std::nullopt);
    EXPECT_EQ(parseStartSuggestionCategory(""), std::nullopt);

    // Indexing creates a missing entry with 0, so a category without seeds would fail the
    // comparison below with 0 instead of throwing.
    std::map<StartSuggestionCategory, int> counts;
    for (const StartSeed& seed : S::catalogue())
        ++counts[seed.category];
    EXPECT_EQ(counts[StartSuggestionCategory::body], 4);
    EXPECT_EQ(counts[StartSuggestionCategory::learn], 1);
}

TEST(StartSeedCatalogue, MinutesAndMomentsDecideWhatFits)
{
    // Any time of day: the short seeds that fit 1 or 2 minutes.
    const std::vector<std::string> tiny{"one-shirt", "water", "stretch", "mind-note", "hello"};
    for (double minutes : {1.0, 2.0}) {
        EXPECT_EQ(seedsFitting(minutes, StartMoment::morning), tiny);
        EXPECT_EQ(seedsFitting(minutes, StartMoment::evening), tiny);
        // At night "hello" drops out, while the other four stay in the same order.
        EXPECT_EQ(seedsFitting(minutes, StartMoment::night),
                  (std::vector<std::string>{"one-shirt", "water", "stretch", "mind-note"}));
    }
    // At 240 minutes four seeds fit in the morning, at midday and in the afternoon, and three at
    // the remaining moments.
    for (StartMoment moment : allStartMoments)
        EXPECT_EQ(seedsFitting(240, moment).size(), moment == StartMoment::morning ||
                                                            moment == StartMoment::midday ||
                                                            moment == StartMoment::afternoon
                                                        ? 4u
                                                        : 3u); // "one-section" is not for evenings or nights
    EXPECT_EQ(seedsFitting(240, StartMoment::morning),
              (std::vector<std::string>{"one-section", "one-drawer", "one-chapter", "learn-one"}));
    // No seed's range reaches 300 minutes, so the result is empty rather than the nearest match.
    EXPECT_TRUE(seedsFitting(300, StartMoment::morning).empty());

    const StartSeed& dishes = *S::seed("five-dishes");
    const StartSeed& tomorrow = *S::seed("tomorrow-three");
    // Goes through all 24 hours to test the borders between moments as well as the seeds.
    for (int hour = 0; hour < 24; ++hour) {
        const StartMoment moment = startMomentOf(hour);
        EXPECT_EQ(dishes.suits(moment), !(moment == StartMoment::morning || moment == StartMoment::afternoon))
            << hour;
        // suits sees only the moment, not the hour. For this to hold, startMomentOf must change
        // moment at 5 and at 14; hour 4 fits, 5 to 13 do not, and 14 fits again.
        EXPECT_EQ(tomorrow.suits(moment), hour < 5 || hour >= 14) << hour;
        EXPECT_TRUE(S::seed("desk-patch")->suits(moment));
    }
}

// Matching ignores case and looks for a listed word anywhere in the text, so "WALK" counts, and so
// does the start of "Walkthrough".
TEST(StartSeedCatalogue, BodyWordsMarkAnyTextAsBodyCare)
{
    const std::vector<std::pair<std::string, bool>> rows{
        {"Take a WALK after lunch", true},
        {"下午去公园散步", true},
        {"先喝水再说", true},
        {"  stretch  ", true},
        {"Glass of Water please", true},
        {"站起来,伸展一分钟", true}, // the stretch seed with an ASCII comma
        {"写周报", false},
        {"Walkthrough of the code", true}, // a plain substring, as stated
        {"", false},
    };
    for (const auto& [text, body] : rows)
        EXPECT_EQ(S::isBody(text), body) << text;
    // The count and both ends of the list are fixed, with a Chinese word first and an English one
    // last.
    EXPECT_EQ(S::bodyWords().size(), 11u);
    EXPECT_EQ(S::bodyWords().front(), "喝水");
    EXPECT_EQ(S::bodyWords().back(), "walk");
}

TEST(StartSeedCatalogue, ReasonLabelsAndTheirOrder)
{
    // A label is a template: 25 and 3 minutes give the same text with {0} still in it, and the
    // number is available separately through minutes().
    const std::vector<std::pair<StartSuggestion::Reason, std::string_view>> rows{
        {StartSuggestion::Reason::fitsMinutes(25), "适合 {0} 分钟"},
        {StartSuggestion::Reason::fitsMinutes(3), "适合 {0} 分钟"},
        {StartSuggestion::Reason::of(Kind::lastNight), "昨晚留下"},
        {StartSuggestion::Reason::of(Kind::leftLastTime), "上次留下"},
        {StartSuggestion::Reason::of(Kind::unfinished), "上次没做完"},
        {StartSuggestion::Reason::of(Kind::starred), "今天重要的事"},
        {StartSuggestion::Reason::of(Kind::fromList), "待办里的"},
        {StartSuggestion::Reason::of(Kind::oftenFinished), "你常做完的"},
        {StartSuggestion::Reason::of(Kind::body), "身体照顾一下"},
        {StartSuggestion::Reason::of(Kind::suitsHour), "适合这个时候"},
    };
    for (const auto& [reason, label] : rows)
        EXPECT_EQ(reason.label(), label);

    const std::array<std::string_view, 9> order{"昨晚留下",      "上次留下",     "上次没做完",
                                                "今天重要的事",  "待办里的",     "你常做完的",
                                                "适合 {0} 分钟", "身体照顾一下", "适合这个时候"};
    // Nine labels for ten rows, since the two fitsMinutes rows share one. That label comes seventh
    // here although it leads the rows above.
    EXPECT_EQ(StartSuggestion::Reason::allLabels(), order);

    EXPECT_EQ(StartSuggestion::Reason::fitsMinutes(25).minutes(), 25);
    EXPECT_EQ(StartSuggestion::Reason::of(Kind::body).minutes(), std::nullopt);
    EXPECT_EQ(StartSuggestion::Reason::fitsMinutes(25), StartSuggestion::Reason::fitsMinutes(25));
    // Equality takes in the minutes, so two reasons with the same label can still differ.
    EXPECT_NE(StartSuggestion::Reason::fitsMinutes(25), StartSuggestion::Reason::fitsMinutes(26));
    EXPECT_NE(StartSuggestion::Reason::of(Kind::body), StartSuggestion::Reason::of(Kind::suitsHour));
}

// Labels and Chinese seed texts serve as keys in the translation table, so rewording one in code
// without changing its key in the file fails here.
TEST(StartSeedCatalogue, TheTranslationTableGivesEachSeedItsEnglishTextAndEachLabelAnEntry)
{
    std::ifstream in(std::filesystem::path(SORELLE_SOURCE_DIR) / "resources/Localizable.json",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // If the file cannot be opened, the buffer is empty and parse throws, which fails the test
    // instead of passing with nothing checked.
    const nlohmann::json table = nlohmann::json::parse(bytes.str());
    for (const StartSeed& seed : S::catalogue()) {
        // Must be fatal: on a const JSON object, operator[] with a missing key is undefined
        // behaviour, so the next line may run only once the key is known to exist.
        ASSERT_TRUE(table.contains(seed.text)) << seed.text;
        EXPECT_EQ(table[seed.text].get<std::string>(), seed.english);
    }
    for (std::string_view label : StartSuggestion::Reason::allLabels())
        EXPECT_TRUE(table.contains(std::string(label))) << label;
    // The translation has to keep {0}, or the number of minutes would have no place in the English
    // text.
    EXPECT_EQ(table["适合 {0} 分钟"].get<std::string>().find("{0}") != std::string::npos, true);
}

} // namespace
