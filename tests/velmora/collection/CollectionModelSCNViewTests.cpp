/*
 * Drives the 3D preview of a collection model through drags, keys, wheel, pinch, updates and
 * visibility, then reads back its yaw, pitch and distance and the scene nodes that follow them.
 * Each case builds a fresh view over a one-triangle asset, so it starts from the default pose: yaw
 * -0.45, pitch 0.18, distance 3.5. Keys are given as key numbers, not characters. The last test
 * takes one view from having no motion frames, through installing and hiding, to being dismantled,
 * and its steps depend on that order.
 */
#include "velmora/collection/CollectionModelSCNView.hpp"

#include "kit/scene/Scene.hpp"
#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewMotion.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velmora::CollectionModelSCNView;
using velmora::CollectionPreviewAsset;
using velmora::CollectionPreviewMesh;

// One triangle and a one-pixel image are enough for a view. The asset is shared and starts without
// motion frames, so a test can add them after the view has been built.
std::shared_ptr<CollectionPreviewAsset> triangleAsset()
{
    CollectionPreviewMesh mesh;
    mesh.vertices = {{{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}},
                     {{1, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}},
                     {{0, 1, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}}};
    mesh.parts = {{{0, 1, 2}, false, false, 0, 0.5f, 0}};
    mesh.normalize();
    return std::make_shared<CollectionPreviewAsset>(std::move(mesh), std::make_shared<kit::Image>(1, 1, 1));
}

// The rotation the scene really has, to compare with the view's own numbers. It needs the scene,
// so it can't be used after dismantle.
kit::Float3 turntable(const CollectionModelSCNView& view)
{
    return view.scene()->root()->childNamed("collection-turntable")->eulerAngles;
}

TEST(CollectionModelSCNViewTest, DraggingTurnsAndTiltsWithinTheLimits)
{
    CollectionModelSCNView view(triangleAsset());
    view.mouseDragged({10, 10}); // no drag point yet: nothing turns
    EXPECT_FLOAT_EQ(view.yaw, -0.45f);
    view.mouseUp();
    view.mouseDown({100, 100});
    EXPECT_TRUE(view.isFirstResponder);
    // The drag moves 50 right and 20 up. At 0.012 a point that is 0.6 of yaw and 0.24 of pitch, so
    // dragging upwards raises the pitch.
    view.mouseDragged({150, 80});
    EXPECT_NEAR(view.yaw, -0.45f + 0.6f, 1e-6f);
    EXPECT_NEAR(view.pitch, 0.18f + 0.24f, 1e-6f);
    EXPECT_NEAR(turntable(view).y, view.yaw, 1e-6f);
    EXPECT_NEAR(turntable(view).x, view.pitch, 1e-6f);
    // Another 1080 points up would add 12.96, so the pitch stops at its upper limit.
    view.mouseDragged({150, -1000});
    EXPECT_FLOAT_EQ(view.pitch, 1.35f);
    view.mouseUp();
    EXPECT_FALSE(view.dragPoint);
}

TEST(CollectionModelSCNViewTest, ArrowKeysStopAtTheTiltLimits)
{
    struct Case {
        std::uint16_t key;
        int presses;
        float pitch;
    };
    // A press changes the pitch by 0.15. Ten of key 126 give 0.18 - 1.5 = -1.32, and the eleventh
    // would reach -1.47 but stops at -1.35. Seven of key 125 give 1.23, and the eighth would reach
    // 1.38 but stops at 1.35.
    for (const Case c :
         {Case{126, 10, -1.32f}, Case{126, 11, -1.35f}, Case{125, 7, 1.23f}, Case{125, 8, 1.35f}}) {
        CollectionModelSCNView view(triangleAsset());
        for (int i = 0; i < c.presses; ++i) {
            EXPECT_TRUE(view.keyDown(c.key));
        }
        EXPECT_NEAR(view.pitch, c.pitch, 1e-5f) << c.key << " × " << c.presses;
    }
    CollectionModelSCNView view(triangleAsset());
    // Two steps one way and one back leave a single step of 0.15: -0.45 - 0.15 = -0.6.
    view.keyDown(123);
    view.keyDown(123);
    view.keyDown(124);
    EXPECT_NEAR(view.yaw, -0.6f, 1e-6f);
    EXPECT_FALSE(view.keyDown(0)); // A: left to the window
}

