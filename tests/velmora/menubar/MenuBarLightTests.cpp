// The tray planet's light on a manual clock: the come-back reminder's bursts,
// its conditions, preview and stop-cue pulses, reduced motion, sleep and the
// frame timer's interval. The real model over a temporary suite; timers and
// uptime from the headless backend.
#include "velmora/app/AppModelFixture.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velmora;
using tessavin::SessionPhase;

namespace {

// Member order matters: the backend, the model and the flags come before the light, whose
// environment refers to them, and the subscription comes last. Destruction runs the other way, so
// the light goes while its clock and timers still exist.
struct LightStage : app_test::ModelFixture {
    kit::HeadlessBackend backend;
    std::shared_ptr<AppModel> model = launch();
    bool reduceMotion = false;
    bool displaysAsleep = false;
    bool lowPower = false;
    bool trayShown = true;
    MenuBarLightController light{environmentFor()};
    std::vector<double> burstStarts;
    std::vector<double> burstIntensities; // as each burst begins
    kit::Subscription watch;

    LightStage()
    {
        watch = light.isActive.subscribe([this](const bool& on) {
            if (on) {
                burstStarts.push_back(backend.uptime());
                // Read inside the callback, because by the time a test regains control the clock
                // has moved on and the ring has already brightened.
                burstIntensities.push_back(light.intensity.get());
            }
        });
    }
    MenuBarLightController::Environment environmentFor()
    {
        MenuBarLightController::Environment env;
        env.uptime = [this] { return backend.uptime(); };
        env.schedule = [this](double interval, bool repeats, std::function<void()> fire) {
            return backend.scheduleTimer(interval, repeats, std::move(fire));
        };
        env.cancel = [this](long id) { backend.cancelTimer(id); };
        // The flags are read through the stage at each call, but they are plain bools that
        // announce nothing; a test that changes one after binding calls environmentChanged() to
        // have it noticed.
        env.systemReducesMotion = [this] { return reduceMotion; };
        env.displaysAsleep = [this] { return displaysAsleep; };
        env.lowPowerMode = [this] { return lowPower; };
        env.trayShown = [this] { return trayShown; };
        return env;
    }
    void setPhase(SessionPhase phase)
    {
        // The snapshot is copied, changed and assigned back whole, so the other fields keep their
        // values and the model's property sees an ordinary assignment.
        auto s = model->snapshot.get();
        s.phase = phase;
        model->snapshot = s;
    }
    // Moves to `t` and takes a frame exactly there.
    void at(double t)
    {
        // advance() takes a duration, so `t` must not lie before the present uptime. The extra
        // environmentChanged() computes the light at `t` itself rather than at the last timer tick
        // before it.
        backend.advance(t - backend.uptime());
        light.environmentChanged();
    }
};

} // namespace

TEST(MenuBarLight, IdleSwellsThreeTimesAfterTheIntervalTwiceThenStaysQuiet)
{
    LightStage s;
    s.model->menuBarReminderMinutes = 5;
    s.light.bind(*s.model);
    s.backend.advance(299);
    EXPECT_FALSE(s.light.isActive.get());
    s.backend.advance(2);
    ASSERT_EQ(s.burstStarts.size(), 1u);
    // Later times are counted from the recorded start, since the burst begins on a timer tick that
    // may fall slightly after 300 s.
    const double b = s.burstStarts[0];
    EXPECT_NEAR(b, 300, 0.1);
    EXPECT_NEAR(s.burstIntensities.front(), 0, 1e-9) << "dark as it begins";
    // Dark at 3 and 6 s, full at 1.5, 4.5 and 7.5 s (the clock already stands past the start).
    for (double t : {1.5, 3.0, 4.5, 6.0, 7.5}) {
        s.at(b + t);
        // Each swell lasts 3 s, dark at both ends and full in the middle. The times used are exact
        // in binary, so comparing the remainder with zero is reliable.
        EXPECT_NEAR(s.light.intensity.get(), std::fmod(t, 3.0) == 0 ? 0 : 1, 1e-9) << t;
    }
    EXPECT_EQ(s.light.timerInterval(), 1.0 / 24) << "24 frames a second while pulsing";
    // Three swells of 3 s end the burst at 9 s, and the next wait counts from there, not from the
    // burst's start: the second burst is due near 300 + 9 + 300 = 609.
    s.at(b + 9);
    EXPECT_FALSE(s.light.isActive.get());
    EXPECT_EQ(s.light.intensity.get(), 0);
    s.backend.advance(298);
    EXPECT_EQ(s.burstStarts.size(), 1u);
    s.backend.advance(4);
    ASSERT_EQ(s.burstStarts.size(), 2u);
    EXPECT_NEAR(s.burstStarts[1], b + 9 + 300, 0.1);
    // Long enough for several more waits of 300 s, so a third burst would have shown.
    s.backend.advance(2000);
    EXPECT_EQ(s.burstStarts.size(), 2u) << "quiet after two bursts";
    s.light.acknowledgeReminder();
    s.backend.advance(301);
    EXPECT_EQ(s.burstStarts.size(), 3u) << "acknowledging restarts the wait and the count";
}

