/*
 * Draws small scenes off-screen at 120 × 80 and judges the renderer by the pixels that come back.
 * A test sets up a Studio with its lights, adds generated squares or a cube, renders, and then
 * either samples single pixels or measures the box of everything that differs from the background.
 * Expected positions come from the camera's geometry and expected colours from the sRGB curve, so
 * a change to the Studio's camera or background shifts what the tests expect. The renderer is
 * shared between the tests, while the scenes are built anew in each.
 */
#include "kit/scene/SceneRenderer.hpp"

#include "kit_gpu/HeadlessGpu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <fstream>
#include <numbers>
#include <sstream>

#include "TestPaths.hpp"

namespace {

using kit::Color;
using kit::Float2;
using kit::Float4;
using kit::Scene;
using kit::SceneGeometry;
using kit::SceneNode;

constexpr int width = 120;
constexpr int height = 80;
const Color studio = Color::rgb(0.025, 0.057, 0.074);

// Reads the shader whole from the source tree, so the tests need the checkout at
// SORELLE_SOURCE_DIR when they run. A file that cannot be opened gives an empty string here
// instead of an error.
std::string sceneShaders()
{
    std::ifstream in(std::string(SORELLE_SOURCE_DIR) + "/resources/shaders/scene.glsl");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Built on the first call and kept until the program ends, so the device and the shaders are set
// up once for all the tests here.
kit::SceneRenderer& renderer()
{
    static kit::SceneRenderer shared(headlessDevice(), sceneShaders());
    return shared;
}

// Takes a channel from 0 to 1. Dark values lie on the straight part of the curve: the studio's
// red, 0.025, becomes 0.025 / 12.92 ≈ 0.0019.
double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double linearToSrgb(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// A studio: background, camera at (0, 0, 3.5) with a 36° vertical view, and the given lights.
struct Studio {
    Scene scene;
    std::shared_ptr<SceneNode> camera = SceneNode::make("camera");

    explicit Studio(std::vector<std::pair<kit::SceneLight, kit::Float3>> lights)
    {
        scene.background = studio;
        camera->camera = kit::SceneCamera{36, 0.05, 30};
        // From 3.5 away the plane z = 0 is visible to 3.5 · tan 18° ≈ 1.137 above and below the
        // centre, and to 1.5 times that, about 1.706, on either side.
        camera->position = {0, 0, 3.5f};
        scene.root()->addChild(camera);
        for (const auto& [light, at] : lights) {
            auto node = SceneNode::make();
            node->light = light;
            node->position = at;
            scene.root()->addChild(node);
        }
    }

    // Returns the node so that a test can still turn it or give it a morpher before rendering.
    std::shared_ptr<SceneNode> add(std::shared_ptr<SceneGeometry> geometry)
    {
        auto node = SceneNode::make("model");
        node->geometry = std::move(geometry);
        scene.root()->addChild(node);
        return node;
    }

    std::shared_ptr<const kit::Image> render(double time = 0)
    {
        return renderer().render(scene, camera.get(), time, width, height);
    }
};

kit::SceneLight light(kit::SceneLight::Type type, Color color, double intensity)
{
    return {type, color, intensity};
}

// Full white ambient light only: a matte surface shows its diffuse colour itself.
Studio plainLight()
{
    return Studio({{light(kit::SceneLight::Type::ambient, Color::white(), 1000), {}}});
}

// A square of side `size` in the plane z = 0, centred on (cx, cy), facing +z, in one element.
std::shared_ptr<SceneGeometry> square(float cx, float cy, float size, kit::SceneMaterial material = {},
                                      Float4 color = {1, 1, 1, 1})
{
    auto g = std::make_shared<SceneGeometry>();
    const float h = size / 2;
    const Float2 corners[] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    // v runs downwards: the upper corners have v = 0, so the first row of a texture appears at the
    // top of the square.
    const Float2 uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        g->vertices.push_back(
            {{cx + corners[i].x, cy + corners[i].y, 0, 1}, {0, 0, 1, 0}, color, uvs[i], {}});
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise as
    // seen from +z, the side the normal points to.
    g->elements.push_back({{0, 1, 2, 0, 2, 3}, material});
    return g;
}

// A unit cube centred on the origin, flat-shaded (four vertices a face).
std::shared_ptr<SceneGeometry> cube()
{
    auto g = std::make_shared<SceneGeometry>();
    SceneGeometry::Element element;
    const kit::Float3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto n : normals) {
        // u must not be parallel to the normal, or the cross product below would be zero; so the
        // faces looking along y take the x axis and the others the y axis.
        const kit::Float3 u = std::abs(n.y) > 0.5f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
        const kit::Float3 v = kit::cross(n, u);
        // Indices count from the first vertex of this face: the second face starts at 4 and gets
        // 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(g->vertices.size());
        for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const kit::Float3 p = n * 0.5f + u * (0.5f * float(a)) + v * (0.5f * float(b));
            g->vertices.push_back({{p, 1}, {n, 0}, {0.8f, 0.8f, 0.8f, 1}, {}, {}});
        }
        element.indices.insert(element.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    g->elements.push_back(element);
    return g;
}

// Allows one and a half 8-bit steps a channel for rounding. A surface whose colour comes this
// close to the studio's would count as background too, so the tests need objects that stand out
// from it.
bool isBackground(const Color& c)
{
    return std::abs(c.red - studio.red) < 1.5 / 255 && std::abs(c.green - studio.green) < 1.5 / 255 &&
           std::abs(c.blue - studio.blue) < 1.5 / 255;
}

// The box of texels that are not background: x0, y0, x1, y1 (inclusive), or none.
std::optional<std::array<int, 4>> drawnBox(const kit::Image& image)
{
    std::optional<std::array<int, 4>> box;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (isBackground(image.pixel(x, y))) {
                continue;
            }
            if (!box) {
                // The first drawn texel is a box of its own; from there the box only grows. An
                // image of background alone leaves it unset.
                box = std::array<int, 4>{x, y, x, y};
            }
            (*box)[0] = std::min((*box)[0], x);
            (*box)[1] = std::min((*box)[1], y);
            (*box)[2] = std::max((*box)[2], x);
            (*box)[3] = std::max((*box)[3], y);
        }
    }
    return box;
}

// The mean of red + green + blue over the box, so white gives 3, not 1. Both corners are included,
// hence the + 1: columns 52 to 57 and rows 36 to 44 are 6 × 9 = 54 texels. The box must not be
// empty and must lie within the image.
double brightness(const kit::Image& image, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Color c = image.pixel(x, y);
            sum += c.red + c.green + c.blue;
        }
    }
    return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
}

