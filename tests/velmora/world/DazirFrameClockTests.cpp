#include "RendererSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velmora;
using testing_support::RendererRig;

TEST(DazirFrameClockTest, AStallAdvancesOneCappedStep)
{
    RendererRig rig;
    auto renderer = rig.make();
    EXPECT_EQ(renderer->lastFrame, 5000); // the uptime at creation
    EXPECT_FLOAT_EQ(renderer->takeFrameStep(5002), 0.08f);
    EXPECT_EQ(renderer->lastFrame, 5002);
    EXPECT_FLOAT_EQ(renderer->takeFrameStep(5002.016), 0.016f);
    EXPECT_EQ(renderer->takeFrameStep(5001), 0); // a clock going back
    EXPECT_EQ(renderer->takeFrameStep(std::numeric_limits<double>::infinity()), 0);
}

TEST(DazirFrameClockTest, ReducedMotionFreezesTheSceneClocksOnly)
{
    RendererRig rig;
    auto renderer = rig.make();
    WorldCatalogSettings settings;
    settings.speed = 1.5f;
    renderer->setCatalogSettings(settings);
    renderer->advanceClocks(0.05f);
    EXPECT_FLOAT_EQ(renderer->time, 0.05f);
    EXPECT_DOUBLE_EQ(renderer->weatherTime, 0.05f);
    EXPECT_FLOAT_EQ(renderer->catalogTime, 0.075f);

    renderer->reducedMotion = true;
    renderer->advanceClocks(0.05f);
    EXPECT_FLOAT_EQ(renderer->time, 0.05f);
    EXPECT_DOUBLE_EQ(renderer->weatherTime, 0.05f);
    EXPECT_FLOAT_EQ(renderer->catalogTime, 0.075f);
    EXPECT_FLOAT_EQ(renderer->takeFrameStep(5000.03), 0.03f); // the frame clock still runs

    renderer->reducedMotion = false;
    settings.paused = true;
    renderer->setCatalogSettings(settings);
    renderer->advanceClocks(0.05f);
    EXPECT_FLOAT_EQ(renderer->time, 0.1f);
    EXPECT_FLOAT_EQ(renderer->catalogTime, 0.075f);
}

TEST(DazirFrameClockTest, WeatherPaceIsCappedAndGuarded)
{
    struct Row {
        double pace;
        double effective;
    };
    const Row rows[] = {{0, 0},
                        {-1, 0},
                        {20, 12},
                        {12, 12},
                        {0.5, 0.5},
                        {std::nan(""), 1},
                        {std::numeric_limits<double>::infinity(), 1}};
    RendererRig rig;
    auto renderer = rig.make();
    for (const Row& row : rows) {
        EXPECT_EQ(DazirRenderer::effectiveWeatherPace(row.pace), row.effective) << row.pace;
        renderer->weatherTime = 10;
        renderer->weatherPace = row.pace;
        renderer->advanceClocks(0.05f);
        EXPECT_NEAR(renderer->weatherTime, 10 + 0.05 * row.effective, 1e-6) << row.pace;
    }
}

tessavin::WorldEcosystemState eruptingState(double presentationTime, double startsAt, std::string id = "v1")
{
    tessavin::WorldEcosystemState state;
    state.presentationTime = presentationTime;
    state.volcano = tessavin::WorldVolcanoEvent{std::move(id), startsAt};
    return state;
}

TEST(DazirFrameClockTest, TheDrawnEruptionFollowsItsEventAndJumpsOnChange)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->time = 100;
    renderer->setEcosystemState(eruptingState(500, 490)); // ten seconds into the eruption
    renderer->advanceVolcano(0.016f);
    EXPECT_EQ(renderer->volcanoEventID, "v1");
    EXPECT_FLOAT_EQ(renderer->volcanoElapsed, 10);

    // Scene time runs on past the state: the target may run 1.25 s ahead, no more.
    for (int i = 0; i < 200; ++i) {
        renderer->time += 0.016f;
        renderer->advanceVolcano(0.016f);
        EXPECT_LE(renderer->volcanoElapsed, 11.25f + 0.5f + 1e-4f);
    }
    EXPECT_NEAR(renderer->volcanoElapsed, 11.25f + 0.5f, 1e-3);

    // The feed's next state moves the target by 1 s: followed smoothly, within 0.5 s.
    renderer->setEcosystemState(eruptingState(502, 490));
    renderer->advanceVolcano(0.016f);
    EXPECT_NEAR(renderer->volcanoElapsed, 11.766f, 1e-3);
    EXPECT_GE(renderer->volcanoElapsed, 12 - 0.5f);

    // A target more than 1.5 s away, or a new event, jumps.
    renderer->setEcosystemState(eruptingState(530, 490));
    renderer->advanceVolcano(0.016f);
    EXPECT_FLOAT_EQ(renderer->volcanoElapsed, 40);
    renderer->setEcosystemState(eruptingState(530, 529.5, "v2"));
    renderer->advanceVolcano(0.016f);
    EXPECT_EQ(renderer->volcanoEventID, "v2");
    EXPECT_FLOAT_EQ(renderer->volcanoElapsed, 0.5f);

    // Reduced motion holds the value; an ended eruption stays at 120 s; no state clears it.
    renderer->reducedMotion = true;
    renderer->advanceVolcano(0.016f);
    EXPECT_FLOAT_EQ(renderer->volcanoElapsed, 0.5f);
    renderer->reducedMotion = false;
    renderer->setEcosystemState(eruptingState(1000, 529.5, "v2"));
    renderer->advanceVolcano(0.016f);
    EXPECT_FLOAT_EQ(renderer->volcanoElapsed, 120);
    renderer->setEcosystemState(std::nullopt);
    renderer->advanceVolcano(0.016f);
    EXPECT_FALSE(renderer->volcanoEventID);
    EXPECT_EQ(renderer->volcanoElapsed, 0);
}