TEST(MenuBarLight, TheIntervalFollowsTheMinutesAndAChangeRestartsTheWait)
{
    struct Case {
        double minutes;
        double firstBurst;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Minutes become seconds, with a floor of one second: 0.005 minutes would be 0.3 s and gives
    // 1. A value that is not finite falls back to five minutes.
    for (const Case c : {Case{5, 300}, {inf, 300}, {nan, 300}, {0.005, 1}, {2, 120}}) {
        LightStage s;
        s.model->menuBarReminderMinutes = c.minutes;
        s.light.bind(*s.model);
        s.backend.advance(c.firstBurst + 1);
        ASSERT_FALSE(s.burstStarts.empty()) << c.minutes;
        EXPECT_NEAR(s.burstStarts[0], c.firstBurst, 0.1) << c.minutes;
    }
    LightStage s;
    s.light.bind(*s.model);
    s.backend.advance(200);
    // Changed at 200 s, the new wait of 240 s ends at 440. Counted from binding it would have
    // ended at 240, which the empty check at 400 s rules out.
    s.model->menuBarReminderMinutes = 4;
    s.backend.advance(200);
    EXPECT_TRUE(s.burstStarts.empty());
    s.backend.advance(41);
    ASSERT_EQ(s.burstStarts.size(), 1u);
    EXPECT_NEAR(s.burstStarts[0], 440, 0.1);
}

TEST(MenuBarLight, OnlyIdleReturningAndPausedCallTheUserBack)
{
    for (SessionPhase phase : tessavin::allSessionPhases) {
        // A new stage for each phase, so no burst or part of a wait carries over from the one
        // before.
        LightStage s;
        s.setPhase(phase);
        s.light.bind(*s.model);
        s.backend.advance(305);
        const bool eligible =
            phase == SessionPhase::idle || phase == SessionPhase::returning || phase == SessionPhase::paused;
        // Compared as a whole, so the test fails both for an eligible phase that stays quiet and
        // for any other that bursts.
        EXPECT_EQ(!s.burstStarts.empty(), eligible) << tessavin::toString(phase);
    }
    LightStage off;
    off.model->menuBarReminderEnabled = false;
    off.light.bind(*off.model);
    off.backend.advance(305);
    EXPECT_TRUE(off.burstStarts.empty());
}

TEST(MenuBarLight, SleepStopsEverythingAndWakeRestartsTheWaitWithoutAJump)
{
    LightStage s;
    s.light.bind(*s.model);
    s.backend.advance(200);
    // One turn takes 24 s, so after 200 s the planet stands about a third of the way round, well
    // away from the zero it started at.
    const double turned = s.light.rotation.get();
    EXPECT_GT(turned, 0);
    s.model->isSystemAwake = false;
    EXPECT_EQ(s.light.timerInterval(), 0) << "no timer while asleep";
    s.backend.advance(50);
    s.model->isSystemAwake = true;
    // The 50 s asleep are left out of the rotation; counted in, they would be 2.08 turns and show
    // as a jump of about 0.08.
    EXPECT_NEAR(s.light.rotation.get(), turned, 1e-9) << "the planet resumes where it stopped";
    s.backend.advance(299);
    EXPECT_TRUE(s.burstStarts.empty()) << "the wait restarted at wake";
    s.backend.advance(2);
    ASSERT_EQ(s.burstStarts.size(), 1u);
    // Awake again at 250 s, plus a full wait of 300; the 200 s waited before sleeping count for
    // nothing.
    EXPECT_NEAR(s.burstStarts[0], 550, 0.1);
    // Displays asleep: the same without the model knowing.
    s.displaysAsleep = true;
    s.light.environmentChanged();
    EXPECT_EQ(s.light.timerInterval(), 0);
    const double frozen = s.light.rotation.get();
    s.backend.advance(30);
    s.displaysAsleep = false;
    s.light.environmentChanged();
    EXPECT_NEAR(s.light.rotation.get(), frozen, 1e-9);
    s.backend.advance(1);
    // Only the second since waking moves the planet, by 1/24 of a turn. The tolerance covers the
    // gap to the last frame, which may lie a little before the present time.
    EXPECT_NEAR(s.light.rotation.get(), frozen + 1.0 / 24, 0.01);
}

// Hidden or minimised, the main window shows no settings; without a tray nothing else shows the light.
TEST(MenuBarLight, WithoutATrayTheLightStandsStillWhileTheWindowIsNotSeen)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "a tray shows it" : "no tray");
        LightStage s;
        s.trayShown = tray;
        s.light.bind(*s.model);
        s.backend.advance(10);
        ASSERT_NEAR(s.light.timerInterval(), 1.0 / 15, 1e-9);
        const double turned = s.light.rotation.get();
        s.model->isWindowVisible = false;
        s.backend.advance(30);
        if (tray) {
            EXPECT_NEAR(s.light.timerInterval(), 1.0 / 15, 1e-9);
            // With a tray the planet turned on through all 40 s: 40 / 24 is 1.67 turns, and the
            // rotation keeps only the fraction, 0.67.
            EXPECT_NEAR(s.light.rotation.get(), std::fmod(40.0 / 24, 1.0), 0.01);
            continue;
        }
        EXPECT_EQ(s.light.timerInterval(), 0) << "no timer for a light nobody sees";
        EXPECT_NEAR(s.light.rotation.get(), turned, 1e-9);
        s.model->isWindowVisible = true;
        // Showing the window restarts the timer without a call to environmentChanged(), since the
        // controller follows the model's own properties.
        EXPECT_NEAR(s.light.timerInterval(), 1.0 / 15, 1e-9);
        EXPECT_NEAR(s.light.rotation.get(), turned, 1e-9) << "the planet resumes where it stopped";
        s.backend.advance(1);
        EXPECT_NEAR(s.light.rotation.get(), turned + 1.0 / 24, 0.01);
    }
}

