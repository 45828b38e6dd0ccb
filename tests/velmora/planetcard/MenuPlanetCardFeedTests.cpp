// The tray card's view of the live world: a real renderer's scene captures reach the card's inputs once
// joined, and the inputs follow the model's switches and its going away.
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"

#include "../app/AppModelFixture.hpp"
#include "../world/FrameRig.hpp"

#include "kit/gpu/CommandQueue.hpp"
#include "velmora/app/AppModel.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

// Draws one frame `seconds` after the last and waits until the GPU has finished it and its handlers ran.
void drawAndSettle(testing_support::FrameRig& rig, DazirRenderer& renderer, double seconds)
{
    // The clock moves before the draw, so the frame and a scene captured from it see the new time.
    rig.uptime.value += seconds;
    renderer.drawFrame(rig.surface);
    // This command buffer holds no work of its own: it is committed after the frame's on the same
    // queue, so its completion marks the frame's too. The poll that follows lets completion
    // handlers run on this thread, and without it a capture might not have reached the context
    // when the test looks.
    auto fence = renderer.queue()->makeCommandBuffer();
    fence->commit();
    fence->waitUntilCompleted();
    renderer.queue()->poll();
}

TEST(MenuPlanetCardFeed, AJoinedRendererHandsItsCapturesToTheCard)
{
    testing_support::FrameRig rig{1};
    const auto renderer = rig.make();
    auto context = std::make_shared<MainWorldView::MenuContext>();
    app_test::ModelFixture fixture;
    const auto model = fixture.launch();
    // The inputs are made before the renderer joins, so the later checks show that they look the
    // scene up at each call. The two desktop switches are left null because this test never asks
    // for reduced motion or low power.
    const auto inputs = MenuPlanetCardFeed::inputs(model, context, nullptr, nullptr);

    drawAndSettle(rig, *renderer, 0.1);
    EXPECT_FALSE(inputs.latestScene()) << "an unjoined renderer captures nothing";

    MenuPlanetCardFeed::join(*renderer, context);
    drawAndSettle(rig, *renderer, 0.1);
    const auto first = inputs.latestScene();
    ASSERT_TRUE(first) << "the renderer's capture reached the card";
    // The capture is stamped with the rig's own uptime, which makes an exact comparison possible.
    EXPECT_DOUBLE_EQ(first->capturedAt, rig.uptime.value);

    MenuPlanetCardFeed::join(*renderer, context); // every frame joins again: the hook stays the same one
    drawAndSettle(rig, *renderer, 2.5);
    ASSERT_TRUE(inputs.latestScene());
    EXPECT_GT(inputs.latestScene()->capturedAt, first->capturedAt) << "the newest capture replaces the last";

    auto other = std::make_shared<MainWorldView::MenuContext>();
    // The renderer is still hooked to the first context, so this second join changes nothing and
    // the next capture passes the new context by.
    MenuPlanetCardFeed::join(*renderer, other);
    drawAndSettle(rig, *renderer, 2.5);
    EXPECT_FALSE(other->latestMenuScene) << "a renderer already joined keeps its hook";
    context.reset();
    drawAndSettle(rig, *renderer, 2.5); // the hook outlives the context it fed without harm
}

TEST(MenuPlanetCardFeed, InputsFollowTheModelAndTheWorld)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    auto context = std::make_shared<MainWorldView::MenuContext>();
    // The lambdas capture these flags by reference: flipping one changes what the existing inputs
    // report, with no need to build them again.
    bool systemReduces = false, lowPower = false;
    const auto inputs = MenuPlanetCardFeed::inputs(
        model, context, [&] { return systemReduces; }, [&] { return lowPower; });

    EXPECT_TRUE(inputs.isSystemAwake());
    EXPECT_FALSE(inputs.isPreparingToExit());
    EXPECT_FALSE(inputs.reducedMotion());
    EXPECT_FALSE(inputs.latestClimate()) << "no climate until the world reports one";
    systemReduces = true;
    EXPECT_TRUE(inputs.reducedMotion()) << "the desktop's switch";
    // The desktop's switch goes off before the application's goes on, so the next true can come
    // only from the model.
    systemReduces = false;
    model->reducedMotion = true;
    EXPECT_TRUE(inputs.reducedMotion()) << "the application's switch";
    lowPower = true;
    EXPECT_TRUE(inputs.lowPowerMode());
    model->isSystemAwake = false;
    EXPECT_FALSE(inputs.isSystemAwake());
    model->worldCloudAmount = 0.25;
    EXPECT_DOUBLE_EQ(inputs.worldCloudAmount(), 0.25);

    tessavin::WorldClimateState climate;
    // Only the vertical part of this direction reaches the card: y is -0.2, and the climate read
    // back has a sunHeight of -0.2.
    climate.sunDirection = {0, -0.2f, 0.98f};
    climate.rain = 0.4f;
    climate.snow = 0.1f;
    climate.cloudCoverage = 0.7f;
    context->latestMenuClimate = climate;
    const auto read = inputs.latestClimate();
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->sunHeight, -0.2f);
    // The expected value keeps its f suffix because the card's field is compared as a double: 0.4f
    // widens to about 0.400000006, which a plain 0.4 would not match.
    EXPECT_DOUBLE_EQ(read->rain, 0.4f);
    EXPECT_DOUBLE_EQ(read->snow, 0.1f);
    EXPECT_DOUBLE_EQ(read->cloudCoverage, 0.7f);

    EXPECT_FALSE(inputs.isResting());
    model->startRecovery(5);
    EXPECT_TRUE(inputs.isResting()) << "a rest gives the card its rest band";

    // The test gives up its model and drains the main queue before asking again, so that queued
    // work is done. From here the inputs must answer without a model, and reduced motion is true
    // although the desktop's switch is off.
    model.reset();
    kit::MainQueue::shared().drain();
    EXPECT_FALSE(inputs.isSystemAwake()) << "once the model is gone the card sleeps";
    EXPECT_TRUE(inputs.isPreparingToExit());
    EXPECT_TRUE(inputs.reducedMotion());
}

} // namespace