TEST(CollectionModelSCNViewTest, ZoomControlsKeepTheCameraBetweenItsLimits)
{
    struct Case {
        const char* name;
        std::function<void(CollectionModelSCNView&)> act;
        float distance;
    };
    // The zoom token is a running count, and the view acts on its change: each step up multiplies
    // the distance by 0.86. Five steps would give about 1.65, so the distance stops at 1.8. Going
    // from 9 to 8 is then one step out from that limit, 1.8 / 0.86, with the steps lost at the
    // limit not owed back. At the far end, 1.14 a press passes 7.0 on the sixth press, and the
    // remaining ones change nothing.
    const std::vector<Case> cases = {
        {"zoom token +3", [](auto& v) { v.update(0, 3, false); }, 3.5f * 0.86f * 0.86f * 0.86f},
        {"zoom token +5", [](auto& v) { v.update(0, 5, false); }, 1.8f},
        {"zoom token +9 then −1",
         [](auto& v) {
             v.update(0, 9, false);
             v.update(0, 8, false);
         },
         1.8f / 0.86f},
        {"= key", [](auto& v) { v.keyDown(24); }, 3.5f * 0.88f},
        {"keypad + twice",
         [](auto& v) {
             v.keyDown(69);
             v.keyDown(69);
         },
         3.5f * 0.88f * 0.88f},
        {"- key", [](auto& v) { v.keyDown(27); }, 3.5f * 1.14f},
        {"keypad - many",
         [](auto& v) {
             for (int i = 0; i < 20; ++i)
                 v.keyDown(78);
         },
         7.0f},
        {"wheel lines", [](auto& v) { v.scrollWheel(2, false); }, float(3.5 * std::exp(0.13))},
        {"trackpad pixels", [](auto& v) { v.scrollWheel(-10, true); }, float(3.5 * std::exp(-0.08))},
        {"pinch", [](auto& v) { v.magnify(0.5); }, float(3.5 * std::exp(-0.5))},
        {"pinch far out", [](auto& v) { v.magnify(-3); }, 7.0f},
    };
    for (const Case& c : cases) {
        CollectionModelSCNView view(triangleAsset());
        c.act(view);
        EXPECT_NEAR(view.distance, c.distance, 1e-4f) << c.name;
        // The camera has to follow the number: its z position is the distance itself.
        EXPECT_NEAR(view.pointOfView()->position.z, view.distance, 1e-6f) << c.name;
    }
}

TEST(CollectionModelSCNViewTest, ResetKeysAndTokenRestoreTheDefaultPose)
{
    for (const auto& reset : std::vector<std::function<void(CollectionModelSCNView&)>>{
             [](auto& v) { v.keyDown(15); }, [](auto& v) { v.keyDown(115); },
             [](auto& v) { v.update(1, 0, false); }}) {
        CollectionModelSCNView view(triangleAsset());
        // Yaw, pitch and distance are all moved away first; otherwise a reset that did nothing
        // would pass.
        view.keyDown(124);
        view.keyDown(126);
        view.keyDown(24);
        reset(view);
        EXPECT_FLOAT_EQ(view.yaw, -0.45f);
        EXPECT_FLOAT_EQ(view.pitch, 0.18f);
        EXPECT_FLOAT_EQ(view.distance, 3.5f);
    }
}

TEST(CollectionModelSCNViewTest, MotionPlaysOnlyWhenWantedInstalledAndVisible)
{
    const auto asset = triangleAsset();
    CollectionModelSCNView view(asset);
    // Made visible first, so that the missing frames are the only thing left to keep the motion
    // from playing.
    view.setWindowVisible(true);
    view.update(0, 0, true);
    EXPECT_FALSE(view.isPlaying()); // no frames yet: animate has no effect
    EXPECT_FALSE(view.motionInstalled());

    // Each of the 17 frames has 96 bytes, 32 for each of the triangle's three vertices.
    asset->motionFrames.assign(17, std::vector<std::uint8_t>(3 * 32));
    view.update(0, 0, true); // frames that arrived later are installed on the next update
    EXPECT_TRUE(view.motionInstalled());
    EXPECT_TRUE(view.isPlaying());
    EXPECT_FALSE(view.scene()->paused);
    // The node is kept in a local so that it can still be asked about its actions once the view
    // has let go of the scene.
    const auto model = view.scene()->root()->childNamed("collection-turntable")->children().front();
    const auto morpher = model->morpher;
    view.update(0, 0, true); // and only once
    EXPECT_EQ(model->morpher, morpher);

    view.setWindowVisible(false); // covered or minimised
    EXPECT_FALSE(view.isPlaying());
    EXPECT_TRUE(view.scene()->paused);
    // Playing resumes without another update: the view remembers that motion was last asked for.
    view.setWindowVisible(true);
    EXPECT_TRUE(view.isPlaying());
    view.update(0, 0, false);
    EXPECT_FALSE(view.isPlaying());

    // Dismantling drops the scene and also takes the actions off the model, which this test still
    // holds.
    view.dismantle();
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(view.scene());
    EXPECT_FALSE(model->hasActions());
}

} // namespace
