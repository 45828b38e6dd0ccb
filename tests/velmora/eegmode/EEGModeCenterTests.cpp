#include "velmora/eegmode/EEGModeCenterFixture.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"

#include <cmath>
#include <limits>

namespace {

using eeg_test::CenterFixture;
using tessavin::EEGModeState;
using tessavin::WorldInputPolicy;
using velmora::EEGModeAction;
using velmora::EEGModeCenter;
using ActionKind = EEGModeAction::Kind;

TEST(EEGModeCenter, AnUpdateInWhichNothingChangedAnnouncesNothing)
{
    CenterFixture f;
    f.second();
    f.second();
    f.announcements = 0;
    for (int i = 0; i < 5; ++i) {
        f.second();
    }
    EXPECT_EQ(f.announcements, 0);
    // A change the centre shows announces once more.
    f.model->reducedMotion = true;
    f.second();
    EXPECT_TRUE(f.center->reducedMotion.get());
    EXPECT_GE(f.announcements, 1);
}

// The model's second reaches the centre through a subscription the centre owns: a centre that is gone leaves
// nothing behind on the model, and one that follows another model no longer hears the first.
TEST(EEGModeCenter, FollowingTheModelsSecondLastsAsLongAsTheCentre)
{
    CenterFixture f;
    EXPECT_EQ(f.model->secondPassed.subscriberCount(), 1u);
    f.model->reducedMotion = true;
    f.second();
    EXPECT_TRUE(f.center->reducedMotion.get()) << "the followed model's second updates the centre";

    const auto other = f.launch();
    f.center->follow(*other);
    EXPECT_EQ(f.model->secondPassed.subscriberCount(), 0u) << "following another model ends the first";
    EXPECT_EQ(other->secondPassed.subscriberCount(), 1u);
    f.model->reducedMotion = false;
    f.second();
    EXPECT_TRUE(f.center->reducedMotion.get()) << "the first model's second no longer reaches the centre";

    const std::weak_ptr<EEGModeCenter> gone = f.center;
    f.center.reset();
    EXPECT_TRUE(gone.expired()) << "the model's signal keeps no centre alive";
    EXPECT_EQ(other->secondPassed.subscriberCount(), 0u);
    other->secondPassed.emit();
}

TEST(EEGModeCenter, TheBatteryIsRoundedAndShownOnlyWhileConnected)
{
    CenterFixture f;
    f.connect();
    ASSERT_EQ(f.headband->state(), "connected");
    struct Row {
        std::optional<double> reported;
        std::optional<int> shown;
    } rows[] = {{49.5, 50}, {49.4, 49}, {0, 0}, {100, 100}, {std::nullopt, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported.value_or(-1));
        tessavin::RuriRirideEvent battery("battery");
        battery.percent = row.reported;
        f.transport->queued.push_back(battery);
        f.second();
        EXPECT_EQ(f.center->battery.get(), row.shown);
    }
    tessavin::RuriRirideEvent battery("battery");
    battery.percent = 80;
    f.transport->queued.push_back(battery);
    f.second();
    ASSERT_EQ(f.center->battery.get(), 80);
    // Scanning again after a disconnect: the level reported before is not shown.
    f.perform(ActionKind::stop);
    EXPECT_NE(f.headband->state(), "connected");
    EXPECT_EQ(f.center->battery.get(), std::nullopt);
}

TEST(EEGModeCenter, TheSyntheticTrendIsClampedAndANonNumberChangesNothing)
{
    CenterFixture f;
    f.second();
    f.perform(EEGModeAction::syntheticTrend(0.3));
    ASSERT_EQ(f.model->worldPreviewTrend.get(), 0.3);
    struct Row {
        double asked;
        double stored;
    } rows[] = {
        {1.7, 1},
        {-0.2, 0},
        {0.42, 0.42},
        {std::numeric_limits<double>::quiet_NaN(), 0.42},
        {std::numeric_limits<double>::infinity(), 0.42},
        {-std::numeric_limits<double>::infinity(), 0.42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        f.perform(EEGModeAction::syntheticTrend(row.asked));
        EXPECT_EQ(f.model->worldPreviewTrend.get(), row.stored);
        EXPECT_EQ(f.center->syntheticTrend.get(), row.stored) << "published in the same action";
    }
}

TEST(EEGModeCenter, APreviewBringsBackThePolicyInForceBeforeItExactlyOnce)
{
    struct Row {
        const char* name;
        std::function<void(CenterFixture&)> end;
    } rows[] = {
        {"ended from the panel", [](CenterFixture& f) { f.perform(ActionKind::endSynthetic); }},
        {"ended by the lab",
         [](CenterFixture& f) { velmora::EEGModeCommands::endSyntheticEEG(*f.model, std::nullopt); }},
        {"ended by turning EEG mode off", [](CenterFixture& f) { f.stopEEGMode(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CenterFixture f;
        f.model->worldInputPolicy = WorldInputPolicy::body;
        f.second();
        f.perform(ActionKind::startSynthetic);
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
        EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), "body");
        // A second start keeps what the first one saved.
        f.perform(ActionKind::startSynthetic);
        EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), "body");
        EXPECT_EQ(f.center->status.get().state.kind, EEGModeState::Kind::synthetic);

        row.end(f);
        f.second();
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::body);
        EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), std::nullopt);
        // Once: a later change of policy is not undone.
        f.model->worldInputPolicy = WorldInputPolicy::automatic;
        f.second();
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::automatic);
    }
}

