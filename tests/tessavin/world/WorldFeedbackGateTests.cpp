/*
 * Checks the gate that decides which body signals may act on the world, and which biofeedback
 * condition is recorded. The expected answers are rebuilt here from small tables and boolean
 * expressions, then compared with the gate over the full product of its inputs. Further tests
 * state rules that span the table, walk through a few named situations, and fix the names by which
 * the enumerations are stored. A gate is a plain aggregate, so the order of the braced values
 * matters in every test.
 */
#include "tessavin/world/WorldFeedbackGate.hpp"
#include "tessavin/world/WorldInputOrigin.hpp"
#include "tessavin/world/WorldInputReason.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace tessavin;
using Phase = WorldFeedbackGate::Phase;
using Source = WorldFeedbackSource;

// Listed by hand so that the exhaustive loops can walk them; a new enumerator has to be added here
// or it goes untested.
constexpr Phase phases[] = {Phase::work, Phase::rest, Phase::other};
constexpr EyeDimScope scopes[] = {EyeDimScope::off, EyeDimScope::rest, EyeDimScope::restAndWork};
constexpr WorldInputSource routerSources[] = {WorldInputSource::natural, WorldInputSource::eegExperimental,
                                              WorldInputSource::body, WorldInputSource::previewEEG,
                                              WorldInputSource::previewBody};

// The scope table as the user reads it in the panel: which phases each choice dims.
bool scopeDims(EyeDimScope scope, Phase phase)
{
    // Rows and columns are picked by the enumerators' integer values, so the table depends on the
    // declared order off, rest, restAndWork and work, rest, other. Reordering either enumeration
    // would read the wrong cell.
    const bool table[3][3] = {
        //             work   rest   other
        /* off */ {false, false, false},
        /* rest */ {false, true, false},
        /* both */ {true, true, false},
    };
    return table[static_cast<int>(scope)][static_cast<int>(phase)];
}

// The order of the checks is the rule: a preview wins over everything, then a headband that isn't
// in use gives `off` whatever the policy, and only then does the policy choose.
BiofeedbackCondition conditionTable(bool previewing, bool museInUse, WorldInputPolicy policy)
{
    if (previewing) {
        return BiofeedbackCondition::preview;
    }
    if (!museInUse) {
        return BiofeedbackCondition::off;
    }
    // Indexed by the policy's integer value, in the order natural, eeg, body, automatic.
    const BiofeedbackCondition byPolicy[] = {BiofeedbackCondition::off, BiofeedbackCondition::on,
                                             BiofeedbackCondition::body, BiofeedbackCondition::automatic};
    return byPolicy[static_cast<int>(policy)];
}