TEST(MenuBarLight, ReducedMotionHoldsTheRingAtASteadyLevelAndStopsThePlanet)
{
    LightStage s;
    s.light.bind(*s.model);
    // About 1.5 s into the burst, near full brightness, so the steady 0.55 can't be mistaken for
    // the pulse's own level.
    s.backend.advance(301.5);
    ASSERT_TRUE(s.light.isActive.get());
    s.model->reducedMotion = true;
    EXPECT_DOUBLE_EQ(s.light.intensity.get(), 0.55);
    EXPECT_EQ(s.light.timerInterval(), 1);
    const double rotation = s.light.rotation.get();
    s.backend.advance(3);
    EXPECT_DOUBLE_EQ(s.light.intensity.get(), 0.55);
    EXPECT_EQ(s.light.rotation.get(), rotation);
    s.model->reducedMotion = false;
    // The uptime is now about 304.5 s, still inside the burst that ends near 309, so the ring is
    // lit when the second source of reduced motion takes over.
    s.reduceMotion = true; // the desktop's preference counts the same
    s.light.environmentChanged();
    EXPECT_DOUBLE_EQ(s.light.intensity.get(), 0.55);
}

TEST(MenuBarLight, StopCuesPulseOnlyOnAChangeWhileAwakeAndNotQuitting)
{
    LightStage s;
    s.model->stopCueToken = 7; // before binding: the first value never pulses
    // With the reminder off, any pulse seen below comes from a cue, and cues are shown to work
    // without the reminder.
    s.model->menuBarReminderEnabled = false;
    s.light.bind(*s.model);
    EXPECT_FALSE(s.light.isActive.get());
    s.model->stopCueToken = 7;
    EXPECT_FALSE(s.light.isActive.get()) << "an unchanged token";
    s.model->isSystemAwake = false;
    s.model->stopCueToken = 8;
    EXPECT_FALSE(s.light.isActive.get()) << "asleep";
    s.model->isSystemAwake = true;
    s.model->isPreparingToExit = true;
    s.model->stopCueToken = 9;
    EXPECT_FALSE(s.light.isActive.get()) << "quitting";
    s.model->isPreparingToExit = false;
    s.model->stopCueToken = 10;
    EXPECT_TRUE(s.light.isActive.get());
    // A cue follows the same 3 s swell as a reminder, so 1.5 s is its first peak.
    s.at(s.backend.uptime() + 1.5);
    EXPECT_NEAR(s.light.intensity.get(), 1, 1e-9);
    // 1.5 + 7.6 = 9.1 s, just past the end of the cue.
    s.backend.advance(7.6);
    EXPECT_FALSE(s.light.isActive.get()) << "a cue lasts 9 s";
    // The preview needs the reminder on; acknowledging cuts it short.
    s.light.previewReminder();
    EXPECT_FALSE(s.light.isActive.get());
    s.model->menuBarReminderEnabled = true;
    s.light.previewReminder();
    EXPECT_TRUE(s.light.isActive.get());
    s.light.acknowledgeReminder();
    EXPECT_FALSE(s.light.isActive.get());
}

