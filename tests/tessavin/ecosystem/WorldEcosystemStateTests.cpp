/*
 * Checks the saved state of the world ecosystem: how WorldDirector founds it from a seed and
 * limits, and how it travels to JSON and back. Most JSON tests start from a founded or a fully
 * filled state, edit the document, and read it again through the helpers below. Reading is lenient
 * about unknown versions, extra keys and the keys that old documents lack, but strict about types,
 * ranges and required keys, and it reports the path of the first failure. Whether a state can
 * actually be run is decided separately, by the constructor of WorldDirector.
 */
#include "tessavin/world/WorldDirectorTestSupport.hpp"

#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/world/WorldDirector.hpp"
#include "tessavin/world/WorldDirectorException.hpp"
#include "tessavin/world/WorldDraw.hpp"
#include "tessavin/world/WorldSuccession.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include "TestPaths.hpp"

namespace tessavin {
namespace {

using kit::Json;

using director_test::appLimits;

Json fixture(const std::string& name)
{
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream file(std::string(SORELLE_TEST_FIXTURES) + "/world/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return kit::parseJson(bytes.str());
}

WorldEcosystemState read(const Json& json)
{
    // The second argument is the root of the key path, so every path expected in the failure tests
    // starts with "ecosystem".
    return kit::fromJson<WorldEcosystemState>(json, "ecosystem");
}

WorldEcosystemState reread(const WorldEcosystemState& state)
{
    // Goes through encoded text and not just the Json tree, so that number formatting and parsing
    // are part of the round trip.
    return read(kit::parseJson(kit::encodeJson(kit::toJson(state))));
}

/// The key path at which reading stops, or "(read)".
std::string failingKey(const Json& json)
{
    // Only decoding errors are turned into a path. Another exception type leaves the helper and
    // fails the test.
    try {
        (void)read(json);
        return "(read)";
    } catch (const kit::JsonDecodingError& error) {
        return error.keyPath();
    }
}

/// Only the keys that every version of the document has.
Json oldestForm()
{
    Json json = kit::toJson(WorldDirector::founded(42, appLimits()));
    for (const char* key : {"introductionBudget", "settlements", "nextSettlementAt", "settlementSerial",
                            "settlementBudget", "nextVolcanoAt", "volcanoSerial", "volcano", "succession"}) {
        json.erase(key);
    }
    // With succession gone, this time is what the reader uses for succession.awakeTime. The odd
    // value makes it recognisable in the expectations.
    json["presentationTime"] = 750.25;
    return json;
}

/// A document with every field away from its fresh value.
WorldEcosystemState busyWorld()
{
    // The largest 64-bit seed shows any detour through a signed integer or a double.
    WorldEcosystemState state = WorldDirector::founded(std::numeric_limits<std::uint64_t>::max(),
                                                       WorldDirectorLimits(12, 2, 45, 300, 900));
    state.ageSeconds = 123456.789;
    state.presentationTime = 4567.125;
    state.lastLogicTick = 913;
    state.nextEncounterAt = 4800.5;
    // One above 2^63, so it neither fits a signed 64-bit integer nor survives conversion to a
    // double.
    state.encounterSerial = 9223372036854775809ULL;
    // Filled by position: a field added or moved in the struct shifts these values, so this list
    // has to change with it. The last serial is again the 64-bit maximum.
    state.instances = {
        {"e-9-0", "e-9", WorldEncounterKind::lanternTide, 2, WorldHabitat::water, 4500, 12, 600, 30, 3.25,
         0.9, 0.75, 1},
        {"e-9-1", "e-9", WorldEncounterKind::lanternTide, 4, WorldHabitat::water, 4501.5, 12, 600, 30, 110,
         1.4, 0.1, 18446744073709551615ULL},
    };
    state.discoveries = {{2, "e-9-0", 4512, 123400, 1}};
    state.cooldownUntil = {{WorldEncounterKind::lanternTide, 5100}, {WorldEncounterKind::windowWind, 0.5}};
    state.lastEncounterAt = {{WorldEncounterKind::lanternTide, 4500}};
    // The non-ASCII id checks that text outside ASCII survives encoding.
    state.consumedCueIDs = {"round-A", "rest-B", "闭眼-3"};
    state.themeInfluences = {{WorldLifeTheme::recovery, {"2025-05-02", 9000}},
                             {WorldLifeTheme::dayClosed, {"2025-05-01", 100}}};
    // Optional parts must be set here, because an absent one is not written at all and its fields
    // would go untested.
    state.introductionBudget = WorldIntroductionBudget{"2025-05-02", 1, 4512, 4, "e-9"};
    state.settlements.push_back({3, 4000, 120000, WorldSettlementCause::importantWork});
    state.settlementSerial = 1;
    state.settlementBudget = {"2025-05-02", 1, 100000};
    state.volcanoSerial = 3;
    state.volcano = WorldVolcanoEvent{"volcano-ffffffffffffffff-3", 4550};
    state.succession.awakeTime = 100500;
    state.succession.lastSettledAt = 100000;
    state.succession.requests = {{WorldLifeTheme::movement, "2025-05-02", 101100}};
    state.succession.pending = {{6, 100000, 122000, WorldSettlementCause::recovery}};
    return state;
}

TEST(WorldEcosystemStateFresh, isFoundedFromTheSeed)
{
    const WorldEcosystemState state = WorldDirector::founded(0x0123456789abcdefULL, appLimits());
    EXPECT_EQ(state.schemaVersion, 1);
    EXPECT_EQ(state.ruleVersion, 1);
    EXPECT_EQ(state.nextEncounterAt, 30);
    EXPECT_EQ(state.introductionBudget, WorldIntroductionBudget{});
    // These five founders are the whole settled set of a fresh world, which is also where the 5 in
    // the maturity of 5 / 45 comes from.
    EXPECT_EQ(state.settledAssetNumbers(), (std::set<std::int64_t>{1, 7, 24, 25, 31}));
    for (const WorldSettlement& founder : state.settlements) {
        EXPECT_EQ(founder.cause, WorldSettlementCause::founding);
        EXPECT_EQ(founder.settledAt, 0);
        EXPECT_EQ(founder.worldAgeAtSettlement, 0);
    }
    EXPECT_DOUBLE_EQ(WorldSuccession::maturity(state), 5.0 / 45.0);
    EXPECT_FALSE(state.predatesSuccession());
    // The lookup gives an empty result for a number that has not settled; 24 is a founder and is
    // found.
    EXPECT_FALSE(state.settlement(2));
    EXPECT_EQ(state.settlement(24)->assetNumber, 24);
    EXPECT_FALSE(state.volcano);

    // Each clock has its own tag, mixed into the seed, so the two draws are separate and
    // repeatable. The comparison below is exact: changing a tag or the arithmetic gives existing
    // seeds different times.
    const double u = WorldDraw::unit(state.seed ^ WorldDraw::tag("found"));
    const double v = WorldDraw::unit(state.seed ^ WorldDraw::tag("volcano"));
    EXPECT_EQ(state.nextSettlementAt, 72000 + 36000 * u);
    EXPECT_EQ(state.nextVolcanoAt, 14400 + 21600 * v);
}

TEST(WorldEcosystemStateFresh, dependsOnSeedAndLimitsOnly)
{
    // Includes the two highest seeds, which differ only in their lowest bit. The bounds follow
    // from draws between 0 and 1: 72000 + 36000 = 108000 for the settlement and 14400 + 21600 =
    // 36000 for the volcano.
    for (std::uint64_t seed : {1ULL, 2ULL, 0xfffffffffffffffeULL, 0xffffffffffffffffULL}) {
        const WorldEcosystemState a = WorldDirector::founded(seed, appLimits());
        EXPECT_EQ(a, WorldDirector::founded(seed, appLimits()));
        EXPECT_GE(a.nextSettlementAt, 72000);
        EXPECT_LE(a.nextSettlementAt, 108000);
        EXPECT_GE(a.nextVolcanoAt, 14400);
        EXPECT_LE(a.nextVolcanoAt, 36000);
        EXPECT_NE(a, WorldDirector::founded(seed ^ 1, appLimits()));
    }
    // The limits are stored in the state, so the same seed with other limits is a different state.
    EXPECT_NE(WorldDirector::founded(5, appLimits()),
              WorldDirector::founded(5, WorldDirectorLimits(36, 3, 31, 240, 480)));
}

TEST(WorldEcosystemStateFresh, foundingAnOlderWorldCapsItsClocks)
{
    WorldEcosystemState state = WorldDirector::founded(9, appLimits());
    state.ageSeconds = 5000;
    // Founding adds a delay to the clocks. Starting at the ceiling, and with an awake time that is
    // not a number, both next times must come out as the ceiling itself, neither beyond it nor
    // NaN.
    state.presentationTime = WorldDirector::timeCeiling;
    state.succession.awakeTime = std::numeric_limits<double>::quiet_NaN();
    state.succession.requests = {{WorldLifeTheme::movement, "2025-05-02", 1}};
    WorldDirector::found(state);
    EXPECT_TRUE(state.predatesSuccession());
    // Founders record the age the world had when they were placed. An age above zero is what marks
    // the world as older than its succession.
    EXPECT_EQ(state.settlement(31)->worldAgeAtSettlement, 5000);
    EXPECT_EQ(state.nextSettlementAt, WorldDirector::timeCeiling);
    EXPECT_EQ(state.nextVolcanoAt, WorldDirector::timeCeiling);
    // Founding resets the succession, so requests made before it are dropped.
    EXPECT_TRUE(state.succession.requests.empty());
}

TEST(WorldEcosystemStateDefault, isEmptyUnfoundedAndRefusedByTheDirector)
{
    const WorldEcosystemState state;
    EXPECT_EQ(state.schemaVersion, 1);
    EXPECT_EQ(state.ruleVersion, 1);
    EXPECT_EQ(state.seed, 0u);
    EXPECT_EQ(state.ageSeconds, 0);
    EXPECT_EQ(state.nextEncounterAt, 0);
    EXPECT_TRUE(state.instances.empty());
    EXPECT_TRUE(state.cooldownUntil.empty());
    EXPECT_TRUE(state.settlements.empty());
    EXPECT_EQ(state.succession, WorldSuccessionClock{});
    EXPECT_FALSE(state.introductionBudget);
    EXPECT_FALSE(state.volcano);
    // Zero limits come from asStored, which takes the numbers as they are.
    EXPECT_EQ(state.limits, WorldDirectorLimits::asStored(0, 0, 0, 0, 0));
    EXPECT_EQ(state, WorldEcosystemState());
    // An unfounded state can be written and read back; it is refused only when a director is built
    // from it.
    EXPECT_EQ(reread(state), state);
    try {
        WorldDirector director(state);
        // Without this line a constructor that stopped throwing would let the test pass.
        ADD_FAILURE() << "an unfounded default state was accepted";
    } catch (const WorldDirectorException& error) {
        EXPECT_EQ(error.error(), WorldDirectorError::invalidState);
    }
}

TEST(WorldEcosystemStateJson, freshDocumentForm)
{
    const Json json = kit::toJson(WorldDirector::founded(77, appLimits()));
    // The count guards the document form: a new field, or an optional one that starts being
    // written, changes it.
    EXPECT_EQ(json.size(), 23u);
    EXPECT_FALSE(json.contains("volcano"));
    // An empty budget still writes its counter, while its unset optional members are left out.
    EXPECT_EQ(json["introductionBudget"], Json({{"presentedToday", 0}}));
    // These maps are stored as flat arrays of alternating key and value, so an empty map is an
    // empty array and not an object.
    for (const char* map : {"cooldownUntil", "lastEncounterAt", "themeInfluences"}) {
        EXPECT_EQ(json[map], Json::array()) << map;
    }
    // lastSettledAt has no value in a fresh world and therefore no key.
    EXPECT_EQ(json["succession"],
              Json({{"awakeTime", 0.0}, {"requests", Json::array()}, {"pending", Json::array()}}));
    const std::string text = kit::encodeJson(json);
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(text.rfind("{\"ageSeconds\":", 0), 0u) << "keys are written sorted";
}

TEST(WorldEcosystemStateJson, everyDocumentReadsBackEqual)
{
    for (const WorldEcosystemState& state : {WorldDirector::founded(1, appLimits()), busyWorld()}) {
        EXPECT_EQ(reread(state), state);
        // A second round trip shows that a state that has been read is written in a form that
        // reads the same again.
        EXPECT_EQ(reread(reread(state)), state);
    }
    const WorldEcosystemState busy = busyWorld();
    const std::string text = kit::encodeJson(kit::toJson(busy));
    // Searching the text proves that the digits are written in full as an integer, without
    // exponent or rounding.
    EXPECT_NE(text.find("\"seed\":18446744073709551615"), std::string::npos);
    EXPECT_NE(text.find("\"encounterSerial\":9223372036854775809"), std::string::npos);

    // Equality sees every field.
    WorldEcosystemState changed = busy;
    changed.succession.pending[0].cause = WorldSettlementCause::natural;
    EXPECT_NE(changed, busy);
    changed = busy;
    // An entry of 0 is not the same as no entry.
    changed.cooldownUntil[WorldEncounterKind::orbitalVisitor] = 0;
    EXPECT_NE(changed, busy);
}

TEST(WorldEcosystemStateJson, aNonFiniteNumberAnywhereRefusesToEncode)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad value sits in a plain field, one in a list inside succession and one in a map, so
    // each way of writing a number is covered. A refusal matters because JSON has no form for NaN
    // or infinity.
    WorldEcosystemState top = busyWorld();
    top.ageSeconds = nan;
    WorldEcosystemState nested = busyWorld();
    nested.succession.pending[0].decidedAt = std::numeric_limits<double>::infinity();
    WorldEcosystemState inMap = busyWorld();
    inMap.cooldownUntil[WorldEncounterKind::orbitalVisitor] = nan;
    for (const WorldEcosystemState& state : {top, nested, inMap}) {
        EXPECT_THROW((void)kit::encodeJson(kit::toJson(state)), kit::JsonEncodingError);
    }
}

TEST(WorldEcosystemStateJson, pairOrderDoesNotMatter)
{
    const WorldEcosystemState busy = busyWorld();
    Json json = kit::toJson(busy);
    const Json pairs = json["themeInfluences"];
    // Two themes take four array elements, key then value. Whole pairs trade places here; moving
    // single elements would attach values to the wrong themes.
    json["themeInfluences"] = Json::array({pairs[2], pairs[3], pairs[0], pairs[1]});
    EXPECT_EQ(read(json), busy);
}

TEST(WorldEcosystemStateJson, oldestDocumentsReadWithTheMissingKeysFilled)
{
    const WorldEcosystemState state = read(oldestForm());
    EXPECT_TRUE(state.settlements.empty());
    EXPECT_EQ(state.nextSettlementAt, 0);
    EXPECT_EQ(state.nextVolcanoAt, 0);
    EXPECT_EQ(state.settlementSerial, 0u);
    EXPECT_EQ(state.volcanoSerial, 0u);
    EXPECT_EQ(state.settlementBudget, WorldSettlementBudget{});
    EXPECT_FALSE(state.volcano);
    EXPECT_FALSE(state.introductionBudget);
    // The awake time is taken from presentationTime, 750.25, and the rest of the clock starts
    // empty.
    EXPECT_EQ(state.succession, (WorldSuccessionClock{750.25, {}, {}, {}}));
    EXPECT_EQ(reread(state), state);

    Json nulls = oldestForm();
    // For these keys an explicit null means the same as a missing key. The number fields that the
    // old form also lacks are not tried with null.
    for (const char* key :
         {"introductionBudget", "settlements", "settlementBudget", "volcano", "succession"}) {
        nulls[key] = nullptr;
    }
    EXPECT_EQ(read(nulls), state);
}

TEST(WorldEcosystemStateJson, successionFallsBackToTheSettlementBudget)
{
    const WorldEcosystemState state = read(fixture("ecosystem-before-succession.json"));
    // Above the signed 64-bit maximum, so it has to be read as unsigned.
    EXPECT_EQ(state.seed, 12297829382473034410ULL);
    EXPECT_EQ(state.succession.awakeTime, 5400);
    // The time of the last settlement is carried into the succession, so pacing continues from it
    // and does not start afresh.
    EXPECT_EQ(state.succession.lastSettledAt, 500.0);
    EXPECT_EQ(state.settlementBudget.settledToday, 1);
    EXPECT_EQ(state.lastEncounterAt.size(), 2u);
    EXPECT_EQ(state.themeInfluences.at(WorldLifeTheme::recovery).expiresAt, 7200);
    EXPECT_EQ(reread(state), state);
}

TEST(WorldEcosystemStateJson, unknownVersionsAndExtraKeysStillRead)
{
    Json json = kit::toJson(busyWorld());
    // Reading keeps unsupported version numbers as they are. Code that runs the state has to
    // compare them with the supported ranges itself.
    json["schemaVersion"] = 2;
    json["ruleVersion"] = -3;
    json["reefColour"] = "teal";
    const WorldEcosystemState state = read(json);
    EXPECT_EQ(state.schemaVersion, 2);
    EXPECT_EQ(state.ruleVersion, -3);
    EXPECT_FALSE(WorldEcosystemState::supportedSchemaVersions.contains(state.schemaVersion));
    EXPECT_TRUE(WorldEcosystemState::supportedRuleVersions.contains(1));
    // An unknown key is ignored and not kept, so reading and writing a document again loses it.
    EXPECT_FALSE(kit::toJson(state).contains("reefColour"));
}

TEST(WorldEcosystemStateJson, unreadableDocumentsNameTheirKey)
{
    // Builds a new document for each row, so that one edit cannot leak into another case.
    auto edit = [](auto change) {
        Json json = kit::toJson(busyWorld());
        change(json);
        return json;
    };
    struct Case {
        const char* name;
        Json json;
        const char* key;
    };
    // Each row breaks one thing and names the path that must be reported. The seed past 64 bits is
    // 2^64, one above the largest value, and goes through the parser because no 64-bit literal can
    // hold it.
    const Case cases[] = {
        {"no limits", edit([](Json& j) { j.erase("limits"); }), "ecosystem.limits"},
        {"null limits", edit([](Json& j) { j["limits"] = nullptr; }), "ecosystem.limits"},
        {"negative seed", edit([](Json& j) { j["seed"] = -1; }), "ecosystem.seed"},
        {"fractional seed", edit([](Json& j) { j["seed"] = 1.5; }), "ecosystem.seed"},
        {"seed as text", edit([](Json& j) { j["seed"] = "7"; }), "ecosystem.seed"},
        {"seed past 64 bits", edit([](Json& j) { j["seed"] = kit::parseJson("18446744073709551616"); }),
         "ecosystem.seed"},
        {"serial negative", edit([](Json& j) { j["volcanoSerial"] = -2; }), "ecosystem.volcanoSerial"},
        {"no schema version", edit([](Json& j) { j.erase("schemaVersion"); }), "ecosystem.schemaVersion"},
        {"fractional tick", edit([](Json& j) { j["lastLogicTick"] = 2.5; }), "ecosystem.lastLogicTick"},
        {"succession without requests", edit([](Json& j) { j["succession"].erase("requests"); }),
         "ecosystem.succession.requests"},
        {"settlement budget without count",
         edit([](Json& j) { j["settlementBudget"].erase("settledToday"); }),
         "ecosystem.settlementBudget.settledToday"},
        {"cooldowns as an object", edit([](Json& j) {
             j["cooldownUntil"] = Json{{"lanternTide", 1}};
         }),
         "ecosystem.cooldownUntil"},
        {"unknown encounter kind", edit([](Json& j) {
             // The index counts flat array elements, so [0] is the key of the first pair and [1]
             // would be its value.
             j["lastEncounterAt"] = Json::array({"reef", 1});
         }),
         "ecosystem.lastEncounterAt[0]"},
        {"bad instance", edit([](Json& j) { j["instances"][1]["scenario"] = "storm"; }),
         "ecosystem.instances[1].scenario"},
        {"cue id as number", edit([](Json& j) { j["consumedCueIDs"][0] = 5; }),
         "ecosystem.consumedCueIDs[0]"},
        {"volcano without start", edit([](Json& j) { j["volcano"].erase("startsAt"); }),
         "ecosystem.volcano.startsAt"},
        {"settlements as object", edit([](Json& j) { j["settlements"] = Json::object(); }),
         "ecosystem.settlements"},
        {"first failure in field order", edit([](Json& j) {
             // Two faults at once: ageSeconds is read before limits, so its path is reported.
             // Changing the order in which fields are read changes this answer.
             j.erase("limits");
             j["ageSeconds"] = "old";
         }),
         "ecosystem.ageSeconds"},
        {"not an object", Json::array(), "ecosystem"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failingKey(c.json), c.key) << c.name;

    // For this document the path ends at the map's key, without an element index like the one for
    // the unknown encounter kind above.
    const std::string key = failingKey(fixture("ecosystem-bad-theme-pairs.json"));
    EXPECT_EQ(key, "ecosystem.themeInfluences");
}

} // namespace
} // namespace tessavin