// Every one of the 4 · 2 · 3 · 2 · 3 · 2 · 2 · 2 · 2 gates, each asked with every router source and aurora
// flag.
TEST(WorldFeedbackGate, EveryCombinationAnswersByTheTables)
{
    int gates = 0;
    for (const WorldInputPolicy policy : allWorldInputPolicies)
        for (const bool muse : {false, true})
            for (const Phase phase : phases)
                for (const bool follows : {false, true})
                    for (const EyeDimScope scope : scopes)
                        for (const bool reference : {false, true})
                            for (const bool closed : {false, true})
                                for (const bool synthetic : {false, true})
                                    for (const bool previewing : {false, true}) {
                                        ++gates;
                                        // Braced values follow the gate's field order: policy,
                                        // headband in use, phase, aurora follows, dim scope, eye
                                        // reference, eyes closed, synthetic input, previewing.
                                        const WorldFeedbackGate gate{policy,  muse,      phase,
                                                                     follows, scope,     reference,
                                                                     closed,  synthetic, previewing};
                                        // The `automatic` policy counts as both an EEG and a body
                                        // policy, so it can let both sources through at once.
                                        const bool eegPolicy = policy == WorldInputPolicy::eeg ||
                                                               policy == WorldInputPolicy::automatic;
                                        const bool bodyPolicy = policy == WorldInputPolicy::body ||
                                                                policy == WorldInputPolicy::automatic;
                                        // The aurora and the eye dimming both build on `live`, so
                                        // a synthetic stream or an unused headband switches both
                                        // off.
                                        const bool live = eegPolicy && muse && !synthetic;
                                        const bool armed = live && reference && scopeDims(scope, phase);
                                        // The product is deep, so the trace spells out the whole
                                        // combination; without it a failed assertion would not say
                                        // which gate broke.
                                        SCOPED_TRACE(testing::Message()
                                                     << toString(policy) << " muse " << muse << " phase "
                                                     << static_cast<int>(phase) << " follows " << follows
                                                     << " " << toString(scope) << " ref " << reference
                                                     << " closed " << closed << " synthetic " << synthetic
                                                     << " preview " << previewing);
                                        ASSERT_EQ(gate.eegFeedbackEnabled(), eegPolicy);
                                        ASSERT_EQ(gate.liveEEG(), live);
                                        ASSERT_EQ(gate.auroraFollowsEEG(),
                                                  follows && live && phase == Phase::work);
                                        ASSERT_EQ(gate.eyeDimArmed(), armed);
                                        // Closed eyes matter to the dimming amount alone. Being
                                        // armed is already enough for `eyes` to be listed among
                                        // the sources below, even while the eyes are open.
                                        ASSERT_EQ(gate.eyeDim(), armed && closed ? 1.0 : 0.0);
                                        ASSERT_EQ(gate.condition(), conditionTable(previewing, muse, policy));
                                        for (const WorldInputSource router : routerSources)
                                            for (const bool auroraFromEEG : {false, true}) {
                                                // Built in the order eeg, body, eyes, because the
                                                // comparison is of whole vectors and a different
                                                // order would fail.
                                                std::vector<Source> expected;
                                                // EEG is listed for either of two reasons: the
                                                // router chose it, or the aurora is being driven by
                                                // it while the router chose something else.
                                                if (live && (router == WorldInputSource::eegExperimental ||
                                                             auroraFromEEG))
                                                    expected.push_back(Source::eeg);
                                                if (bodyPolicy && muse && !synthetic &&
                                                    router == WorldInputSource::body)
                                                    expected.push_back(Source::body);
                                                if (armed)
                                                    expected.push_back(Source::eyes);
                                                ASSERT_EQ(gate.sources(router, auroraFromEEG), expected)
                                                    << toString(router) << " aurora " << auroraFromEEG;
                                            }
                                    }
    // The product is 2304 gates, each asked about its sources in 10 ways. The count guards against
    // a loop that silently covers less than it should.
    EXPECT_EQ(gates, 4 * 2 * 3 * 2 * 3 * 2 * 2 * 2 * 2);
}

// Rules that hold across the whole table and that the badge and the round records rely on.
TEST(WorldFeedbackGate, SyntheticInputAndPreviewsNeverCountAsActing)
{
    for (const WorldInputPolicy policy : allWorldInputPolicies)
        for (const Phase phase : phases)
            for (const EyeDimScope scope : scopes)
                for (const WorldInputSource router : routerSources)
                    for (const bool aurora : {false, true}) {
                        // Everything that could let a source act is switched on, so the synthetic
                        // flag alone must empty the list and keep the eye dimming at 0.
                        const WorldFeedbackGate synthetic{policy, true, phase, true, scope,
                                                          true,   true, true,  false};
                        EXPECT_TRUE(synthetic.sources(router, aurora).empty());
                        EXPECT_EQ(synthetic.eyeDim(), 0.0);
                        // Here the gate's own input is real and a preview is running. The preview
                        // shows in the router's source, and the aurora flag is false below so that
                        // EEG has no other way into the list.
                        const WorldFeedbackGate real{policy, true, phase, true, scope,
                                                     true,   true, false, true};
                        const auto acting = real.sources(router, false);
                        if (router == WorldInputSource::previewEEG ||
                            router == WorldInputSource::previewBody) {
                            // Only body and eeg are ruled out; `eyes` may still be present, since
                            // arming the dimming does not depend on the router's source.
                            EXPECT_TRUE(std::find(acting.begin(), acting.end(), Source::body) ==
                                        acting.end());
                            EXPECT_TRUE(std::find(acting.begin(), acting.end(), Source::eeg) == acting.end());
                        }
                        EXPECT_NE(real.condition(), BiofeedbackCondition::unassigned);
                    }
}

