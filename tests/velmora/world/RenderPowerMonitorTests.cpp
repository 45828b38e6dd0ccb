// The render power monitor against a fake power status, injected system events and a real preferences
// suite in a temporary folder; its idle look runs on hand-driven timers.
#include "ManualWorldTimers.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "support/doubles/HeadlessSystemEvents.hpp"
#include "kit/foundation/Defaults.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::RenderPowerMonitor;

// The monitor gets plain pointers to the events, defaults and timers, so it is declared after
// them: members are destroyed in reverse order, which ends the subscription first, then the
// monitor, then the services. The folder must likewise precede the defaults, which take its path
// when they are built.
struct MonitorRig {
    std::shared_ptr<kit::FixedPowerStatus> power = std::make_shared<kit::FixedPowerStatus>();
    kit::HeadlessSystemEvents events;
    testing_support::TemporaryFolder folder;
    kit::Defaults defaults{"power-monitor-test", folder.path()};
    testing_support::ManualWorldTimers timers;
    std::unique_ptr<RenderPowerMonitor> monitor;
    int changes = 0;
    kit::Subscription subscription;

    // Kept apart from construction so a test can set the power status before the monitor first
    // sees it. The subscription comes after the monitor is built, so nothing announced during
    // construction is counted. The callback holds this rig's address, so the rig must stay in
    // place.
    void start()
    {
        monitor = std::make_unique<RenderPowerMonitor>(
            RenderPowerMonitor::Services{power, &events, &defaults, &timers});
        subscription = monitor->didChange.subscribe([this] { ++changes; });
    }
};

TEST(RenderPowerMonitor, FollowsThePowerSourceTheProfileAndTheLockAndAnnouncesEachChange)
{
    MonitorRig rig;
    rig.start();
    EXPECT_FALSE(rig.monitor->onBattery);
    EXPECT_EQ(rig.monitor->thermal, tessavin::RenderPowerInputs::Thermal::nominal);

    rig.power->setOnBattery(true); // unplugged
    EXPECT_TRUE(rig.monitor->onBattery);
    EXPECT_EQ(rig.changes, 1);

    rig.power->setLowPowerMode(true); // power-saver
    EXPECT_TRUE(rig.monitor->lowPowerMode);
    EXPECT_EQ(rig.changes, 2);

    rig.events.inject(kit::SystemEvent::screenLocked);
    EXPECT_TRUE(rig.monitor->screenLocked);
    EXPECT_EQ(rig.changes, 3);
    rig.events.inject(kit::SystemEvent::screenUnlocked);
    EXPECT_FALSE(rig.monitor->screenLocked);
    EXPECT_EQ(rig.changes, 4);

    // Sleep reaches the same flag by two routes. The power status is set back to awake first, so
    // the second true can come only from the injected event.
    rig.power->setDisplaysAsleep(true);
    EXPECT_TRUE(rig.monitor->displaysAsleep);
    rig.power->setDisplaysAsleep(false);
    rig.events.inject(kit::SystemEvent::screensDidSleep);
    EXPECT_TRUE(rig.monitor->displaysAsleep) << "the session's own display sleep counts too";
    rig.events.inject(kit::SystemEvent::screensDidWake);
    EXPECT_FALSE(rig.monitor->displaysAsleep);

    // The display steps above were not counted, so the comparison starts from the current total.
    const int before = rig.changes;
    rig.events.inject(kit::SystemEvent::didWake); // says nothing about drawing
    EXPECT_EQ(rig.changes, before);
}

TEST(RenderPowerMonitor, ReadsIdleTimeOnlyWhileTheHintIsOnAndPollsAsTheWatchAsks)
{
    MonitorRig rig;
    // Set before the start, so a reading is there to be returned and its absence below is due to
    // the hint alone.
    rig.power->setIdleSeconds(290);
    rig.start();
    EXPECT_FALSE(rig.monitor->idleSeconds()) << "hint off: no reading";
    EXPECT_EQ(rig.timers.count(), 0u) << "hint off: no poll";

    rig.defaults.setBool(RenderPowerMonitor::idleHintKey, true);
    EXPECT_EQ(rig.changes, 1) << "switching the hint on re-evaluates every view";
    ASSERT_TRUE(rig.monitor->idleSeconds());
    EXPECT_DOUBLE_EQ(*rig.monitor->idleSeconds(), 290);
    ASSERT_TRUE(rig.monitor->nextIdlePoll());
    EXPECT_DOUBLE_EQ(*rig.monitor->nextIdlePoll(), 1) << "fewer than 15 s before away";

    rig.power->setIdleSeconds(200);
    // Moves time on by the one second expected above, so that the pending poll meets the new
    // reading of 200.
    rig.timers.advance(1);
    ASSERT_TRUE(rig.monitor->nextIdlePoll());
    EXPECT_DOUBLE_EQ(*rig.monitor->nextIdlePoll(), 90);
    EXPECT_EQ(rig.timers.count(), 1u) << "each poll replaces the last";

    rig.power->setIdleSeconds(301);
    const int before = rig.changes;
    // The 90 seconds match the interval just expected, and the poll then finds 301 seconds of
    // idleness.
    rig.timers.advance(90);
    EXPECT_TRUE(rig.monitor->idleWatch().isAway);
    EXPECT_EQ(rig.changes, before + 1) << "going away is announced";

    // Switching the hint off must undo both effects at once: the away state and the pending poll.
    rig.defaults.setBool(RenderPowerMonitor::idleHintKey, false);
    EXPECT_FALSE(rig.monitor->idleWatch().isAway);
    EXPECT_EQ(rig.timers.count(), 0u);
}

TEST(RenderPowerMonitor, BadIdleReadingsAndMissingServicesGiveTheDefaults)
{
    MonitorRig rig;
    rig.start();
    // With the hint on, an empty result below can only mean that the reading itself was rejected.
    rig.defaults.setBool(RenderPowerMonitor::idleHintKey, true);
    for (double bad :
         {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        rig.power->setIdleSeconds(bad);
        EXPECT_FALSE(rig.monitor->idleSeconds()) << bad;
    }

    // Every service pointer is null here, so construction and each query must manage without them.
    RenderPowerMonitor bare(RenderPowerMonitor::Services{});
    EXPECT_FALSE(bare.onBattery);
    EXPECT_FALSE(bare.lowPowerMode);
    EXPECT_FALSE(bare.screenLocked);
    EXPECT_FALSE(bare.displaysAsleep);
    EXPECT_FALSE(bare.idleHintEnabled());
    EXPECT_FALSE(bare.idleSeconds());
}

} // namespace
