/*
 * Checks how a set of headband inputs is turned into one status, and how a display then smooths
 * that status over time. EEGModeStatus is built from a plain input struct, so each test starts
 * from a known set, changes a few fields and compares the resulting state, source or contacts.
 * EEGModeDisplay keeps state between calls: it takes a status and a time in seconds, and may show
 * a calmer state than the one it was given. Its updates therefore have to be made in time order on
 * the same object.
 */
#include "tessavin/headband/EEGModeDisplay.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace tessavin;
using Kind = EEGModeState::Kind;

// Four contacts with mixed grades, the last one poor, so a test can tell contacts that were passed
// on from the unknown placeholder.
EEGModeInputs connected(WorldInputPolicy policy = WorldInputPolicy::eeg)
{
    EEGModeInputs inputs;
    inputs.useMuse = true;
    inputs.policy = policy;
    inputs.connection = "connected";
    inputs.hasLiveEEG = true;
    inputs.contact = {PhysiologyContact::good, PhysiologyContact::fair, PhysiologyContact::good,
                      PhysiologyContact::poor};
    return inputs;
}

TEST(EEGModeStatus, ConnectionStatesFollowPolicyAndConnection)
{
    // The rows pin down precedence. A missing helper beats "scanning", found devices beat plain
    // scanning, and the body policy reads as off despite a connected link. "disconnected" gives
    // three results: disconnected once recovery is exhausted, otherwise off under natural and
    // ready under eeg. An unrecognised connection string also reads as ready here.
    struct Case {
        bool useMuse;
        WorldInputPolicy policy;
        std::string connection;
        bool exhausted;
        int devices;
        bool helper;
        EEGModeState expected;
    } cases[] = {
        {false, WorldInputPolicy::eeg, "connected", false, 0, true, EEGModeState::plain(Kind::ready)},
        {false, WorldInputPolicy::natural, "idle", false, 0, true, EEGModeState::plain(Kind::off)},
        {true, WorldInputPolicy::body, "connected", false, 0, true, EEGModeState::plain(Kind::off)},
        {true, WorldInputPolicy::natural, "scanning", false, 2, true, EEGModeState::choosingDevice(2)},
        {true, WorldInputPolicy::eeg, "scanning", false, 0, true, EEGModeState::plain(Kind::scanning)},
        {true, WorldInputPolicy::natural, "disconnected", true, 0, true,
         EEGModeState::plain(Kind::disconnected)},
        {true, WorldInputPolicy::natural, "disconnected", false, 0, true, EEGModeState::plain(Kind::off)},
        {true, WorldInputPolicy::eeg, "disconnected", false, 0, true, EEGModeState::plain(Kind::ready)},
        {true, WorldInputPolicy::eeg, "scanning", false, 0, false, EEGModeState::plain(Kind::noBridge)},
        {true, WorldInputPolicy::automatic, "configuring", false, 0, true,
         EEGModeState::plain(Kind::connecting)},
        {true, WorldInputPolicy::natural, "recovering", false, 0, true,
         EEGModeState::plain(Kind::recovering)},
        {true, WorldInputPolicy::eeg, "needsUpdate", false, 0, true,
         EEGModeState::unavailable(EEGUnavailableReason::needsUpdate)},
        {true, WorldInputPolicy::eeg, "unavailable", false, 0, true,
         EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed)},
        {true, WorldInputPolicy::eeg, "whatever", false, 0, true, EEGModeState::plain(Kind::ready)},
    };
    for (const auto& item : cases) {
        // The live flag and contacts stay set in rows that are not connected, so those rows also
        // show that such leftovers do not decide the state.
        auto inputs = connected(item.policy);
        inputs.useMuse = item.useMuse;
        inputs.connection = item.connection;
        inputs.recoveryExhausted = item.exhausted;
        inputs.deviceCount = item.devices;
        inputs.hasHelper = item.helper;
        EXPECT_EQ(EEGModeStatus(inputs).state, item.expected)
            << item.connection << " " << toString(item.policy);
    }
}

TEST(EEGModeStatus, AStatusOutsideAConnectionCarriesNoContactOrSource)
{
    auto inputs = connected();
    inputs.useMuse = false;
    EXPECT_EQ(EEGModeStatus(inputs), EEGModeStatus(EEGModeState::plain(Kind::ready), true, false,
                                                   EEGModeSource::none, EEGModeStatus::unknownContact()));
    // The reverse case: the link is up, so the source is still live, although the body policy
    // switches the mode off.
    auto body = EEGModeStatus(connected(WorldInputPolicy::body));
    EXPECT_EQ(body.source, EEGModeSource::live);
    EXPECT_FALSE(body.modeOn);
}

