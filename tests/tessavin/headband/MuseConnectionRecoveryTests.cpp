/*
 * Checks the timing of a reconnect state machine by handing it invented clock times, so no test
 * sleeps. Calls such as begin, failed, connected and sample report what happened, and poll answers
 * what to do at a given moment. A restart runs from waiting through releasing and discovery to
 * connecting and streaming, while an event that does not fit the current phase is ignored.
 * Deadlines are probed just before and exactly on their second.
 */
#include "tessavin/headband/MuseConnectionRecovery.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::MuseConnectionRecovery;
using Phase = MuseConnectionRecovery::Phase;
using Action = MuseConnectionRecovery::Action;

TEST(MuseConnectionRecovery, AConnectTimesOutAfterFortySeconds)
{
    MuseConnectionRecovery recovery;
    EXPECT_EQ(recovery.poll(0), Action::none);
    recovery.begin(0);
    EXPECT_EQ(recovery.poll(39.9), Action::none);
    EXPECT_EQ(recovery.poll(40), Action::timeout);
}

// Failing from each phase a restart passes through: pauses of 2, 4 and 8 s, then the fourth failure stops.
TEST(MuseConnectionRecovery, PausesGrowAndTheFourthFailureInARowGivesUp)
{
    MuseConnectionRecovery recovery;
    recovery.begin(0);
    // Failures fall at 1, 4, 9 and 18 s: the first during the initial connect, then while
    // releasing, discovering and connecting. The restarts between them come due at 3, 8 and 17.
    double now = 1;
    const double pauses[] = {2, 4, 8};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        recovery.failed(now);
        ASSERT_EQ(recovery.phase(), Phase::waiting);
        EXPECT_EQ(recovery.attempts(), attempt);
        EXPECT_EQ(recovery.due(), now + pauses[attempt - 1]);
        recovery.failed(now + 0.5); // a second failure while waiting changes nothing
        EXPECT_EQ(recovery.due(), now + pauses[attempt - 1]);
        EXPECT_EQ(recovery.poll(now + pauses[attempt - 1] - 0.1), Action::none);
        now += pauses[attempt - 1];
        EXPECT_EQ(recovery.poll(now), Action::discover);
        EXPECT_EQ(recovery.phase(), Phase::releasing);
        if (attempt == 2) {
            recovery.discoveryStarted(now);
            // A reported timeout is not itself a failure. The count reaches 3 only with the next
            // failed call, so the caller has to pass the timeout on.
            EXPECT_EQ(recovery.poll(now + 12), Action::timeout);
        } else if (attempt == 3) {
            recovery.discoveryStarted(now);
            recovery.connecting(now + 1);
            EXPECT_EQ(recovery.phase(), Phase::connecting);
        }
        now += 1;
    }
    recovery.failed(now);
    EXPECT_EQ(recovery.phase(), Phase::stopped);
    EXPECT_EQ(recovery.attempts(), 3);
    EXPECT_EQ(recovery.due(), std::nullopt);
    EXPECT_EQ(recovery.poll(now + 100), Action::none);
}

TEST(MuseConnectionRecovery, ReleasingAsksForDiscoveryUntilItsFiveSecondsPass)
{
    MuseConnectionRecovery recovery;
    recovery.begin(0);
    recovery.failed(1);
    // The failure at 1 makes the restart due at 3, and the five seconds count from there to 8.
    // Repeated polls in between do not extend them.
    EXPECT_EQ(recovery.poll(3), Action::discover);
    EXPECT_EQ(recovery.poll(3.5), Action::discover);
    EXPECT_EQ(recovery.poll(7.9), Action::discover);
    EXPECT_EQ(recovery.poll(8), Action::timeout);
}

TEST(MuseConnectionRecovery, ThirtySecondsOfSteadyDataEarnTheAttemptsBack)
{
    MuseConnectionRecovery recovery;
    recovery.begin(0);
    recovery.failed(1);
    recovery.poll(3);
    recovery.discoveryStarted(3);
    recovery.connecting(4);
    recovery.connected(5);
    ASSERT_EQ(recovery.phase(), Phase::streaming);
    ASSERT_EQ(recovery.attempts(), 1);
    for (int second = 0; second < 30; ++second) {
        // The run is measured from the first sample at 10, not from the connect at 5: the sample
        // at 39 makes 29 s, and the one at 40 completes thirty.
        recovery.sample(10 + second);
    }
    EXPECT_EQ(recovery.attempts(), 1);
    recovery.sample(40);
    EXPECT_EQ(recovery.attempts(), 0);

    MuseConnectionRecovery broken;
    broken.begin(0);
    broken.failed(1);
    broken.poll(3);
    broken.discoveryStarted(3);
    // A connect is accepted straight from discovery, with no connecting call in between.
    broken.connected(4);
    broken.sample(10);
    broken.sample(12.5); // a 2.5 s gap restarts the run
    for (double t = 13.5; t < 42.5; t += 1) {
        broken.sample(t);
    }
    EXPECT_EQ(broken.attempts(), 1); // 41.5 is 31.5 s after the first sample but 29 s after the gap
    broken.sample(42.5);
    EXPECT_EQ(broken.attempts(), 0);
}

TEST(MuseConnectionRecovery, AStreamWithoutEEGStallsAfterTwelveSeconds)
{
    MuseConnectionRecovery recovery;
    recovery.begin(0);
    recovery.connected(2);
    EXPECT_EQ(recovery.poll(13.9), Action::none);
    // With no sample yet, the twelve seconds run from the connect at 2. After a sample they run
    // from that sample, so 14 gives 26.
    EXPECT_EQ(recovery.poll(14), Action::streamStalled);
    recovery.sample(14);
    EXPECT_EQ(recovery.poll(25.9), Action::none);
    EXPECT_EQ(recovery.poll(26), Action::streamStalled);
    recovery.failed(26);
    EXPECT_EQ(recovery.interruptions(), 1);
    EXPECT_EQ(recovery.connectedAt(), std::nullopt);
}

TEST(MuseConnectionRecovery, EventsOutOfPlaceChangeNothing)
{
    MuseConnectionRecovery recovery;
    recovery.discoveryStarted(0);
    recovery.connected(0);
    // A failure reported while stopped must not open an attempt, or a late report would revive a
    // connection that was ended.
    recovery.failed(0);
    EXPECT_EQ(recovery.phase(), Phase::stopped);
    EXPECT_EQ(recovery.attempts(), 0);
    recovery.begin(0);
    recovery.failed(1);
    recovery.discoveryStarted(2);
    // The restart is due at 3, so at 2 the pause still holds whatever is reported.
    recovery.connected(2);
    EXPECT_EQ(recovery.phase(), Phase::waiting);
    recovery.connected(2);
    recovery.stop();
    EXPECT_EQ(recovery.phase(), Phase::stopped);
    EXPECT_EQ(recovery.attempts(), 1); // kept by a stop
}

} // namespace