TEST(EEGModeCenter, ALaunchAfterQuittingMidPreviewRestoresThePolicy)
{
    CenterFixture f;
    f.model->worldInputPolicy = WorldInputPolicy::natural;
    f.second();
    f.perform(ActionKind::startSynthetic);
    ASSERT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), "natural");
    ASSERT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
    static_cast<void>(app_test::drainSaves(*f.model));

    f.start(); // the preview is gone with the process; the suite still holds the key
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg) << "read back from the suite";
    f.second();
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::natural);
    EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), std::nullopt);
}

TEST(EEGModeCenter, AnUnreadableSavedPolicyStaysAndChangesNothingUntilThePanelEndsAPreview)
{
    CenterFixture f;
    f.defaults->setString(EEGModeCenter::policyKey, "sideways");
    f.model->worldInputPolicy = WorldInputPolicy::automatic;
    f.second();
    f.second();
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::automatic);
    EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), "sideways");
    f.perform(ActionKind::endSynthetic);
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::automatic);
    EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), std::nullopt);
}

TEST(EEGModeCenter, WithoutASuiteThePolicyIsKeptForTheRunOnly)
{
    CenterFixture f;
    f.storeUnavailable = true;
    f.start();
    kit::LogCapture capture;
    for (int preview = 0; preview < 2; ++preview) {
        f.model->worldInputPolicy = WorldInputPolicy::body;
        f.second();
        f.perform(ActionKind::startSynthetic);
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
        f.perform(ActionKind::endSynthetic);
        EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::body);
    }
    EXPECT_EQ(f.storedOnDisk(EEGModeCenter::policyKey), std::nullopt);
    EXPECT_EQ(capture.matching("kept for this run only").size(), 1u);
}

TEST(EEGModeCenter, OpeningTheLabShowsItAndClosesThePanelOnce)
{
    CenterFixture f;
    f.second();
    const auto before = f.center->closeRequest.get();
    f.perform(ActionKind::openLab);
    EXPECT_TRUE(f.model->showLab.get());
    EXPECT_EQ(f.center->closeRequest.get(), before + 1);
}

TEST(EEGModeCenter, NothingHappensWithoutAModelOrWhilePreparingToExit)
{
    CenterFixture f;
    f.perform(ActionKind::openLab); // no update yet: no model to act on
    EXPECT_FALSE(f.model->showLab.get());
    f.second();
    f.model->isPreparingToExit = true;
    f.announcements = 0;
    for (const ActionKind kind : {ActionKind::openLab, ActionKind::start, ActionKind::startSynthetic}) {
        f.perform(kind);
    }
    f.perform(EEGModeAction::syntheticTrend(0.9));
    EXPECT_FALSE(f.model->showLab.get());
    EXPECT_FALSE(f.model->useMuse.get());
    EXPECT_FALSE(f.model->worldInputPreview.get());
    EXPECT_EQ(f.model->worldPreviewTrend.get(), 0.5);
    EXPECT_EQ(f.announcements, 0);
    EXPECT_EQ(f.transport->launches, 0);
}