TEST(SceneRenderer, EmptySceneIsTheBackgroundEverywhere)
{
    Studio studioScene = plainLight();
    const auto image = studioScene.render();
    ASSERT_EQ(image->pixelWidth(), width);
    ASSERT_EQ(image->pixelHeight(), height);
    EXPECT_FALSE(drawnBox(*image));
    const Color c = image->pixel(7, 9);
    // 0.6 of a step leaves room for rounding to 8 bits, which moves a value by up to half a step:
    // 0.057 · 255 = 14.535 rounds to 15, 0.465 away.
    EXPECT_NEAR(c.red * 255, 0.025 * 255, 0.6);
    EXPECT_NEAR(c.green * 255, 0.057 * 255, 0.6);
    EXPECT_NEAR(c.blue * 255, 0.074 * 255, 0.6);
    // Without a camera on the point of view only the background is drawn.
    studioScene.add(cube());
    EXPECT_FALSE(
        drawnBox(*renderer().render(studioScene.scene, studioScene.scene.root().get(), 0, width, height)));
}

TEST(SceneRenderer, CubeIsCentredAndLitFromTheWarmLightsSide)
{
    Studio lit({{light(kit::SceneLight::Type::ambient, Color::rgb(0.72, 0.86, 0.93), 120), {}},
                {light(kit::SceneLight::Type::omni, Color::rgb(1.0, 0.89, 0.72), 450), {-3, 4, 5}}});
    auto node = lit.add(cube());
    // Turned by 45° about the vertical: the left half shows the face turned towards −x, the right half
    // the face turned towards +x.
    node->eulerAngles = {0, std::numbers::pi_v<float> / 4, 0};
    const auto image = lit.render();
    const auto box = drawnBox(*image);
    ASSERT_TRUE(box);
    // Texel indices run from 0 to width - 1, so the middle of the image is 59.5 and not 60.
    EXPECT_NEAR(((*box)[0] + (*box)[2]) / 2.0, (width - 1) / 2.0, 1.0);
    EXPECT_NEAR(((*box)[1] + (*box)[3]) / 2.0, (height - 1) / 2.0, 1.0);
    // The strips compared are columns 52 to 57 and 63 to 68; the five between them are left out
    // because the cube's front edge, where the two faces meet, falls there.
    const int mid = width / 2;
    const double towards = brightness(*image, mid - 8, height / 2 - 4, mid - 3, height / 2 + 4);
    const double away = brightness(*image, mid + 3, height / 2 - 4, mid + 8, height / 2 + 4);
    EXPECT_GT(towards, away * 1.5);
}

