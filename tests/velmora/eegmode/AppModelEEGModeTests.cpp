/*
 * Checks the commands that start and stop EEG mode and its synthetic preview, by what they leave
 * in the application model and which connection calls they make. The table tests give each row a
 * fresh model and a recording headband, so no call or policy carries over from one row to the
 * next. The last two tests use the fake bridge on a manual clock instead: events are queued first,
 * then time is advanced together with a tick.
 */
#include "velmora/eegmode/EEGModeCenterFixture.hpp"

namespace {

using eeg_test::CenterFixture;
using tessavin::SensorMode;
using tessavin::WorldInputPolicy;

using velmora::EEGModeCommands::endSyntheticEEG;
using velmora::EEGModeCommands::startEEGMode;
using velmora::EEGModeCommands::startSyntheticEEG;
using velmora::EEGModeCommands::stopEEGMode;

/// A headband that says which connection commands reached it.
struct CommandHeadband : velmora::EEGModeHeadband {
    // Set by the tests alone. No call changes it, so the effect of a command is read from the
    // recorded calls and not from a new state.
    std::string stateText = "idle";
    bool exhausted = false;
    bool helper = true;
    // Kept in order of arrival and compared as a whole list, so a repeated or extra call fails a
    // test just as a missing one does.
    std::vector<std::string> calls;
    std::string state() const override { return stateText; }
    bool hasHelper() const override { return helper; }
    bool recoveryExhausted() const override { return exhausted; }
    std::vector<tessavin::MuseDevice> devices() const override { return {}; }
    std::optional<double> battery() const override { return std::nullopt; }
    void scan() override { calls.push_back("scan"); }
    void stopScan() override { calls.push_back("stopScan"); }
    void connect(const tessavin::MuseDevice&) override { calls.push_back("connect"); }
    void disconnect() override { calls.push_back("disconnect"); }
    void chooseHelper() override { calls.push_back("chooseHelper"); }
    void calibrate() override { calls.push_back("calibrate"); }
};

struct CommandFixture : app_test::ModelFixture {
    // Handed to the commands as an argument and not known to the model. What the model itself
    // passes on is heard by the inherited muse double.
    CommandHeadband headband;
    std::shared_ptr<velmora::AppModel> model = launch();
};

TEST(AppModelEEGMode, StoppingEndsWhatRunsAndGivesTheWorldBackToNature)
{
    // An empty list means that stopping leaves the connection alone. "disconnected" stands here
    // twice because the state text does not decide it alone: nothing is called until recovery is
    // exhausted, and then disconnect is.
    struct Row {
        const char* state;
        bool exhausted;
        std::vector<std::string> calls;
    } rows[] = {
        {"scanning", false, {"stopScan"}},
        {"connected", false, {"disconnect"}},
        {"connecting", false, {"disconnect"}},
        {"configuring", false, {"disconnect"}},
        {"recovering", false, {"disconnect"}},
        {"disconnected", false, {}},
        {"disconnected", true, {"disconnect"}},
        {"ready", false, {}},
        {"idle", false, {}},
        {"unavailable", false, {}},
        {"needsUpdate", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.state) + (row.exhausted ? " exhausted" : ""));
        CommandFixture f;
        f.model->useMuse = true;
        // Begins away from the expected end, so the natural policy checked below can only come
        // from the command.
        f.model->worldInputPolicy = WorldInputPolicy::automatic;
        f.headband.stateText = row.state;
        f.headband.exhausted = row.exhausted;
        stopEEGMode(*f.model, f.headband);
        EXPECT_EQ(f.headband.calls, row.calls);
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::natural);
        EXPECT_TRUE(f.model->useMuse.get()) << "the headband stays switched on";
    }
}

