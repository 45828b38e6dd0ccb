#include "kit/scene/Scene.hpp"
#include "kit/scene/SceneMatrix.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using kit::Float3;
using kit::Float4;
using kit::SceneNode;

Float3 place(const SceneNode& node, Float3 p)
{
    const Float4 out = kit::SceneMatrix::transform(node.worldTransform(), {p, 1});
    return {out.x, out.y, out.z};
}

void expectNear(Float3 a, Float3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(SceneNode, EulerAnglesTurnRollThenYawThenPitch)
{
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        Float3 angles;
        Float3 in;
        Float3 out;
    };
    // A point off every axis tells the orders apart: each row differs from what any other order gives.
    const Case cases[] = {
        {{quarter, quarter, 0}, {1, 0, 0}, {0, 1, 0}}, // yaw takes +x to −z, then pitch takes −z to +y
        {{0, quarter, quarter}, {1, 0, 0}, {0, 1, 0}}, // roll takes +x to +y, yaw leaves y
        {{quarter, 0, quarter}, {1, 0, 0}, {0, 0, 1}}, // roll to +y, pitch takes +y to +z
        {{0.3f, -0.45f, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto node = SceneNode::make();
        node->eulerAngles = c.angles;
        expectNear(place(*node, c.in), c.out);
    }
    auto parent = SceneNode::make("turntable");
    parent->position = {0, 0, 2};
    parent->eulerAngles = {0, quarter, 0};
    auto child = SceneNode::make("model");
    child->position = {1, 0, 0};
    parent->addChild(child);
    expectNear(place(*child, {0, 0, 0}), {0, 0, 1});
}

TEST(SceneNode, DirectChildrenAreFoundByNameOnly)
{
    kit::Scene scene;
    auto turntable = SceneNode::make("collection-turntable");
    auto deep = SceneNode::make("collection-camera");
    turntable->addChild(deep);
    scene.root()->addChild(turntable);
    EXPECT_EQ(scene.root()->childNamed("collection-turntable"), turntable);
    EXPECT_EQ(scene.root()->childNamed("collection-camera"), nullptr);
}

TEST(SceneNode, KeyedActionsRunOnTheSceneClockRepeatAndStop)
{
    kit::Scene scene;
    auto node = SceneNode::make();
    scene.root()->addChild(node);
    std::vector<double> seen;
    node->runAction("loop", {12, true, [&](SceneNode&, double elapsed) { seen.push_back(elapsed); }});
    int once = 0;
    node->runAction("once", {1, false, [&](SceneNode&, double) { ++once; }});
    for (const double t : {5.0, 8.0, 17.0, 29.5}) {
        scene.advance(t);
    }
    // The loop starts at the first time it sees (5 s).
    EXPECT_EQ(seen, (std::vector<double>{0, 3, 0, 0.5}));
    EXPECT_EQ(once, 2); // started at 5, ran its end at 8, then removed
    EXPECT_FALSE(node->hasAction("once"));

    scene.paused = true;
    scene.advance(31);
    EXPECT_EQ(seen.size(), 4u);
    scene.paused = false;
    node->removeAction("loop");
    scene.advance(32);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FALSE(node->hasActions());
}

TEST(SceneNode, MorpherWeightsFollowTheTargetCount)
{
    kit::SceneMorpher morpher({std::vector<std::uint8_t>(32), std::vector<std::uint8_t>(32)});
    morpher.setWeights({0.25f, 0.5f, 0.9f});
    EXPECT_EQ(morpher.weights(), (std::vector<float>{0.25f, 0.5f}));
    morpher.setWeights({1});
    EXPECT_EQ(morpher.weights(), (std::vector<float>{1, 0}));
}

} // namespace