TEST(SceneRenderer, MaterialsShowTextureTransparencyEmissionAndBackFaces)
{
    // Red and blue in a 2 × 2 checker; the fourth byte is never read.
    auto checker = std::make_shared<kit::SceneTexture>();
    checker->width = 2;
    checker->height = 2;
    checker->pixels = {255, 0, 0, 0, 0, 0, 255, 7, 0, 0, 255, 0, 255, 0, 0, 255};
    kit::SceneMaterial textured;
    textured.diffuseTexture = checker;
    Studio one = plainLight();
    one.add(square(0, 0, 2, textured));
    const auto image = one.render();
    // The square spans ±1 of the ±1.137 the camera sees vertically: the quadrant centres are the texels.
    const auto at = [&](float x, float y) {
        // 1.137 units fill 40 pixels, about 35.2 a unit in both directions. So x = 0.5 is column
        // 77 and y = 0.5 is row 22, as rows count downwards.
        const double half = 3.5 * std::tan(18 * std::numbers::pi / 180);
        return image->pixel(int(width / 2.0 + x / half * height / 2.0),
                            int(height / 2.0 - y / half * height / 2.0));
    };
    EXPECT_GT(at(-0.5f, 0.5f).red, 0.95);
    EXPECT_LT(at(-0.5f, 0.5f).blue, 0.1);
    EXPECT_GT(at(0.5f, 0.5f).blue, 0.95);
    EXPECT_LT(at(0.5f, 0.5f).red, 0.1);

    // Glass: 52 % of the surface over 48 % of the background, blended in linear light.
    kit::SceneMaterial glass;
    glass.transparency = 0.52f;
    glass.writesDepth = false;
    Studio two = plainLight();
    two.add(square(0, 0, 1, glass));
    const Color blended = two.render()->pixel(width / 2, height / 2);
    // The white square counts as 1 in linear light: 0.52 + 0.48 · 0.0019 ≈ 0.521, which encodes to
    // about 0.749. Blending the sRGB values directly would give 0.532, far outside the tolerance.
    EXPECT_NEAR(blended.red, linearToSrgb(0.52 + 0.48 * srgbToLinear(studio.red)), 1.5 / 255);
    EXPECT_NEAR(blended.blue, linearToSrgb(0.52 + 0.48 * srgbToLinear(studio.blue)), 1.5 / 255);

    // Twins under dim light, the right one emissive; and a square seen from behind is still drawn and lit.
    Studio three({{light(kit::SceneLight::Type::ambient, Color::white(), 200), {}}});
    kit::SceneMaterial glowing;
    glowing.emission = 1;
    three.add(square(-0.6f, 0, 0.5f));
    three.add(square(0.6f, 0, 0.5f, glowing));
    auto turned = three.add(square(0, 0.7f, 0.4f));
    // Half a turn about the vertical points the normal away from the camera. The square stays in
    // place, as its centre lies on that axis.
    turned->eulerAngles = {0, std::numbers::pi_v<float>, 0};
    const auto twins = three.render();
    const auto column = [](float x) {
        const double half = 3.5 * std::tan(18 * std::numbers::pi / 180);
        return int(width / 2.0 + x / half * height / 2.0);
    };
    const Color plain = twins->pixel(column(-0.6f), height / 2);
    const Color emissive = twins->pixel(column(0.6f), height / 2);
    EXPECT_GT(emissive.red, plain.red + 0.2);
    const Color back = twins->pixel(
        width / 2, int(height / 2.0 - 0.7 / (3.5 * std::tan(18 * std::numbers::pi / 180)) * height / 2.0));
    // The only light is ambient and has no direction, so the back must be as bright as the plain
    // square's front.
    EXPECT_NEAR(back.red, plain.red, 1.5 / 255);
}

TEST(SceneRenderer, MorphWeightsBlendTargetsInTheVertexStage)
{
    // Target A moves the square 0.8 left, target B 0.4 right; each record is position then normal.
    auto geometry = square(0, 0, 0.5f);
    const auto target = [&](float dx) {
        std::vector<std::uint8_t> bytes(geometry->vertices.size() * 32);
        for (std::size_t i = 0; i < geometry->vertices.size(); ++i) {
            const auto& v = geometry->vertices[i];
            // Eight floats fill the 32 bytes of a record. It holds the moved position itself, not
            // the offset from the base shape; the normal stays +z.
            const float record[8] = {v.position.x + dx, v.position.y, v.position.z, 1, 0, 0, 1, 0};
            std::memcpy(bytes.data() + 32 * i, record, 32);
        }
        return bytes;
    };
    Studio morph = plainLight();
    auto node = morph.add(geometry);
    node->morpher = std::make_shared<kit::SceneMorpher>(std::vector{target(-0.8f), target(0.4f)});
    const double half = 3.5 * std::tan(18 * std::numbers::pi / 180);
    struct Case {
        std::vector<float> weights;
        float centre;
    };
    // A weight moves the square by that share of the target's shift: 0.5 · -0.8 + 0.5 · 0.4 =
    // -0.2. The last row gives 0.25 · -0.8 = -0.2 as well, which shows that weights are not scaled
    // up to a sum of one.
    for (const Case& c :
         {Case{{0, 0}, 0}, Case{{1, 0}, -0.8f}, Case{{0.5f, 0.5f}, -0.2f}, Case{{0.25f, 0}, -0.2f}}) {
        // The same node is drawn again with new weights, so a change after the first render must
        // reach the next one.
        node->morpher->setWeights(c.weights);
        const auto box = drawnBox(*morph.render());
        ASSERT_TRUE(box);
        // The + 1 turns the inclusive last column into the box's right edge, before pixels are
        // converted back to scene units. The tolerance of 0.04 is about 1.4 pixels.
        const double centre = (((*box)[0] + (*box)[2] + 1) / 2.0 - width / 2.0) / (height / 2.0) * half;
        EXPECT_NEAR(centre, c.centre, 0.04) << c.weights[0] << ", " << c.weights[1];
    }
}

} // namespace
