/*
 * Pins down which changes to the sea's state count as a visible difference for
 * `presentationDiffers`. A table applies one change at a time to a copy of a common base state and
 * compares both ways round. The seed, the settlements and the identity of the eruption count;
 * clocks, counters, cues and creatures do not.
 */
#include "WorldDirectorTestSupport.hpp"

#include "tessavin/ecosystem/WorldEcosystemState.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tessavin {
namespace {

using director_test::appLimits;

// The rows rely on this shape: they index settlements 0 and 1 and dereference the volcano, so keep
// at least two settlements and an eruption here.
WorldEcosystemState settledSea()
{
    WorldEcosystemState state = WorldDirector::founded(7, appLimits());
    state.settlements = {WorldSettlement{3, 10, 20, WorldSettlementCause::natural},
                         WorldSettlement{5, 40, 60, WorldSettlementCause::natural}};
    state.volcano = WorldVolcanoEvent{"volcano-1", 100};
    return state;
}

TEST(WorldEcosystemPresentation, OnlySeedSettlementsAndTheEruptionCount)
{
    struct Row {
        const char* name;
        std::function<void(WorldEcosystemState&)> change;
        bool differs;
    };
    const Row rows[] = {
        {"same state", [](WorldEcosystemState&) {}, false},
        {"another seed", [](WorldEcosystemState& s) { s.seed += 1; }, true},
        {"one settlement more",
         [](WorldEcosystemState& s) {
             s.settlements.push_back({9, 80, 90, WorldSettlementCause::natural});
         },
         true},
        {"one settlement fewer", [](WorldEcosystemState& s) { s.settlements.pop_back(); }, true},
        {"a settlement's asset", [](WorldEcosystemState& s) { s.settlements[1].assetNumber = 6; }, true},
        {"a settlement's time", [](WorldEcosystemState& s) { s.settlements[0].settledAt = 11; }, true},
        {"a settlement's age", [](WorldEcosystemState& s) { s.settlements[0].worldAgeAtSettlement = 1; },
         true},
        {"the eruption ended", [](WorldEcosystemState& s) { s.volcano.reset(); }, true},
        {"another eruption", [](WorldEcosystemState& s) { s.volcano->id = "volcano-2"; }, true},
        {"the eruption's start moved", [](WorldEcosystemState& s) { s.volcano->startsAt = 5; }, false},
        {"the sea aged",
         [](WorldEcosystemState& s) {
             // Six fields change together, so the row fails if the comparison reads even one of
             // them.
             s.ageSeconds = 900;
             s.presentationTime = 400;
             s.lastLogicTick = 80;
             s.encounterSerial = 4;
             s.consumedCueIDs.push_back("round:X");
             s.nextSettlementAt = 1e4;
         },
         false},
        {"a creature came", [](WorldEcosystemState& s) { s.instances.emplace_back(); }, false},
    };
    const WorldEcosystemState base = settledSea();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy per row keeps one change from leaking into the next.
        WorldEcosystemState changed = base;
        row.change(changed);
        EXPECT_EQ(changed.presentationDiffers(base), row.differs);
        EXPECT_EQ(base.presentationDiffers(changed), row.differs); // symmetric
    }

    WorldEcosystemState calm = base;
    calm.volcano.reset();
    // With no eruption on either side there is no id to compare, and absence must equal absence.
    WorldEcosystemState alsoCalm = calm;
    alsoCalm.ageSeconds = 5;
    EXPECT_FALSE(calm.presentationDiffers(alsoCalm)); // two states without eruption
}

} // namespace
} // namespace tessavin
