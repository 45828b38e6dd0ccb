/*
 * Checks how a world state feed passes its inputs to the renderers attached to it. The tests make
 * renderers through a rig, attach them before or after inputs are sent, then read back each
 * renderer's scenes, glow and revision counters. An input sent first is replayed on attach, and
 * one sent later arrives directly, so the order of attach and send is what separates the first
 * tests. The rest cover equal inputs that must not be resent, keepsake callbacks, the weak links
 * between feed and renderers, and the set of presented keepsakes that they share.
 */
#include "RendererSupport.hpp"

#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using testing_support::RendererRig;

tessavin::WorldEcosystemState ecosystem(double presentationTime)
{
    tessavin::WorldEcosystemState state;
    state.presentationTime = presentationTime;
    return state;
}

// Ids depend only on the index, so two calls with the same count build equal scenes. The equality
// checks below rely on that, and the first item's id can be rebuilt with fromRandomWords(7, 0).
tessavin::KeepsakeScene keepsakes(int count)
{
    tessavin::KeepsakeScene scene;
    for (int i = 0; i < count; ++i) {
        tessavin::KeepsakeSceneItem item;
        item.id = kit::UUID::fromRandomWords(7, static_cast<std::uint64_t>(i));
        item.ordinal = i;
        scene.items.push_back(item);
    }
    return scene;
}

TEST(DazirWorldStateFeedTest, ARendererAttachedFirstGetsTheEmptyInputsAndNoEcosystem)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto renderer = rig.make();
    feed->attach(renderer);
    EXPECT_FALSE(renderer->ecosystemState());
    EXPECT_EQ(renderer->echoScene(), tessavin::WorldEchoScene::empty());
    EXPECT_EQ(renderer->echoGlow, DazirEchoGlow{});
    EXPECT_TRUE(renderer->keepsakeScene().items.empty());
    EXPECT_FALSE(renderer->growthScene());
    EXPECT_FALSE(renderer->hasRestoredWorldClimate);

    feed->send(ecosystem(42));
    ASSERT_TRUE(renderer->ecosystemState());
    // The weather clock takes its value from the presentation time of the ecosystem state.
    EXPECT_EQ(renderer->weatherTime, 42);
    feed->attach(renderer); // twice: replays, stays once
    EXPECT_EQ(feed->liveRenderers().size(), 1u);
}

TEST(DazirWorldStateFeedTest, ALateRendererGetsOnlyTheLatestOfEachInput)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    tessavin::SessionSnapshot record;
    record.dayKey = "2026-12-13";
    // All inputs go in before a renderer exists. Ecosystem and keepsakes are sent twice with
    // different values, so the checks can tell the latest value from the first, and one replay
    // from two.
    feed->send(ecosystem(10));
    feed->send(ecosystem(20));
    feed->sendEcho(record);
    feed->sendGrowth(record, true);
    feed->sendKeepsakes(keepsakes(1));
    feed->sendKeepsakes(keepsakes(2));
    feed->reviewSheet(true);
    feed->reviewSaved(kit::Date{1000});

    auto renderer = rig.make();
    feed->attach(renderer);
    EXPECT_EQ(renderer->ecosystemState()->presentationTime, 20);
    EXPECT_EQ(renderer->weatherTime, 20);
    EXPECT_EQ(renderer->echoScene().todayKey, "2026-12-13");
    EXPECT_EQ(renderer->growthScene(), feed->growth());
    EXPECT_TRUE(renderer->growthScene());
    EXPECT_EQ(renderer->keepsakeScene().items.size(), 2u);
    EXPECT_EQ(renderer->keepsakeRevision(), 1u) << "no history is replayed";
    EXPECT_TRUE(renderer->echoGlow.reviewOpen);
    EXPECT_EQ(renderer->echoGlow.savedAt, kit::Date{1000});
}