TEST(MenuBarLight, TheFrameIntervalFollowsWhatShowsAndThePowerState)
{
    struct Case {
        SessionPhase phase;
        bool pulsing;
        bool lowPower;
        bool reduced;
        double interval;
    };
    const double aligned = MenuBarLightController::alignedInterval;
    // Pulsing raises the rate to 24 frames a second, or to the aligned rate in low power, while
    // reduced motion brings it down to one a second even during a pulse.
    for (const Case c : {Case{SessionPhase::idle, false, false, false, 1.0 / 15},
                         {SessionPhase::working, false, false, false, aligned},
                         {SessionPhase::resting, false, false, false, aligned},
                         {SessionPhase::working, false, true, false, 1.0 / 8},
                         {SessionPhase::idle, true, false, false, 1.0 / 24},
                         {SessionPhase::working, true, true, false, aligned},
                         {SessionPhase::idle, true, false, true, 1.0}}) {
        LightStage s;
        s.setPhase(c.phase);
        s.lowPower = c.lowPower;
        s.reduceMotion = c.reduced;
        // Phase and flags are set before binding, so the first interval chosen already reflects
        // them.
        s.light.bind(*s.model);
        // A preview starts the pulse at once, without advancing the clock through the five-minute
        // wait.
        if (c.pulsing)
            s.light.previewReminder();
        EXPECT_EQ(s.light.timerInterval(), c.interval)
            << tessavin::toString(c.phase) << c.pulsing << c.lowPower << c.reduced;
    }
    LightStage quitting;
    quitting.light.bind(*quitting.model);
    quitting.model->isPreparingToExit = true;
    EXPECT_EQ(quitting.light.timerInterval(), 0);
    // The aligned frames land in the middle of each rotation step: 12 a second.
    LightStage working;
    working.setPhase(SessionPhase::working);
    working.light.bind(*working.model);
    int changes = 0;
    auto counted = working.light.changed.subscribe([&] { ++changes; });
    // One turn of 24 s in 288 steps makes a step 1/12 s long, so 10 s bring 120 changes; the
    // margin of 2 allows for a frame more or less at either end.
    working.backend.advance(10);
    EXPECT_NEAR(changes, 120, 2);
}