TEST(WorldFeedbackGate, NamedSituations)
{
    // Automatic policy during work, with the dimming armed and the eyes open. The router acts on
    // the body while the aurora follows EEG, so all three sources are listed together.
    WorldFeedbackGate gate{WorldInputPolicy::automatic,
                           true,
                           Phase::work,
                           true,
                           EyeDimScope::restAndWork,
                           true,
                           false,
                           false,
                           false};
    EXPECT_EQ(gate.condition(), BiofeedbackCondition::automatic);
    EXPECT_EQ(gate.sources(WorldInputSource::body, true),
              (std::vector{Source::eeg, Source::body, Source::eyes}));

    // The same gate is reused with one field changed, so every difference below comes from the
    // synthetic flag.
    gate.syntheticInput = true;
    EXPECT_FALSE(gate.liveEEG());
    EXPECT_FALSE(gate.auroraFollowsEEG());
    EXPECT_FALSE(gate.eyeDimArmed());
    EXPECT_TRUE(gate.sources(WorldInputSource::body, true).empty());
    EXPECT_EQ(gate.condition(), BiofeedbackCondition::automatic)
        << "the demo headband doesn't change the arm";

    // The eyes are closed and the reference exists, but the scope covers rest alone and the phase
    // is work, so nothing dims.
    const WorldFeedbackGate restOnly{
        WorldInputPolicy::eeg, true, Phase::work, true, EyeDimScope::rest, true, true, false, false};
    EXPECT_EQ(restOnly.eyeDim(), 0.0);
    EXPECT_EQ(restOnly.sources(WorldInputSource::previewEEG, false), std::vector<Source>{});
    // A preview source from the router adds nothing; the aurora flag is what brings `eeg` in.
    EXPECT_EQ(restOnly.sources(WorldInputSource::previewEEG, true), std::vector<Source>{Source::eeg});

    // Natural policy without a headband would give `off`, so this shows that previewing is checked
    // first.
    const WorldFeedbackGate preview{
        WorldInputPolicy::natural, false, Phase::other, false, EyeDimScope::off, false, false, false, true};
    EXPECT_EQ(preview.condition(), BiofeedbackCondition::preview);
}

TEST(WorldFeedbackGate, EnumerationsKeepTheirNamesAndOrder)
{
    EXPECT_EQ(allWorldFeedbackSources, (std::array{Source::eeg, Source::body, Source::eyes}));
    for (const EyeDimScope scope : allEyeDimScopes) {
        EXPECT_EQ(parseEyeDimScope(toString(scope)), scope);
    }
    EXPECT_EQ(toString(EyeDimScope::restAndWork), "restAndWork");
    // The panel-like word "both" is not a case name; the accepted text is "restAndWork".
    EXPECT_EQ(parseEyeDimScope("both"), std::nullopt);
    EXPECT_EQ(parseWorldFeedbackSource("eyes"), Source::eyes);
}

// The stored and routed enumerations travel as their case names; any other text is refused, not guessed.
TEST(WorldFeedbackGate, EnumerationsTravelAsTheirCaseNames)
{
    const auto roundTrips = [](auto value, const char* text) {
        using E = decltype(value);
        EXPECT_EQ(kit::toJson(value), kit::Json(text));
        EXPECT_EQ(kit::fromJson<E>(kit::Json(text), "value"), value) << text;
        // Matching is case-sensitive: "Natural" with a capital is refused even by the enumerations
        // that have a `natural` case. A number is refused as well, so an ordinal can't stand in
        // for a name.
        EXPECT_THROW((void)kit::fromJson<E>(kit::Json("Natural"), "value"), kit::JsonDecodingError) << text;
        EXPECT_THROW((void)kit::fromJson<E>(kit::Json(3), "value"), kit::JsonDecodingError) << text;
    };
    roundTrips(EyeDimScope::restAndWork, "restAndWork");
    roundTrips(WorldInputPolicy::automatic, "automatic");
    roundTrips(WorldInputSource::previewBody, "previewBody");
    roundTrips(WorldInputOrigin::replay, "replay");
    roundTrips(WorldInputReason::originMismatch, "originMismatch");
}

} // namespace