TEST(EEGModeCenter, TheAcceptanceSampleIsForcedOnlyInADevelopmentInstance)
{
    struct Row {
        const char* name;
        bool formal;
        kit::Environment::Variables variables;
        std::optional<EEGModeState> forced;
    } rows[] = {
        {"development, live sample",
         false,
         {{"VELMORA_ACCEPTANCE_SCENES", ""}, {"VELMORA_ACCEPTANCE_EEG", "live"}},
         EEGModeState::live(tessavin::PhysiologyTrend::similar, tessavin::PhysiologyTrend::higher)},
        {"released instance",
         true,
         {{"VELMORA_ACCEPTANCE_SCENES", "1"}, {"VELMORA_ACCEPTANCE_EEG", "live"}},
         std::nullopt},
        {"no scenes", false, {{"VELMORA_ACCEPTANCE_EEG", "live"}}, std::nullopt},
        {"unknown sample",
         false,
         {{"VELMORA_ACCEPTANCE_SCENES", "1"}, {"VELMORA_ACCEPTANCE_EEG", "Live"}},
         std::nullopt},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        CenterFixture f;
        EEGModeCenter::Environment centre;
        centre.formalInstance = row.formal;
        centre.process = kit::Environment(row.variables);
        f.start(true, std::move(centre));
        f.startEEGMode(); // the headband would say "scanning"
        f.transport->queued.push_back(eeg_test::bridgeEvent("status", "scanning"));
        f.second();
        f.second();
        if (row.forced) {
            EXPECT_EQ(f.center->status.get().state, *row.forced);
        } else {
            EXPECT_EQ(f.center->status.get().state.kind, EEGModeState::Kind::scanning);
        }
    }
}

TEST(EEGModeCenter, ConnectingTakesOnlyAHeadbandTheScanFound)
{
    CenterFixture f;
    f.startEEGMode();
    f.transport->queued.push_back(eeg_test::bridgeEvent("status", "scanning"));
    tessavin::RuriRirideEvent found("devices");
    found.devices = {{"A1", "Muse-0A1F", -60, std::nullopt}, {"B2", "Muse-7C00", -70, std::nullopt}};
    f.transport->queued.push_back(found);
    f.second();
    EXPECT_EQ(f.center->devices.get(),
              (std::vector<velmora::EEGDeviceChoice>{{"A1", "Muse-0A1F"}, {"B2", "Muse-7C00"}}));
    EXPECT_EQ(f.center->status.get().state, EEGModeState::choosingDevice(2));
    f.perform(EEGModeAction::connect("C3"));
    EXPECT_TRUE(f.transport->sent.empty() || f.transport->sent.back().command != "connect");
    f.perform(EEGModeAction::connect("B2"));
    ASSERT_FALSE(f.transport->sent.empty());
    EXPECT_EQ(f.transport->sent.back().command, "connect");
    EXPECT_EQ(f.transport->sent.back().id, "B2");
}

TEST(EEGModeCenter, RetryWithTheModeOffAndNoBridgeDoesNothing)
{
    CenterFixture f(false);
    f.second();
    ASSERT_FALSE(f.headband->hasHelper());
    f.perform(ActionKind::retry);
    EXPECT_EQ(f.transport->launches, 0);
    EXPECT_FALSE(f.model->useMuse.get());
    EXPECT_EQ(f.center->status.get().state.kind, EEGModeState::Kind::off);
    // Turning the mode on without a bridge still switches headband and policy on and shows the lack.
    f.perform(ActionKind::start);
    EXPECT_TRUE(f.model->useMuse.get());
    EXPECT_EQ(f.model->worldInputPolicy.get(), WorldInputPolicy::eeg);
    EXPECT_EQ(f.transport->launches, 0);
    EXPECT_EQ(f.center->status.get().state.kind, EEGModeState::Kind::noBridge);
}

} // namespace
