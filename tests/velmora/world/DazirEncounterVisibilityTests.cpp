/*
 * Checks the gate that decides when encounter visitors may appear and disappear, so that neither
 * happens in view. Each `prepare` call takes the current instances, a time and a sight test, and
 * returns the samples to draw along with the identifiers that wait or are kept. The object
 * remembers admitted visitors and the latest time between calls, so the order of calls within a
 * test matters. The last test covers the static sphere check, which needs no such memory.
 */
#include "velmora/world/catalog/DazirEncounterVisibility.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using namespace velmora;
using tessavin::WorldEcosystemInstance;
using tessavin::WorldEncounterKind;
using tessavin::WorldInstanceSample;

// An instance lives 10 + 40 + 10 = 60 time units from its start. The encounter identifier is what
// groups instances, so two with the same one share a group.
WorldEcosystemInstance instance(const std::string& id, const std::string& encounter, double startsAt,
                                WorldEncounterKind kind = WorldEncounterKind::lanternTide)
{
    WorldEcosystemInstance made;
    made.id = id;
    made.encounterID = encounter;
    made.scenario = kind;
    made.assetNumber = 2;
    made.startsAt = startsAt;
    made.arrivalDuration = 10;
    made.residentDuration = 40;
    made.departureDuration = 10;
    return made;
}

// A test that answers "visible" for the identifiers in the set.
struct Sight {
    std::set<std::string> visible;
    // The returned function holds a pointer to this object, so the `Sight` must outlive it.
    // Changes to `visible` take effect at the next lookup.
    DazirEncounterVisibility::VisibilityTest test()
    {
        return [this](const WorldInstanceSample& s) { return visible.contains(s.instanceID); };
    }
};

TEST(DazirEncounterVisibilityTest, AVisitorInViewWaitsAndIsAdmittedOnceOutOfSight)
{
    DazirEncounterVisibility visibility;
    Sight sight;
    sight.visible = {"a-0"};
    const std::vector<WorldEcosystemInstance> list = {instance("a-0", "a", 0)};
    // Waiting has to last over repeated calls: time passing alone never admits a visitor that is
    // still seen.
    for (const double t : {1.0, 2.0, 3.0}) {
        const auto snapshot = visibility.prepare(list, t, true, true, true, false, sight.test());
        EXPECT_EQ(snapshot.pendingIDs, std::vector<std::string>{"a-0"});
        EXPECT_TRUE(snapshot.samples.empty());
    }
    sight.visible.clear();
    const auto admitted = visibility.prepare(list, 4, true, true, true, false, sight.test());
    EXPECT_TRUE(admitted.pendingIDs.empty());
    ASSERT_EQ(admitted.samples.size(), 1u);
    EXPECT_EQ(admitted.groupCount, 1);
}

TEST(DazirEncounterVisibilityTest, AnEndedVisitorStaysFrozenWhileSeenThenLeaves)
{
    DazirEncounterVisibility visibility;
    Sight sight;
    // Nothing is visible yet, so the visitor is admitted here. Without this call there would be
    // nothing to retain later.
    visibility.prepare({instance("a-0", "a", 0)}, 5, true, true, true, false, sight.test());
    sight.visible = {"a-0"};
    // By 100 the visitor is past its end at 60 and gone from the list, yet being seen keeps it.
    auto snapshot = visibility.prepare({}, 100, true, true, true, false, sight.test());
    EXPECT_EQ(snapshot.retainedIDs, std::vector<std::string>{"a-0"});
    EXPECT_TRUE(snapshot.needsSafeExitIDs.empty());
    snapshot = visibility.prepare({}, 219.9, true, true, true, false, sight.test());
    EXPECT_TRUE(snapshot.needsSafeExitIDs.empty());
    // 220 is 120 after the first call that lacked the visitor. The limit itself counts, as 219.9
    // is still too early. The visitor is only reported then; it leaves once unseen.
    snapshot = visibility.prepare({}, 220, true, true, true, false, sight.test());
    EXPECT_EQ(snapshot.needsSafeExitIDs, std::vector<std::string>{"a-0"});
    sight.visible.clear();
    snapshot = visibility.prepare({}, 221, true, true, true, false, sight.test());
    EXPECT_TRUE(snapshot.samples.empty());
    EXPECT_TRUE(snapshot.retainedIDs.empty());
}