TEST(AppModelEEGMode, StartingKeepsAnEEGPolicyAndScansOnlyWhenNothingIsUnderWay)
{
    // Automatic and eeg are kept as they are, while body and natural become eeg. Without a helper
    // the policy still changes but no scan is asked for.
    struct Row {
        WorldInputPolicy before;
        const char* state;
        bool helper;
        WorldInputPolicy after;
        bool scans;
    } rows[] = {
        {WorldInputPolicy::automatic, "idle", true, WorldInputPolicy::automatic, true},
        {WorldInputPolicy::body, "ready", true, WorldInputPolicy::eeg, true},
        {WorldInputPolicy::natural, "disconnected", true, WorldInputPolicy::eeg, true},
        {WorldInputPolicy::natural, "idle", false, WorldInputPolicy::eeg, false},
        {WorldInputPolicy::eeg, "scanning", true, WorldInputPolicy::eeg, false},
        {WorldInputPolicy::eeg, "connected", true, WorldInputPolicy::eeg, false},
        {WorldInputPolicy::eeg, "configuring", true, WorldInputPolicy::eeg, false},
        {WorldInputPolicy::eeg, "recovering", true, WorldInputPolicy::eeg, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        CommandFixture f;
        f.model->worldInputPolicy = row.before;
        f.headband.stateText = row.state;
        f.headband.helper = row.helper;
        startEEGMode(*f.model, f.headband);
        EXPECT_TRUE(f.model->useMuse.get());
        EXPECT_EQ(f.model->worldInputPolicy.get(), row.after);
        EXPECT_EQ(f.headband.calls,
                  row.scans ? std::vector<std::string>{"scan"} : std::vector<std::string>{});
    }
}

TEST(AppModelEEGMode, StartingEndsARunningPreviewOrDemoFirst)
{
    CommandFixture f;
    f.model->worldInputPolicy = WorldInputPolicy::body;
    startSyntheticEEG(*f.model);
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
    EXPECT_TRUE(f.model->worldInputPreview.get());
    // The preview flag and the demo sensor mode each make the inputs synthetic. Clearing the flag
    // while the mode stays shows that the mode is enough by itself.
    f.model->sensorMode = SensorMode::synthetic;
    EXPECT_TRUE(f.model->eegModeInputs().synthetic);
    f.model->worldInputPreview = false;
    EXPECT_TRUE(f.model->eegModeInputs().synthetic) << "the lab's demo source alone counts as synthetic";
    f.model->worldInputPreview = true;
    // Emptied after the mode was set by hand, so that whatever is recorded below was caused by the
    // start.
    f.muse->sensorModes.clear();
    startEEGMode(*f.model, f.headband);
    EXPECT_FALSE(f.model->worldInputPreview.get());
    EXPECT_EQ(f.model->sensorMode.get(), SensorMode::off);
    ASSERT_FALSE(f.muse->sensorModes.empty()) << "the demo engines hear the mode";
    EXPECT_EQ(f.muse->sensorModes.back(), SensorMode::off);
    EXPECT_EQ(f.headband.calls, std::vector<std::string>{"scan"});
    // Ending with a policy brings it back; without one leaves the policy.
    startSyntheticEEG(*f.model);
    endSyntheticEEG(*f.model, std::nullopt);
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
    startSyntheticEEG(*f.model);
    endSyntheticEEG(*f.model, WorldInputPolicy::body);
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::body);
}

TEST(AppModelEEGMode, StartingTwiceLaunchesTheBridgeOnce)
{
    CenterFixture f;
    f.startEEGMode();
    // The second start must find the headband scanning, the state in which the table above expects
    // no further scan. The tick delivers the event before that start.
    f.transport->queued.push_back(eeg_test::bridgeEvent("status", "scanning"));
    f.second();
    f.startEEGMode();
    f.second();
    EXPECT_EQ(f.transport->launches, 1);
    EXPECT_EQ(f.headband->state(), "scanning");
    // Stopping while scanning stops the scan and leaves the headband ready.
    f.stopEEGMode();
    // No event is queued and no tick runs after the stop, so ready has to be reached without an
    // answer from the bridge.
    EXPECT_EQ(f.headband->state(), "ready");
    EXPECT_FALSE(f.transport->running);
}

TEST(AppModelEEGMode, LiveEEGNeedsAFreshSampleSinceConnecting)
{
    CenterFixture f;
    f.connect();
    ASSERT_EQ(f.headband->state(), "connected");
    EXPECT_FALSE(f.model->eegModeInputs().hasLiveEEG) << "connected, no sample yet";
    synthetic::EEGSignal eeg;
    // Samples come 1/256 s apart and end one step short of the clock. After two half seconds the
    // newest is about 0.004 s old and counts as live; the further 0.5 s below makes it about 0.504
    // s old, which no longer does.
    f.streamHalfSecond(eeg);
    f.streamHalfSecond(eeg);
    EXPECT_TRUE(f.model->eegModeInputs().hasLiveEEG);
    // Half a second after the last sample the stream is no longer fresh.
    f.clock->advance(0.5);
    f.model->tick();
    EXPECT_FALSE(f.model->eegModeInputs().hasLiveEEG);
}

} // namespace
