/*
 * Pins the rules and stored JSON form of the world's ecosystem records. Enumerations are checked
 * as texts, then the pure computations (clamped limits, fade-in, eruption time, random draws)
 * against tables of worked values. The JSON tests send records through encoded text and back, then
 * feed damaged JSON to the readers and compare the key path in the error. Enumeration-keyed maps
 * come last, since they are stored as flat arrays instead of objects. The two helper templates for
 * failing keys and round trips serve the record tests.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/ecosystem/WorldDirectorLimits.hpp"
#include "tessavin/ecosystem/WorldDiscoveryFact.hpp"
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"
#include "tessavin/ecosystem/WorldInstancePhase.hpp"
#include "tessavin/ecosystem/WorldIntroductionBudget.hpp"
#include "tessavin/ecosystem/WorldSettlement.hpp"
#include "tessavin/ecosystem/WorldSettlementBudget.hpp"
#include "tessavin/ecosystem/WorldSuccessionClock.hpp"
#include "tessavin/ecosystem/WorldThemeInfluence.hpp"
#include "tessavin/ecosystem/WorldVolcanoEvent.hpp"
#include "tessavin/world/WorldDirectorError.hpp"
#include "tessavin/world/WorldDraw.hpp"
#include "tessavin/world/WorldEcosystemContext.hpp"
#include "tessavin/world/WorldLifeCue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tessavin {
namespace {

using kit::Json;

using world_test::inf;
using world_test::nan;

/// The key path named by the error a reader throws, or "(read)" when it reads.
template <class T> std::string failingKey(const Json& json)
{
    // The root is named "r", so a bad member shows up as "r.scale" and a wrong root as plain "r".
    // Only decoding errors are caught; another exception type escapes and fails the calling test.
    try {
        (void)kit::fromJson<T>(json, "r");
        return "(read)";
    } catch (const kit::JsonDecodingError& error) {
        return error.keyPath();
    }
}

// Goes through encoded text, not just the Json value, so digits lost in writing or parsing numbers
// also break equality.
template <class T> T roundTrip(const T& value)
{
    return kit::fromJson<T>(kit::parseJson(kit::encodeJson(kit::toJson(value))));
}

// --- enumerations ----------------------------------------------------------------------------------------

template <class E, std::size_t N> std::vector<std::string> texts(const std::array<E, N>& cases)
{
    // Besides collecting the texts in case order, reads each case back from its JSON form, so
    // every enumeration passed in gets a round-trip check as well.
    std::vector<std::string> result;
    for (E value : cases) {
        result.emplace_back(toString(value));
        EXPECT_EQ(kit::fromJson<E>(kit::toJson(value)), value);
    }
    return result;
}

TEST(WorldEnumerations, storedTextsAreTheCaseNamesInDeclarationOrder)
{
    using V = std::vector<std::string>;
    // These texts are what stored records hold. Changing one makes older data unreadable, because
    // readers refuse texts they don't know. The lists also fix the order, so a new case has to be
    // added here at its declared position.
    EXPECT_EQ(texts(allWorldEcosystemContextCases()), (V{"ambient", "working", "resting"}));
    EXPECT_EQ(texts(allWorldEncounterKindCases()), (V{"lanternTide", "windowWind", "orbitalVisitor"}));
    EXPECT_EQ(texts(allWorldHabitatCases()), (V{"water", "land", "space"}));
    EXPECT_EQ(texts(allWorldInstancePhaseCases()), (V{"arriving", "resident", "departing", "finished"}));
    EXPECT_EQ(texts(allWorldLifeThemeCases()),
              (V{"importantWork", "recovery", "movement", "meditation", "dayClosed"}));
    EXPECT_EQ(texts(allWorldSettlementCauseCases()),
              (V{"founding", "natural", "importantWork", "recovery", "movement", "meditation", "dayClosed"}));
    EXPECT_EQ(texts(allWorldDirectorErrorCases()), (V{"unsupportedVersion", "invalidState"}));
}

TEST(WorldEnumerations, unknownTextsAndOtherTypesDoNotRead)
{
    // Matching is exact: a capital first letter or an empty text fails, and the number 0 is not
    // taken as the first case.
    for (const Json& json :
         {Json("reef"), Json("LanternTide"), Json(""), Json(0), Json(nullptr), Json::array()}) {
        EXPECT_THROW(kit::fromJson<WorldEncounterKind>(json), kit::JsonDecodingError) << json.dump();
    }
    // The parse functions report failure through their result instead of throwing. They neither
    // ignore case nor trim the leading space.
    EXPECT_FALSE(parseWorldLifeTheme("dayclosed"));
    EXPECT_FALSE(parseWorldSettlementCause(" natural"));
}

TEST(WorldEnumerations, themedCausesFollowTheThemes)
{
    // Each of the five themes has a cause with the same text. The causes "founding" and "natural"
    // have no theme and so are missing here.
    const std::map<WorldLifeTheme, WorldSettlementCause> expected = {
        {WorldLifeTheme::importantWork, WorldSettlementCause::importantWork},
        {WorldLifeTheme::recovery, WorldSettlementCause::recovery},
        {WorldLifeTheme::movement, WorldSettlementCause::movement},
        {WorldLifeTheme::meditation, WorldSettlementCause::meditation},
        {WorldLifeTheme::dayClosed, WorldSettlementCause::dayClosed},
    };
    for (const auto& [theme, cause] : expected) {
        EXPECT_EQ(settlementCause(theme), cause);
        EXPECT_EQ(toString(settlementCause(theme)), toString(theme));
    }
}

// --- pure computations -----------------------------------------------------------------------------------

TEST(WorldDirectorLimits, clampTable)
{
    struct Case {
        std::int64_t instances, encounters;
        double initial, minimum, maximum;
        std::int64_t wantInstances, wantEncounters;
        double wantInitial, wantMinimum, wantMaximum;
    };
    // Instances clamp to 0..36, encounters to 0..3, the initial delay to 5..3600 and the minimum
    // interval to 180..3600. Non-finite delays and intervals fall back to 30, 240 and 480 instead
    // of going to the nearest bound. The maximum interval is capped at 7200 and then raised to at
    // least the minimum. In the fourth row, an infinite maximum becomes 480 and is lifted to 600
    // by the minimum; in the last row, 4000 drops to 3600 and pulls the maximum of 3000 up with
    // it.
    const Case cases[] = {
        {40, -1, 2, nan, 100, 36, 0, 5, 240, 240},
        {36, 3, 30, 240, 480, 36, 3, 30, 240, 480}, // the application's limits pass unchanged
        {0, 0, inf, 200, inf, 0, 0, 30, 200, 480},
        {5, 9, 10000, 600, inf, 5, 3, 3600, 600, 600},
        {-5, 2, -inf, inf, 9000, 0, 2, 30, 240, 7200},
        {1, 1, 5, 100, nan, 1, 1, 5, 180, 480},
        {1, 1, 3600, 4000, 3000, 1, 1, 3600, 3600, 3600},
    };
    for (const Case& c : cases) {
        const WorldDirectorLimits limits(c.instances, c.encounters, c.initial, c.minimum, c.maximum);
        EXPECT_EQ(limits.maximumInstances(), c.wantInstances);
        EXPECT_EQ(limits.maximumEncounters(), c.wantEncounters);
        EXPECT_EQ(limits.initialDelay(), c.wantInitial);
        EXPECT_EQ(limits.minimumInterval(), c.wantMinimum);
        EXPECT_EQ(limits.maximumInterval(), c.wantMaximum);
    }
}

TEST(WorldDirectorLimits, storedLimitsAreReadWithoutTheClamp)
{
    const Json json = {{"maximumInstances", 99},
                       {"maximumEncounters", -4},
                       {"initialDelay", 4},
                       {"minimumInterval", 1.5},
                       {"maximumInterval", 1e6}};
    const auto limits = kit::fromJson<WorldDirectorLimits>(json);
    EXPECT_EQ(limits, WorldDirectorLimits::asStored(99, -4, 4, 1.5, 1e6));
    // The public constructor would turn the same numbers into 36, 0, 5, 180 and 7200, so equality
    // with the unclamped form proves the reader bypasses it.
    EXPECT_NE(limits, WorldDirectorLimits(99, -4, 4, 1.5, 1e6));
    EXPECT_EQ(roundTrip(limits), limits);
}

TEST(WorldSettlement, growthFadesInOverNinetySeconds)
{
    const WorldSettlement settlement{7, 1000, 0, WorldSettlementCause::natural};
    struct Case {
        double at;
        bool reducedMotion;
        double want;
    };
    // The curve is smooth, not linear: with t = elapsed / 90, growth is t * t * (3 - 2 * t). At
    // 1022.5, t is 0.25 and growth is 0.0625 * 2.5 = 0.15625. Times before the settlement give 0
    // and times past 90 seconds give 1. Reduced motion skips the fade, even before the start, and
    // a non-finite time shows the settlement fully grown.
    const Case cases[] = {
        {1045, false, 0.5}, {990, false, 0}, {1000, false, 0}, {1090, false, 1}, {5000, false, 1},
        {990, true, 1},     {nan, false, 1}, {inf, false, 1},  {-inf, false, 1}, {1022.5, false, 0.15625},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(settlement.growth(c.at, c.reducedMotion), c.want) << c.at;
    // A settlement time that is not a number also counts as fully grown, so a damaged record does
    // not stay invisible.
    EXPECT_EQ(WorldSettlement({7, nan, 0, WorldSettlementCause::natural}).growth(10, false), 1);
}

TEST(WorldVolcanoEvent, elapsedStaysWithinTheEruption)
{
    const WorldVolcanoEvent event{"volcano-1f-0", 500};
    // At 700 the raw difference is 200, which is capped at the duration of 120; at 495 it is -5,
    // which becomes 0. Non-finite times give 0, so positive infinity does not count as the end of
    // the eruption.
    const std::pair<double, double> cases[] = {{700, 120}, {495, 0}, {560, 60},
                                               {inf, 0},   {nan, 0}, {-inf, 0}};
    for (const auto& [at, want] : cases)
        EXPECT_EQ(event.elapsed(at), want) << at;
    EXPECT_EQ(WorldVolcanoEvent({"v", nan}).elapsed(10), 0);
    EXPECT_EQ(WorldVolcanoEvent::duration, 120);
}

TEST(WorldEcosystemInstance, endsAtAddsTheThreeDurations)
{
    WorldEcosystemInstance instance;
    // 100 + 20 + 900 + 25 = 1045. The three durations follow one another without overlap.
    instance.startsAt = 100;
    instance.arrivalDuration = 20;
    instance.residentDuration = 900;
    instance.departureDuration = 25;
    EXPECT_EQ(instance.endsAt(), 1045);
}

TEST(WorldDraw, splitMixAndTags)
{
    EXPECT_EQ(WorldDraw::draw(0), 0xe220a8397b1dcdafULL); // the generator's well-known first output
    // A tag packs the characters' ASCII bytes into one integer, first character highest: "found"
    // is 66 6f 75 6e 64. Seven letters still fit in 64 bits.
    EXPECT_EQ(WorldDraw::tag("found"), 0x666f756e64ULL);
    EXPECT_EQ(WorldDraw::tag("volcano"), 0x766f6c63616e6fULL);
    for (std::uint64_t x : {0ULL, 1ULL, 0xffffffffffffffffULL, 0x666f756e64ULL}) {
        const double u = WorldDraw::unit(x);
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        // Dropping 11 bits leaves 53, the precision of a double, and the divisor is 2 to the 53rd.
        // The conversion is therefore exact and the largest result stays just below 1; dividing
        // all 64 bits could round up to 1.
        EXPECT_EQ(u, static_cast<double>(WorldDraw::draw(x) >> 11) / 9007199254740992.0);
    }
}

// --- JSON forms of the records ---------------------------------------------------------------------------

WorldEcosystemInstance sampleInstance()
{
    // Values are matched by position, so this list must follow the record's order. The last one is
    // the largest unsigned 64-bit number, which a double or a signed integer cannot hold.
    return {"enc-3-0",
            "enc-3",
            WorldEncounterKind::orbitalVisitor,
            45,
            WorldHabitat::space,
            100.25,
            20,
            900,
            25,
            7.5,
            1.125,
            0.8,
            18446744073709551615ULL};
}

TEST(WorldRecordsJson, everyRecordReadsBackEqual)
{
    EXPECT_EQ(roundTrip(sampleInstance()), sampleInstance());
    const WorldDiscoveryFact fact{45, "enc-3-0", 130.1, 4000.000001, 1};
    EXPECT_EQ(roundTrip(fact), fact);
    const WorldLifeCue cue{"cue-1", WorldLifeTheme::movement, "2025-03-01"};
    EXPECT_EQ(roundTrip(cue), cue);
    const WorldThemeInfluence influence{"2025-03-01", 1e10 / 3};
    EXPECT_EQ(roundTrip(influence), influence);
    // 0.1 + 0.2 is not the same double as 0.3, so a writer that shortens the digits too far would
    // fail here.
    const WorldIntroductionBudget full{"2025-03-01", 1, 0.1 + 0.2, 46, "enc-9"};
    EXPECT_EQ(roundTrip(full), full);
    const WorldSettlementBudget budget{"2025-03-01", 2, 31536000000.0};
    EXPECT_EQ(roundTrip(budget), budget);
    // 5e-324 is the smallest positive double and would become zero if the text form lost it. The
    // two nested lists cover records inside a record, and the pending entries are out of asset
    // order to show that list order survives.
    const WorldSuccessionClock clock{
        5e-324,
        12.0,
        {{WorldLifeTheme::dayClosed, "2025-03-01", 600}},
        {{13, 90000, 123.5, WorldSettlementCause::movement}, {3, 91000, 124, WorldSettlementCause::natural}}};
    EXPECT_EQ(roundTrip(clock), clock);
    const WorldVolcanoEvent volcano{"volcano-abc-2", 1e-7};
    EXPECT_EQ(roundTrip(volcano), volcano);
}

TEST(WorldRecordsJson, routeSeedIsExactToTheLastDigit)
{
    const std::string text = kit::encodeJson(kit::toJson(sampleInstance()));
    // Looks at the text itself, since a seed written in exponent or floating form would already
    // have lost its last digits.
    EXPECT_NE(text.find("\"routeSeed\":18446744073709551615"), std::string::npos) << text;
    Json json = kit::toJson(sampleInstance());
    // One below the maximum. As a double both values would round to 2 to the 64th, so reading this
    // one exactly rules out a detour through floating point.
    json["routeSeed"] = kit::parseJson("18446744073709551614");
    EXPECT_EQ(kit::fromJson<WorldEcosystemInstance>(json).routeSeed, 18446744073709551614ULL);

    // Covers a negative, a fraction, one past the maximum and a quoted number. Even 1e3 is
    // refused, although its value is whole: the seed must be written as a plain integer.
    for (const char* bad : {"-1", "1.5", "18446744073709551616", "1e3", "\"7\""}) {
        json["routeSeed"] = kit::parseJson(bad);
        EXPECT_EQ(failingKey<WorldEcosystemInstance>(json), "r.routeSeed") << bad;
    }
}

TEST(WorldRecordsJson, emptyBudgetsWriteOnlyTheirCounts)
{
    // Absent optionals are left out instead of being written as null; the count is written even at
    // zero.
    EXPECT_EQ(kit::encodeJson(kit::toJson(WorldIntroductionBudget{})), R"({"presentedToday":0})");
    EXPECT_EQ(kit::encodeJson(kit::toJson(WorldSettlementBudget{})), R"({"settledToday":0})");
    EXPECT_EQ(roundTrip(WorldIntroductionBudget{}), WorldIntroductionBudget{});
    // A null optional reads as absent.
    const Json withNulls = {{"presentedToday", 1}, {"dayKey", nullptr}, {"pendingAssetNumber", nullptr}};
    EXPECT_EQ(kit::fromJson<WorldIntroductionBudget>(withNulls),
              (WorldIntroductionBudget{{}, 1, {}, {}, {}}));
}

TEST(WorldRecordsJson, strictReadersNameTheFailingKey)
{
    // The reader is a plain function pointer, so one table can hold cases for different record
    // types.
    struct Case {
        const char* name;
        std::string (*read)(const Json&);
        Json json;
        const char* key;
    };
    const Json instance = kit::toJson(sampleInstance());
    // Takes the JSON by value, so the shared sample stays intact for the other cases.
    auto without = [](Json json, const char* key) {
        json.erase(key);
        return json;
    };
    auto with = [](Json json, const char* key, Json value) {
        json[key] = std::move(value);
        return json;
    };
    // Each entry spoils one thing and expects the path to that spot. Nested lists add an index, as
    // in "r.pending[0].cause", while a wrong root has no key to add. 9223372036854775808 is 2 to
    // the 63rd, one more than a signed 64-bit asset number can hold. A null in a required member
    // fails just like a wrong type, and true is not accepted as a number.
    const Case cases[] = {
        {"instance without habitat", &failingKey<WorldEcosystemInstance>, without(instance, "habitat"),
         "r.habitat"},
        {"instance habitat sky", &failingKey<WorldEcosystemInstance>, with(instance, "habitat", "sky"),
         "r.habitat"},
        {"instance null scale", &failingKey<WorldEcosystemInstance>, with(instance, "scale", nullptr),
         "r.scale"},
        {"instance scale as text", &failingKey<WorldEcosystemInstance>, with(instance, "scale", "1"),
         "r.scale"},
        {"instance asset 2.5", &failingKey<WorldEcosystemInstance>, with(instance, "assetNumber", 2.5),
         "r.assetNumber"},
        {"instance asset beyond 64 bits", &failingKey<WorldEcosystemInstance>,
         with(instance, "assetNumber", 9223372036854775808ULL), "r.assetNumber"},
        {"instance id as number", &failingKey<WorldEcosystemInstance>, with(instance, "id", 3), "r.id"},
        {"instance is an array", &failingKey<WorldEcosystemInstance>, Json::array(), "r"},
        {"budget without count", &failingKey<WorldIntroductionBudget>, Json{{"dayKey", "2025-01-01"}},
         "r.presentedToday"},
        {"budget with wrong pending", &failingKey<WorldIntroductionBudget>,
         Json{{"presentedToday", 0}, {"pendingAssetNumber", "2"}}, "r.pendingAssetNumber"},
        {"settlement budget", &failingKey<WorldSettlementBudget>, Json{{"lastSettledAt", 5}},
         "r.settledToday"},
        {"settlement cause", &failingKey<WorldSettlement>,
         Json{{"assetNumber", 3}, {"settledAt", 0}, {"worldAgeAtSettlement", 0}, {"cause", "volcanic"}},
         "r.cause"},
        {"clock without requests", &failingKey<WorldSuccessionClock>,
         Json{{"awakeTime", 0}, {"pending", Json::array()}}, "r.requests"},
        {"clock with a bad pending", &failingKey<WorldSuccessionClock>,
         Json{{"awakeTime", 0},
              {"requests", Json::array()},
              {"pending",
               Json::array({Json{{"assetNumber", 3}, {"decidedAt", 1}, {"worldAgeAtSettlement", 1}}})}},
         "r.pending[0].cause"},
        {"cue theme", &failingKey<WorldLifeCue>,
         Json{{"id", "a"}, {"theme", "sleep"}, {"dayKey", "2025-01-01"}}, "r.theme"},
        {"limits missing interval", &failingKey<WorldDirectorLimits>,
         Json{{"maximumInstances", 1},
              {"maximumEncounters", 1},
              {"initialDelay", 5},
              {"minimumInterval", 180}},
         "r.maximumInterval"},
        {"volcano", &failingKey<WorldVolcanoEvent>, Json{{"id", "v"}, {"startsAt", true}}, "r.startsAt"},
        {"discovery", &failingKey<WorldDiscoveryFact>,
         Json{{"assetNumber", 2},
              {"firstInstanceID", "a"},
              {"firstPresentedAt", 1},
              {"worldAgeAtPresentation", 1}},
         "r.ruleVersion"},
        {"influence", &failingKey<WorldThemeInfluence>, Json{{"expiresAt", 1}}, "r.dayKey"},
    };
    // A reader that wrongly accepts its input shows up as "(read)" in place of the expected path.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.json), c.key) << c.name;
}

TEST(WorldRecordsJson, numbersReadInAnyFormAndExtraKeysAreIgnored)
{
    // 1.2e2 reads as 120, unlike the route seed, which refuses exponents. The key "startsAt2"
    // holds text, so it would cause an error if keys were matched by prefix.
    const Json json = kit::parseJson(R"({"startsAt": 1.2e2, "id": "v", "note": [1, 2], "startsAt2": "x"})");
    EXPECT_EQ(kit::fromJson<WorldVolcanoEvent>(json), (WorldVolcanoEvent{"v", 120}));
    EXPECT_EQ(kit::fromJson<WorldVolcanoEvent>(kit::parseJson(R"({"id":"v","startsAt":7})")).startsAt, 7.0);
}

// --- enumeration-keyed maps ------------------------------------------------------------------------------

using Cooldowns = std::map<WorldEncounterKind, double>;

TEST(WorldEnumerationMaps, writtenAsAlternatingKeyValueArrays)
{
    const Cooldowns two = {{WorldEncounterKind::lanternTide, 10.5}, {WorldEncounterKind::orbitalVisitor, 99}};
    const Json json = kit::toJson(two);
    ASSERT_TRUE(json.is_array());
    // Two entries give four elements, each key followed by its value. The size is asserted first
    // because the loop below reads in pairs.
    ASSERT_EQ(json.size(), 4u);
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_TRUE(json[i].is_string());
        EXPECT_TRUE(json[i + 1].is_number());
    }
    EXPECT_EQ(kit::fromJson<Cooldowns>(json), two);
    // An empty map is still an array, so its stored form keeps the same JSON type as a filled one.
    EXPECT_EQ(kit::encodeJson(kit::toJson(Cooldowns{})), "[]");

    // Pairs may come in any order; a repeated key keeps its later value.
    EXPECT_EQ(kit::fromJson<Cooldowns>(
                  kit::parseJson(R"(["orbitalVisitor", 99, "lanternTide", 1, "lanternTide", 10.5])")),
              two);
}

TEST(WorldEnumerationMaps, malformedPairArraysAreRefused)
{
    // In order: a key without a value, an unknown key, an object instead of an array, a pair the
    // wrong way round, a number given as text, a null value and a null in place of the whole map.
    // One bad pair refuses the entire map; it is not skipped.
    const char* refused[] = {
        R"(["lanternTide", 1, "windowWind"])",
        R"(["reef", 1])",
        R"({"lanternTide": 1, "orbitalVisitor": 99})",
        R"([1, "lanternTide"])",
        R"(["lanternTide", "1"])",
        R"(["lanternTide", null])",
        R"(null)",
    };
    for (const char* text : refused) {
        EXPECT_THROW(kit::fromJson<Cooldowns>(kit::parseJson(text), "cooldownUntil"), kit::JsonDecodingError)
            << text;
    }
}

} // namespace
} // namespace tessavin