TEST(DazirEncounterVisibilityTest, GroupAndOrbitalLimits)
{
    DazirEncounterVisibility visibility;
    Sight sight;
    // The sight set is empty, so those that wait do so because of the limits and not because they
    // are in view.
    const std::vector<WorldEcosystemInstance> list = {
        instance("a-0", "a", 0),
        instance("b-0", "b", 0),
        instance("c-0", "c", 0),
        instance("d-0", "d", 0),
        instance("a-1", "a", 0),
        instance("o-0", "o1", 1, WorldEncounterKind::orbitalVisitor),
        instance("p-0", "o2", 1, WorldEncounterKind::orbitalVisitor)};
    const auto snapshot = visibility.prepare(list, 2, true, true, true, false, sight.test());
    EXPECT_EQ(snapshot.groupCount, 3);
    // a, b and c fill the groups; d and the orbital visitors' new groups wait, a-1 joins its group.
    EXPECT_EQ(snapshot.pendingIDs, (std::vector<std::string>{"d-0", "o-0", "p-0"}));
    // The four are a-0, a-1, b-0 and c-0: a full set of groups does not stop a new member of an
    // admitted one.
    EXPECT_EQ(snapshot.samples.size(), 4u);

    // A fresh object with one shared group takes the group limit out of play and leaves the limit
    // of one orbital visitor. Both start at 0 and p-0 is listed first, but o-0 gets in, so list
    // order does not decide.
    DazirEncounterVisibility orbitals;
    const auto two = orbitals.prepare({instance("p-0", "o", 0, WorldEncounterKind::orbitalVisitor),
                                       instance("o-0", "o", 0, WorldEncounterKind::orbitalVisitor)},
                                      1, true, true, true, false, sight.test());
    EXPECT_EQ(two.pendingIDs, std::vector<std::string>{"p-0"});
}

TEST(DazirEncounterVisibilityTest, GuardsAndTimeNeverRunsBack)
{
    DazirEncounterVisibility visibility;
    Sight sight;
    const std::vector<WorldEcosystemInstance> list = {instance("a-0", "a", 0)};
    const auto first = visibility.prepare(list, 12, true, true, true, false, sight.test());
    // Asking for 10 after 12 must not rewind the visitor, which would still be arriving at 10.
    const auto back = visibility.prepare(list, 10, true, true, true, false, sight.test());
    EXPECT_EQ(back.samples, first.samples); // sampled at 12 again
    EXPECT_EQ(visibility.lastTime(), 12);
    // A time that is not a number returns the whole previous snapshot, not an empty one.
    EXPECT_EQ(visibility.prepare(list, std::nan(""), true, true, true, false, sight.test()), first);
    EXPECT_TRUE(visibility.prepare(list, 13, true, false, true, false, sight.test()).samples.empty());
    EXPECT_EQ(visibility.lastTime(), 12); // hidden: nothing changes
    EXPECT_TRUE(visibility.prepare(list, 13, false, true, true, false, sight.test()).samples.empty());
    EXPECT_EQ(visibility.lastTime(), 0); // disabled: everything forgotten
}

TEST(DazirEncounterVisibilityTest, SphereTests)
{
    // With w left at 1, clip x and y are 0.2 times the position and clip z is 0.1 z + 0.5. A point
    // at x = 9 lands at 1.8, outside, while z = -1.05 gives 0.395, inside, so only the planet can
    // hide that one.
    kit::Float4x4 view = kit::Float4x4::identity();
    view.columns[0][0] = 0.2f;
    view.columns[1][1] = 0.2f;
    view.columns[2][2] = 0.1f;
    view.columns[3][2] = 0.5f;
    const kit::Float3 camera{0, 0, 3};
    // Behind the planet, small: hidden. Raised beyond the planet's outline: seen.
    EXPECT_FALSE(DazirEncounterVisibility::mayBeVisible({0, 0, -1.05f}, 0.01f, camera, view, 0.97f));
    // The line from the camera to this point passes about 3 × 1.6 / 4.35 = 1.10 from the planet's
    // centre, clear of the 0.97 radius.
    EXPECT_TRUE(DazirEncounterVisibility::mayBeVisible({0, 1.6f, -1.05f}, 0.01f, camera, view, 0.97f));
    // Outside the frustum: hidden.
    EXPECT_FALSE(DazirEncounterVisibility::mayBeVisible({9, 0, 1}, 0.01f, camera, view, 0.97f));
    // Doubtful input: true.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An unsure answer counts as seen: a needless wait goes unnoticed, but a visitor popping up in
    // view does not.
    EXPECT_TRUE(DazirEncounterVisibility::mayBeVisible({nan, 0, 0}, 0.01f, camera, view, 0.97f));
    // This camera is 0.5 from the centre, inside the 0.97 sphere, where no outline exists to hide
    // behind.
    EXPECT_TRUE(DazirEncounterVisibility::mayBeVisible({0, 0, -1.05f}, 0.01f, {0, 0, 0.5f}, view, 0.97f));
    kit::Float4x4 flat{};
    EXPECT_TRUE(DazirEncounterVisibility::mayBeVisible({0, 0, -1.05f}, 0.01f, camera, flat, 0.97f));
}

} // namespace
