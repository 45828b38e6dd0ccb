/*
 * Checks a renderer's life and state by making one through a RendererRig, whose surface and device
 * can be told to refuse things, then calling its setters and reading its fields back. The rig's
 * ledger counts renderers as they start and end, so creation and destruction show up in one shared
 * record. No test waits for real time: clocks such as time and lightningTime are assigned by hand,
 * before the setter or query that depends on them. Each test makes its own rig, so no state passes
 * between them.
 */
#include "RendererSupport.hpp"

#include "velmora/l10n/L10n.hpp"
#include "velmora/world/core/DazirRendererError.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using testing_support::RendererRig;
using Kind = DazirRendererError::Kind;

// Makes a renderer that is expected to fail and hands back the kind of its error. If creation
// succeeds, ADD_FAILURE has already failed the test, so the value returned after it only satisfies
// the return type.
Kind failureOf(RendererRig& rig)
{
    try {
        rig.make();
    } catch (const DazirRendererError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the renderer was made";
    return Kind::resources;
}

TEST(DazirRendererTest, CreationFailuresLeaveTheLedgerUntouched)
{
    RendererRig noDevice;
    noDevice.surface.held = nullptr;
    EXPECT_EQ(failureOf(noDevice), Kind::noGpuDevice);

    RendererRig noQueue;
    noQueue.device->refuseQueue = true;
    EXPECT_EQ(failureOf(noQueue), Kind::noGpuDevice);

    RendererRig noShadow;
    // The count starts at one, so this fails the first texture the renderer asks for.
    noShadow.device->failTextureAt = 1;
    EXPECT_EQ(failureOf(noShadow), Kind::resources);

    for (const RendererRig* rig : {&noDevice, &noQueue, &noShadow}) {
        EXPECT_EQ(rig->ledger->started, 0);
        EXPECT_EQ(rig->ledger->ended, 0);
    }
    EXPECT_EQ(DazirRendererError(Kind::noGpuDevice).description(),
              L10n::text("当前电脑无法建立 OpenGL 渲染设备。"));
    EXPECT_EQ(DazirRendererError(Kind::resources).description(), L10n::text("无法分配海洋画面的图形资源。"));
}

TEST(DazirRendererTest, ARendererCountsWhileItLivesAndOwnsItsShadowMap)
{
    RendererRig rig;
    auto renderer = rig.make();
    // The live count is kept per device, with the device's address as the key.
    EXPECT_EQ(rig.ledger->live[rig.device.get()], 1);
    const auto& shadow = renderer->shadowTexture()->descriptor();
    EXPECT_EQ(shadow.width, 2048u);
    EXPECT_EQ(shadow.height, 2048u);
    EXPECT_EQ(shadow.pixelFormat, kit::PixelFormat::depth32Float);
    EXPECT_EQ(shadow.storageMode, kit::TextureDescriptor::StorageMode::privateStorage);
    EXPECT_TRUE(renderer->queue());
    EXPECT_EQ(renderer->weatherTime, 0);
    EXPECT_EQ(renderer->lightningEpoch, 5000);
    EXPECT_EQ(renderer->breathingEpoch, 800'000'000);
    EXPECT_FALSE(renderer->sceneTargets().exists()) << "targets wait for the first frame";
    renderer.reset();
    EXPECT_EQ(rig.ledger->live[rig.device.get()], 0);
    EXPECT_EQ(rig.ledger->ended, 1);
}

TEST(DazirRendererTest, TheFirstEcosystemStateRestoresTheWeatherClockOnce)
{
    RendererRig rig;
    auto renderer = rig.make();
    tessavin::WorldEcosystemState state;
    state.presentationTime = 300;
    renderer->time = 2;
    renderer->setEcosystemState(state);
    EXPECT_EQ(renderer->weatherTime, 300);
    EXPECT_TRUE(renderer->restoreClimateOnNextFrame);
    EXPECT_EQ(renderer->ecosystemReceivedAt, 2);

    // Cleared by hand so that a second restore would be visible in the check further down.
    renderer->restoreClimateOnNextFrame = false;
    renderer->time = 5;
    renderer->setEcosystemState(state);
    EXPECT_EQ(renderer->ecosystemReceivedAt, 2) << "the same presentation time changes nothing";
    state.presentationTime = 310;
    renderer->setEcosystemState(state);
    EXPECT_EQ(renderer->ecosystemReceivedAt, 5);
    EXPECT_EQ(renderer->weatherTime, 300) << "later states never move the weather clock";
    EXPECT_FALSE(renderer->restoreClimateOnNextFrame);
    renderer->time = 7;
    // Losing the state is a change too, so the time of receipt moves on to 7.
    renderer->setEcosystemState(std::nullopt);
    EXPECT_EQ(renderer->ecosystemReceivedAt, 7);
}

TEST(DazirRendererTest, CatalogSettingsAndCameraInputFollowTheScenicSite)
{
    RendererRig rig;
    auto renderer = rig.make();
    // These differ from the values a new scenic site sets (0, 0.36 and 1), so keeping the view and
    // resetting it can be told apart.
    renderer->catalogOrbit = 0.7f;
    renderer->catalogElevation = 0.9f;
    renderer->catalogDolly = 2;
    WorldCatalogSettings settings = renderer->catalogSettings();
    settings.zone = "space";
    settings.speed = 1.5f;
    renderer->setCatalogSettings(settings);
    EXPECT_EQ(renderer->catalogOrbit, 0.7f) << "zone and speed keep the view";

    DazirCameraInput input;
    input.arrows = {1, 0};
    renderer->setCameraInput(input);
    EXPECT_TRUE(renderer->camera.input.isActive());
    settings.scenicSite = 2;
    renderer->setCatalogSettings(settings);
    EXPECT_EQ(renderer->catalogOrbit, 0);
    EXPECT_EQ(renderer->catalogElevation, 0.36f);
    EXPECT_EQ(renderer->catalogDolly, 1);
    EXPECT_FALSE(renderer->camera.input.isActive()) << "the camera's input stops";

    // The quiet time is made nonzero first; otherwise the zero expected below would prove nothing.
    renderer->setSecondsSinceInteraction(4);
    renderer->setCameraInput(input);
    EXPECT_FALSE(renderer->camera.input.isActive()) << "a scenic site keeps the camera still";
    EXPECT_EQ(renderer->secondsSinceInteraction(), 0) << "but the input still counts as interaction";
}

TEST(DazirRendererTest, InteractionStartsOnceAfterAQuietSpell)
{
    RendererRig rig;
    auto renderer = rig.make();
    int started = 0;
    renderer->onInteractionStarted = [&] { ++started; };
    struct Row {
        double quiet;
        int calls;
    };
    // A quiet time of 0.25 gives no call and 0.3 gives one, so the spell has to be longer than a
    // limit somewhere from 0.25 to just under 0.3. The second zero follows another zero and must
    // not count as a new start.
    for (const Row row : {Row{0.3, 1}, Row{0.2, 0}, Row{0.25, 0}, Row{60, 1}}) {
        started = 0;
        renderer->setSecondsSinceInteraction(row.quiet);
        renderer->setSecondsSinceInteraction(0);
        renderer->setSecondsSinceInteraction(0);
        EXPECT_EQ(started, row.calls) << row.quiet;
    }
}

TEST(DazirRendererTest, ALightningPreviewRunsOnItsOwnClockForTenSeconds)
{
    RendererRig rig;
    auto renderer = rig.make();
    struct Row {
        double now, previewStart, frameTime;
    };
    // During a preview the frame time is 22.14401465 plus the seconds since its start: at 59.5
    // with a start of 50 that is 9.5 + 22.14401465 = 31.64401465. The start itself is inside the
    // window and ten seconds later is outside, so 60 falls back to lightningTime, as does 49,
    // which lies before the start.
    for (const Row row : {Row{50, -100, 50}, Row{50, 50, 22.14401465}, Row{59.5, 50, 31.64401465},
                          Row{60, 50, 60}, Row{49, 50, 49}}) {
        renderer->lightningTime = row.now;
        renderer->manualLightningStart = row.previewStart;
        EXPECT_DOUBLE_EQ(renderer->frameLightningTime(), row.frameTime) << row.now;
    }
}

TEST(DazirRendererTest, ScenesAreStoredWithoutTheirGpuParts)
{
    RendererRig rig;
    auto renderer = rig.make();
    tessavin::KeepsakeScene scene;
    // One item makes this scene differ from an empty one, so the first call raises the revision;
    // handing over the same scene again must not.
    scene.items.resize(1);
    renderer->setKeepsakeScene(scene);
    EXPECT_EQ(renderer->keepsakeRevision(), 1u) << "handed on even without a keepsake part";
    renderer->setKeepsakeScene(scene);
    EXPECT_EQ(renderer->keepsakeRevision(), 1u);
    tessavin::WorldEchoScene echo;
    echo.todayKey = "2026-12-13";
    renderer->setEchoScene(echo);
    EXPECT_EQ(renderer->echoScene(), echo);
    EXPECT_EQ(renderer->echoRevision(), 0u) << "no echo part: nothing is rebuilt";
    EXPECT_FALSE(renderer->keepsakeLookTarget(kit::UUID()));
}

} // namespace
