/*
 * Checks when the presence aurora may show and which signal it takes, from the live headband or
 * from the preview. The first two tests call eegPresenceInput directly on a prepared model and
 * compare the Input it returns. The last one runs the real sequence instead, with updateWorld and
 * updateAuroraFeedback over an advancing clock, and reads the scene and label that result.
 */
#include "velmora/app/AppModelFixture.hpp"

#include <functional>

namespace {

using app_test::ModelFixture;
using tessavin::AuroraFeedbackState;
using tessavin::SessionPhase;
using tessavin::WorldInputOrigin;
using tessavin::WorldInputSource;

/// A quiet day with the headband connected and EEG feedback allowed, the live EEG routed to the world.
struct PresenceFixture : ModelFixture {
    // Launched before the constructor body runs, so the headband fields set there reach a model
    // that is already running.
    std::shared_ptr<velmora::AppModel> model = launch();
    PresenceFixture()
    {
        muse->stateText = "connected";
        muse->windowEnd = 12;
        muse->feedback = tessavin::PhysiologyTrend::higher;
        model->useMuse = true;
        model->worldInputPolicy = tessavin::WorldInputPolicy::eeg;
        routeFrom(WorldInputSource::eegExperimental, 30);
    }
    void routeFrom(WorldInputSource source, double sampleEnd)
    {
        // Changes a copy and assigns it back whole, so the other routed fields keep their values.
        auto routed = model->worldInput.get();
        routed.source = source;
        routed.sampleEnd = sampleEnd;
        model->worldInput = routed;
    }
    tessavin::EEGPresenceAurora::Input
    input(AuroraFeedbackState::Phase phase = AuroraFeedbackState::Phase::idle)
    {
        // The gate is computed anew on each call, so a change a test has just made counts at once.
        // The 0.65 stands for the live signal and should come back as relativeSignal.
        return model->eegPresenceInput(phase, model->feedbackGate(), 0.65);
    }
};

TEST(AppModelPresence, TheLiveHeadbandMayShowThePresenceAuroraInTheQuietTimesOnly)
{
    PresenceFixture fixture;
    const auto live = fixture.input();
    EXPECT_TRUE(live.allowed);
    EXPECT_EQ(live.origin, WorldInputOrigin::live);
    EXPECT_EQ(live.sampleEnd, 12); // the analysis window, not the routed sample
    EXPECT_EQ(live.relativeSignal, 0.65);
    EXPECT_TRUE(live.elevated);

    struct Row {
        const char* name;
        std::function<void(PresenceFixture&)> change;
    };
    // Each row breaks a single condition of the quiet state, so a failing row names the condition
    // that was not respected.
    const Row rows[] = {
        {"working session",
         [](PresenceFixture& f) { f.model->start("写作", "一段", "打开", 25, std::nullopt); }},
        {"natural policy",
         [](PresenceFixture& f) { f.model->worldInputPolicy = tessavin::WorldInputPolicy::natural; }},
        {"headband off", [](PresenceFixture& f) { f.model->useMuse = false; }},
        {"headband idle", [](PresenceFixture& f) { f.muse->stateText = "idle"; }},
        {"asleep", [](PresenceFixture& f) { f.model->isSystemAwake = false; }},
        {"window hidden", [](PresenceFixture& f) { f.model->isWindowVisible = false; }},
        {"rest world shown", [](PresenceFixture& f) { f.model->isRestWorldVisible = true; }},
        {"manual aurora", [](PresenceFixture& f) { f.model->auroraManual = true; }},
        {"aurora preview", [](PresenceFixture& f) { f.model->auroraPreview = true; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture per row, so that changes do not add up.
        PresenceFixture changed;
        row.change(changed);
        EXPECT_EQ(changed.input(), tessavin::EEGPresenceAurora::Input::inactive());
    }
    // Here the model is unchanged and only the phase passed in differs.
    EXPECT_EQ(fixture.input(AuroraFeedbackState::Phase::work),
              tessavin::EEGPresenceAurora::Input::inactive());

    // Routed from something else than the EEG: allowed, but nothing to show.
    fixture.routeFrom(WorldInputSource::body, 30);
    const auto body = fixture.input();
    EXPECT_TRUE(body.allowed);
    EXPECT_EQ(body.origin, std::nullopt);
    EXPECT_EQ(body.relativeSignal, std::nullopt);
}

TEST(AppModelPresence, ThePreviewSpeaksForTheHeadbandWithItsOwnTrend)
{
    PresenceFixture fixture;
    auto& model = *fixture.model;
    // With the headband off, whatever is allowed below can only come from the preview.
    model.useMuse = false;
    model.worldInputPreview = true;
    model.worldPreviewTrend = 0.7;
    fixture.routeFrom(WorldInputSource::previewEEG, 20);
    const auto input = fixture.input();
    EXPECT_TRUE(input.allowed);
    EXPECT_EQ(input.origin, WorldInputOrigin::synthetic);
    // The preview takes the routed sample's end, 20, and not the headband's window end of 12. Its
    // signal is likewise its own 0.7 and not the 0.65 passed in.
    EXPECT_EQ(input.sampleEnd, 20);
    EXPECT_EQ(input.relativeSignal, 0.7);
    EXPECT_TRUE(input.elevated);
    // 0.7 counted as elevated and 0.6 does not, so the limit lies between the two.
    model.worldPreviewTrend = 0.6;
    EXPECT_FALSE(fixture.input().elevated);
}

TEST(AppModelPresence, AShownPresenceAuroraDrivesTheSceneAndNamesItsSource)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->worldInputPolicy = tessavin::WorldInputPolicy::eeg;
    model->worldInputPreview = true;
    model->worldPreviewTrend = 0.8;
    // At most 40 steps of half a second, 20 seconds in all, ending as soon as the aurora shows.
    // The feedback runs on every second step, once per second of the clock, after the world has
    // been updated.
    for (int i = 0; i < 40 && !model->eegPresence.get().visible; ++i) {
        fixture.clock->advance(0.5);
        model->updateWorld(fixture.clock->uptime());
        if (i % 2 == 1) {
            model->updateAuroraFeedback();
        }
    }
    ASSERT_TRUE(model->eegPresence.get().visible);
    EXPECT_EQ(model->auroraTarget().input, tessavin::AuroraInputBlend::Input::presence);
    EXPECT_TRUE(model->auroraScene().working);
    EXPECT_TRUE(model->auroraScene().enabled);
    EXPECT_EQ(model->auroraInputLabel(), "合成试映 · 极光随合成趋势初现 · 不计入记录");

    model->worldInputPreview = false; // the preview ends: the presence aurora goes with it
    fixture.clock->advance(1);
    model->updateWorld(fixture.clock->uptime());
    model->updateAuroraFeedback();
    EXPECT_FALSE(model->eegPresence.get().visible);
}

} // namespace