TEST(DazirFrameClockTest, AnEruptionStartingLongAfterTheStateArrivedStillShows)
{
    // The state says 100.2 s and the eruption starts at 101 s. Only the added scene time is capped, so the
    // shown time reaches 101.45 s and the eruption starts; capping the sum at 1.25 s would hold it at 0.
    RendererRig rig;
    auto renderer = rig.make();
    renderer->setEcosystemState(eruptingState(100.2, 101.0));
    for (int i = 0; i < 100; ++i) {
        renderer->time += 0.016f;
        renderer->advanceVolcano(0.016f);
    }
    // The target stops at 0.45 s; the drawn time runs on at most 0.5 s past it.
    EXPECT_NEAR(renderer->volcanoElapsed, 100.2 + 1.25 - 101.0 + 0.5, 1e-3);
}

TEST(DazirFrameClockTest, AVolcanoPreviewRunsToItsEnd)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->volcanoPreviewElapsed = 119.95f;
    renderer->reducedMotion = true;
    renderer->advanceVolcano(0.08f);
    EXPECT_EQ(renderer->volcanoPreviewElapsed, 119.95f); // held
    renderer->reducedMotion = false;
    renderer->advanceVolcano(0.08f);
    EXPECT_FALSE(renderer->volcanoPreviewElapsed);
}

TEST(DazirFrameClockTest, PresentationValuesEaseTowardsTheirTargets)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->progress = 0;
    renderer->targetProgress = 1;
    renderer->richness = 0.12f;
    renderer->targetRichness = 0.12f;
    renderer->signalEnabled = true;
    renderer->isResting = false;
    renderer->resting = 1;
    renderer->advanceSmoothing(1);
    const float k = 1 - std::exp(-0.7f);
    EXPECT_FLOAT_EQ(renderer->progress, k);
    EXPECT_FLOAT_EQ(renderer->richness, 0.12f);
    EXPECT_FLOAT_EQ(renderer->signalMix, k);
    EXPECT_FLOAT_EQ(renderer->resting, 1 - k);
    renderer->advanceSmoothing(0); // a frame without time changes nothing
    EXPECT_FLOAT_EQ(renderer->progress, k);
}

TEST(DazirFrameClockTest, TheRestHaloFadesOutInRealTimeWhenFramesAreSlow)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->cosmos.override = true;
    renderer->breathingStyle = 1;
    renderer->isResting = true;
    renderer->cosmos.presence = 1; // a rest's halo, fully shown
    renderer->isResting = false;   // the rest ends
    // Frames three seconds apart, as a software rasteriser draws them: fifteen seconds after the rest the
    // halo is gone, however few frames were drawn in between.
    double uptime = renderer->lastFrame;
    for (int frame = 0; frame < 5; ++frame) {
        uptime += 3;
        renderer->advanceFrameState(renderer->takeFrameStep(uptime), rig.surface);
    }
    EXPECT_EQ(renderer->cosmos.presence, 0.0);
    EXPECT_EQ(renderer->cosmos.uniforms(0, 0, false)[0][1], 0.0f) << "the sky draws no halo";

    // At an ordinary frame rate it still eases out over a few seconds rather than vanishing.
    renderer->isResting = true;
    renderer->cosmos.presence = 1;
    renderer->isResting = false;
    uptime += 1.0 / 60;
    renderer->advanceFrameState(renderer->takeFrameStep(uptime), rig.surface);
    EXPECT_NEAR(renderer->cosmos.presence, std::exp(-0.7 / 60), 1e-6);
}

} // namespace