TEST(DazirWorldStateFeedTest, EqualScenesChangeNothingAndGrowthOffClearsOnce)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto renderer = rig.make();
    feed->attach(renderer);
    // Growth is measured from a baseline taken after the attach, so the test does not depend on
    // how often attaching itself raised the revision.
    const auto growthAtAttach = renderer->growthRevision();
    tessavin::SessionSnapshot record;
    record.dayKey = "2026-12-13";

    feed->sendKeepsakes(keepsakes(2));
    feed->sendKeepsakes(keepsakes(2));
    EXPECT_EQ(renderer->keepsakeRevision(), 1u);

    feed->sendEcho(record);
    // Had the feed compared with the renderer's copy instead of with what it last sent, the second
    // send would put the record's scene back here.
    renderer->setEchoScene(tessavin::WorldEchoScene::empty()); // the renderer's copy is disturbed …
    feed->sendEcho(record);
    EXPECT_EQ(renderer->echoScene(), tessavin::WorldEchoScene::empty())
        << "… and an equal scene is not resent";

    // One growth send: the flag passed with the record, and how far it should raise the renderer's
    // growth revision.
    struct Step {
        bool enabled;
        std::uint64_t added;
    };
    std::uint64_t expected = growthAtAttach;
    // Only a change of state counts. Off while already off adds 0, on adds 1, on again with the
    // same record adds 0, off adds 1, off again 0 and on 1, which ends at the baseline plus 3.
    for (const Step step :
         {Step{false, 0}, Step{true, 1}, Step{true, 0}, Step{false, 1}, Step{false, 0}, Step{true, 1}}) {
        feed->sendGrowth(record, step.enabled);
        expected += step.added;
        EXPECT_EQ(renderer->growthRevision(), expected) << step.enabled;
        EXPECT_EQ(renderer->growthScene().has_value(), step.enabled);
        EXPECT_EQ(renderer->growthFrameState().scene, renderer->growthScene()) << "the flora draws what came";
    }
}

TEST(DazirWorldStateFeedTest, TheReviewGlowIsCopiedWhenItChangesAndOnEverySave)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto renderer = rig.make();
    feed->attach(renderer);
    renderer->echoGlow.reviewOpen = true; // a stray write the feed should not undo for an equal value
    feed->reviewSheet(false);
    EXPECT_TRUE(renderer->echoGlow.reviewOpen);
    // A save copies the whole glow, so the stray open flag is overwritten with the feed's own
    // false along with the date.
    feed->reviewSaved(kit::Date{50});
    EXPECT_FALSE(renderer->echoGlow.reviewOpen);
    // Clearing the renderer's date makes the second save visible; otherwise the date left by the
    // first would satisfy the check even if nothing were copied.
    renderer->echoGlow.savedAt.reset();
    feed->reviewSaved(kit::Date{50});
    EXPECT_EQ(renderer->echoGlow.savedAt, kit::Date{50}) << "the same date is still copied";
}

TEST(DazirWorldStateFeedTest, ShowKeepsakeAnswersFalseWithoutAnEligibleRenderer)
{
    auto feed = DazirWorldStateFeed::make();
    const kit::UUID id = kit::UUID::fromRandomWords(7, 0);
    EXPECT_FALSE(feed->showKeepsake(id)) << "no renderer";

    RendererRig rig;
    auto scenic = rig.make();
    WorldCatalogSettings site;
    site.scenicSite = 1;
    scenic->setCatalogSettings(site);
    auto inspecting = rig.make();
    WorldCatalogSettings inspect;
    inspect.enabled = true;
    inspect.inspect = true;
    inspecting->setCatalogSettings(inspect);
    auto plain = rig.make();
    // One counter serves all three renderers, so a started interaction on any of them shows up.
    int started = 0;
    for (const auto& r : {scenic, inspecting, plain}) {
        r->onInteractionStarted = [&] { ++started; };
        feed->attach(r);
    }
    // Holding the scene is not enough for a true answer. The refusal must also leave no trace: no
    // interaction is started, and the plain renderer stays idle.
    feed->sendKeepsakes(keepsakes(1));
    EXPECT_FALSE(feed->showKeepsake(id)) << "no renderer has the keepsake placed";
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(plain->isInteracting);
}