TEST(EEGModeStatus, ConnectedStatesFollowTheSignal)
{
    auto calibrating = connected();
    calibrating.calibrationCollecting = true;
    calibrating.signalBlocker = PhysiologySignalBlocker::streamGap;
    // More than the baseline needs: 40 is capped at 32, which gives a progress of exactly 1.0. A
    // stream gap does not take the state out of calibrating.
    calibrating.calibrationSeconds = 40;
    auto status = EEGModeStatus(calibrating);
    EXPECT_EQ(status.state, EEGModeState::calibrating(32));
    EXPECT_EQ(status.baselineProgress(), 1.0);
    EXPECT_EQ(status.step(), EEGModeStep::baseline);
    EXPECT_TRUE(status.animates());

    // Unlike the gap, an artifact replaces the calibrating state, even though collecting is still
    // set.
    calibrating.signalBlocker = PhysiologySignalBlocker::artifact;
    EXPECT_EQ(EEGModeStatus(calibrating).state, EEGModeState::signal(EEGSignalIssue::motion));

    auto settling = connected();
    settling.signalBlocker = PhysiologySignalBlocker::none;
    EXPECT_EQ(EEGModeStatus(settling).state, EEGModeState::signal(EEGSignalIssue::settling));

    auto off = connected();
    off.headbandOn = false;
    EXPECT_EQ(EEGModeStatus(off).state, EEGModeState::signal(EEGSignalIssue::headbandOff));

    auto live = connected();
    live.eegAvailable = true;
    // A usable signal is not enough for the live state; without a baseline the status asks for one
    // first.
    EXPECT_EQ(EEGModeStatus(live).state, EEGModeState::plain(Kind::needsBaseline));
    live.baselineReady = true;
    live.mind = PhysiologyTrend::higher;
    live.routerSource = WorldInputSource::eegExperimental;
    auto responding = EEGModeStatus(live);
    // The second trend was not set in the inputs, so it stays unknown without holding back the
    // live state.
    EXPECT_EQ(responding.state, EEGModeState::live(PhysiologyTrend::higher, PhysiologyTrend::unknown));
    EXPECT_TRUE(responding.worldResponding);
    EXPECT_EQ(responding.contact[3], PhysiologyContact::poor);

    auto threeContacts = connected();
    // A list of the wrong length is replaced as a whole; the three known grades are not kept.
    threeContacts.contact.pop_back();
    EXPECT_EQ(EEGModeStatus(threeContacts).contact, EEGModeStatus::unknownContact());

    auto waiting = connected();
    waiting.hasLiveEEG = false;
    EXPECT_EQ(EEGModeStatus(waiting).source, EEGModeSource::none);
}

TEST(EEGModeStatus, TheSyntheticPreviewDrivesTheModeWithAClampedTrend)
{
    EEGModeInputs inputs;
    inputs.synthetic = true;
    // Above the range, so it is cut to 1.0. No connection is set up here: the synthetic flag alone
    // leads to this state.
    inputs.syntheticTrend = 1.7;
    inputs.policy = WorldInputPolicy::automatic;
    inputs.routerSource = WorldInputSource::previewEEG;
    auto status = EEGModeStatus(inputs);
    EXPECT_EQ(status.state, EEGModeState::synthetic(1.0));
    EXPECT_TRUE(status.worldResponding);
    EXPECT_EQ(status.source, EEGModeSource::synthetic);
    EXPECT_EQ(status.step(), EEGModeStep::respond);
    // NaN needs its own handling, since comparisons against the bounds are false for it; it reads
    // as the midpoint 0.5.
    inputs.syntheticTrend = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EEGModeStatus(inputs).state, EEGModeState::synthetic(0.5));
}

TEST(EEGModeDisplay, ACalmDisplaySurvivesANewProblemForThreeSeconds)
{
    EEGModeDisplay display;
    EEGModeStatus live(EEGModeState::live(PhysiologyTrend::similar, PhysiologyTrend::similar), true, true,
                       EEGModeSource::live, EEGModeStatus::unknownContact());
    // Gives the display a calm state to hold on to. By 100, ten seconds later, the eight-second
    // settling period tested below is over.
    display.update(live, 90);
    auto problem = live;
    problem.state = EEGModeState::signal(EEGSignalIssue::contact);
    problem.contact[0] = PhysiologyContact::poor;
    auto held = display.update(problem, 100);
    EXPECT_EQ(held.state, live.state);
    // The hold covers the state alone; contacts pass through at once, so the poor one shows while
    // the state still reads as live.
    EXPECT_EQ(held.contact[0], PhysiologyContact::poor);
    EXPECT_EQ(display.update(problem, 102.9).state, live.state);
    EXPECT_EQ(display.update(problem, 103).state, problem.state);
    problem.state = EEGModeState::signal(EEGSignalIssue::noisy);
    EXPECT_EQ(display.update(problem, 103.5).state, problem.state); // a problem after a problem shows at once
}

TEST(EEGModeDisplay, TheFirstEightSecondsReadAsSettling)
{
    EEGModeDisplay display;
    EEGModeStatus waiting(EEGModeState::signal(EEGSignalIssue::waitingData), true, false, EEGModeSource::none,
                          EEGModeStatus::unknownContact());
    // The period runs from this first update at 10: 17.9 is 7.9 s in and still settling, while 18
    // is exactly 8 s and shows the real state.
    EXPECT_EQ(display.update(waiting, 10).state, EEGModeState::signal(EEGSignalIssue::settling));
    EXPECT_EQ(display.update(waiting, 17.9).state, EEGModeState::signal(EEGSignalIssue::settling));
    EXPECT_EQ(display.update(waiting, 18).state, waiting.state);
    // Off is shown without delay and clears the connection start, so a later connection gets its
    // own settling period.
    EXPECT_EQ(display.update(EEGModeStatus::off(), 19), EEGModeStatus::off());
    EXPECT_EQ(display.connectedSince, std::nullopt);
    // No period can be measured from an infinite time, so the status comes back unchanged instead
    // of as settling.
    EXPECT_EQ(display.update(waiting, std::numeric_limits<double>::infinity()), waiting);
}

} // namespace
