/*
 * Checks the small functions that ranking rests on: bringing typed text into a comparable form,
 * recognising seeds and group keys, spreading seeds over the days, naming the hours and listing
 * try lengths. None of them takes a snapshot or a clock, so the tests are mostly tables of inputs
 * and expected values. Seeds are recognised despite case, end punctuation and doubled spaces, so a
 * change to normalising can also move seed ids and group keys.
 */
#include "tessavin/suggestions/StartSuggestions.hpp"
#include "tessavin/suggestions/TryDurations.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace tessavin;
namespace S = tessavin::StartSuggestions;

TEST(StartSuggestionText, NormalisedForm)
{
    // Pairs of spaces are replaced from left to right without rereading: three spaces are one pair
    // and one left over, giving two, and four are two pairs, also giving two.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"  Drink a glass of water.  ", "drink a glass of water"},
        {"\n\t“喝一杯水！”\u3000", "喝一杯水"},      // quotes, full-width punctuation and spaces at the ends
        {"站起来，伸展一分钟", "站起来,伸展一分钟"}, // "，" becomes ","
        {"a  b", "a b"},
        {"a   b", "a  b"}, // one pass: three spaces become two
        {"a    b", "a  b"},
        {"...!?", ""},
        {"ÉCOLE", "école"},
        {"İstanbul", "i\u0307stanbul"}, // the full, locale-free lowercase mapping
        {"(a) b", "a) b"},              // only the ends are trimmed; "(" is punctuation
        {"$5", "$5"},                   // a currency sign is a symbol, not punctuation
        {"\xff"
         "abc",
         "\xff"
         "abc"}, // ill-formed bytes stop the trimming ...
    };
    for (const auto& [text, form] : rows) {
        // The literal is split because the hex escape would otherwise take "abc" as further
        // digits. front() needs a non-empty text, which every row has.
        if (text.front() == '\xff') {
            // ... and are not lost: they become U+FFFD when lowercased.
            EXPECT_EQ(S::normalised(text), "\uFFFD"
                                           "abc");
            continue;
        }
        EXPECT_EQ(S::normalised(text), form) << text;
    }
}

TEST(StartSuggestionText, RecognisingSeedsAndGroupKeys)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows{
        {"喝一杯水", "water"},
        {"Drink a glass of water", "water"},
        {"DRINK A GLASS OF WATER", "water"},
        {"  drink a glass of water. ", "water"},
        {"站起来,伸展一分钟", "stretch"},
        {"站起来，伸展一分钟", "stretch"},
        {"喝一杯水吧", std::nullopt},
        {"Drink a glass of  water", "water"},       // two spaces become one ...
        {"Drink a glass of   water", std::nullopt}, // ... but three become two
        {"", std::nullopt},
    };
    for (const auto& [text, id] : rows)
        EXPECT_EQ(S::seedID(text), id) << text;

    // The prefixes keep the two kinds of key apart: an intention typed as "seed:water" gets a text
    // key and does not join the water seed's group.
    EXPECT_EQ(S::groupKey("Drink a glass of water"), "seed:water");
    EXPECT_EQ(S::groupKey("喝一杯水"), "seed:water");
    EXPECT_EQ(S::groupKey("  Write the Report! "), "text:write the report");
    EXPECT_EQ(S::groupKey("seed:water"), "text:seed:water");
}

TEST(StartSuggestionRotation, IsFnv1aMixedToAFractionOfTheDay)
{
    // Compared exactly, with no tolerance, so a change to the hash or its mixing fails here.
    EXPECT_EQ(S::rotation("2025-01-15", "water"), 0.7947867895283943);
    // The same inputs give the same number; another day or another seed a different one.
    EXPECT_EQ(S::rotation("2025-01-15", "water"), S::rotation("2025-01-15", "water"));
    EXPECT_NE(S::rotation("2025-01-16", "water"), S::rotation("2025-01-15", "water"));
    EXPECT_NE(S::rotation("2025-01-15", "stretch"), S::rotation("2025-01-15", "water"));
    for (const StartSeed& seed : S::catalogue()) {
        for (const char* day : {"2025-01-15", "1999-12-31", "", "2025-01-15\xff"}) {
            const double r = S::rotation(day, seed.id);
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, 1.0);
        }
    }
}

TEST(StartSuggestionMoments, HoursOfTheDay)
{
    // Both edge hours of the four daytime ranges are listed. Whatever lies outside 5 to 21 is
    // night, even numbers that are no hour, such as -1.
    const std::vector<std::pair<int, StartMoment>> rows{
        {4, StartMoment::night},      {5, StartMoment::morning},
        {10, StartMoment::morning},   {11, StartMoment::midday},
        {13, StartMoment::midday},    {14, StartMoment::afternoon},
        {17, StartMoment::afternoon}, {18, StartMoment::evening},
        {21, StartMoment::evening},   {22, StartMoment::night},
        {0, StartMoment::night},      {24, StartMoment::night},
        {-1, StartMoment::night},     {std::numeric_limits<int>::max(), StartMoment::night},
    };
    for (const auto& [hour, moment] : rows)
        EXPECT_EQ(startMomentOf(hour), moment) << hour;
    for (StartMoment moment : allStartMoments)
        EXPECT_EQ(parseStartMoment(toString(moment)), moment);
    EXPECT_EQ(parseStartMoment("noon"), std::nullopt);
}

TEST(TryDurations, RegularLengths)
{
    // A finite preferred length is slotted into the four fixed ones in ascending order unless
    // already there: 12.5 lands between 5 and 15, while 25 adds nothing. NaN and infinity are left
    // out; a NaN in the list would also make the comparison below fail, as it equals nothing.
    const std::vector<std::pair<double, std::vector<double>>> rows{
        {25, {5, 15, 25, 40}},
        {40, {5, 15, 25, 40}},
        {12.5, {5, 12.5, 15, 25, 40}},
        {1, {1, 5, 15, 25, 40}},
        {90, {5, 15, 25, 40, 90}},
        {std::nan(""), {5, 15, 25, 40}},
        {std::numeric_limits<double>::infinity(), {5, 15, 25, 40}},
    };
    for (const auto& [preferred, lengths] : rows)
        EXPECT_EQ(TryDurations::regular(preferred), lengths) << preferred;
}

} // namespace