TEST(DazirWorldStateFeedTest, RenderersAreHeldWeaklyAndTheForwardingCallbackHoldsTheFeedWeakly)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto kept = rig.make();
    auto ended = rig.make();
    feed->attach(kept);
    feed->attach(ended);
    // This drops the test's own reference. A strong reference inside the feed would keep the
    // ledger's count at 0.
    ended.reset();
    EXPECT_EQ(rig.ledger->ended, 1) << "the feed kept no renderer alive";
    // Sending must cope with the expired entry, after which only the kept renderer is listed.
    feed->send(ecosystem(5));
    EXPECT_EQ(feed->liveRenderers().size(), 1u);

    std::vector<kit::UUID> presented;
    // Because this handler is set after the attach, the renderer's callback has to look it up when
    // called, not copy it while attaching.
    feed->onKeepsakePresented = [&](const kit::UUID& id) { presented.push_back(id); }; // after the attach
    const kit::UUID id = kit::UUID::fromRandomWords(1, 2);
    kept->onKeepsakePresented(id);
    EXPECT_EQ(presented, std::vector<kit::UUID>{id});
    feed.reset();
    kept->onKeepsakePresented(id); // the feed is gone: nothing happens
    EXPECT_EQ(presented.size(), 1u);
}

// The keepsake controller knows the feed only as its keepsake side: scenes reach every renderer, and a
// handler installed there hears what a renderer presented, the newest handler replacing the one before.
TEST(DazirWorldStateFeedTest, TheKeepsakeSideReachesRenderersAndHandsPresentedArrivalsBack)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto first = rig.make();
    auto second = rig.make();
    feed->attach(first);
    KeepsakeWorldFeed& keepsakeSide = *feed;
    // The first renderer receives this scene from the send, the second from the replay when it
    // attaches.
    keepsakeSide.sendKeepsakes(keepsakes(3));
    feed->attach(second);
    EXPECT_EQ(first->keepsakeScene(), keepsakes(3));
    EXPECT_EQ(second->keepsakeScene(), keepsakes(3));

    std::vector<kit::UUID> old, current;
    keepsakeSide.setKeepsakePresented([&](const kit::UUID& id) { old.push_back(id); });
    keepsakeSide.setKeepsakePresented([&](const kit::UUID& id) { current.push_back(id); });
    const kit::UUID id = kit::UUID::fromRandomWords(3, 4);
    second->onKeepsakePresented(id);
    EXPECT_TRUE(old.empty());
    EXPECT_EQ(current, std::vector<kit::UUID>{id});
    EXPECT_FALSE(keepsakeSide.showKeepsake(id)) << "no renderer has it placed";
}

// The renderers of one feed share what they presented, so an arrival plays in one of them only, and what
// one presented before it attached stays presented; another feed's (another program's) share nothing.
TEST(DazirWorldStateFeedTest, RenderersOfOneFeedShareWhatTheyPresented)
{
    RendererRig rig;
    auto feed = DazirWorldStateFeed::make();
    auto elsewhere = DazirWorldStateFeed::make();
    auto first = rig.make();
    auto second = rig.make();
    auto stranger = rig.make();
    const kit::UUID early = kit::UUID::fromRandomWords(5, 6);
    // Inserted while the renderer still has a set of its own, so attaching must carry the id into
    // the shared one.
    first->keepsakeFrameState().presented()->insert(early);
    feed->attach(first);
    feed->attach(second);
    elsewhere->attach(stranger);
    const auto& presented = first->keepsakeFrameState().presented();
    // Equality here is between the handles, so both renderers must use the same set, not merely
    // equal contents.
    EXPECT_EQ(second->keepsakeFrameState().presented(), presented);
    EXPECT_TRUE(presented->contains(early));
    feed->attach(first); // again: the same
    EXPECT_EQ(first->keepsakeFrameState().presented(), second->keepsakeFrameState().presented());
    EXPECT_NE(stranger->keepsakeFrameState().presented(), presented);
    EXPECT_FALSE(stranger->keepsakeFrameState().presented()->contains(early));
}

} // namespace
