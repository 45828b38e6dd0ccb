// The sea stacks: strict validation of manifest and pack, the three sites and their obstacle boxes, the
// draws of each pass, and the generator's stack as the program reads it.
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"
#include "FrameRig.hpp"

#include "dazir_content/SeaStackContent.hpp"
#include "kit/gpu/Buffer.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/catalog/DazirLandmarkAsset.hpp"
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"
#include "velmora/world/catalog/DazirLandmarkPlacement.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using Failure = DazirLandmarkAsset::Failure;
using kit::Float3;
using testing_support::record;

// A small valid asset: six vertices, two levels of one triangle each (3 triangles in all).
struct Files {
    // Manifest and pack are held as separate, editable values, so a test can break one and leave
    // the other as it was. Nothing here keeps them in step: the counts set in the constructor must
    // match what the pack holds.
    DazirLandmarkManifest manifest;
    CatalogPack pack;

    Files()
    {
        for (int i = 0; i < 6; ++i) {
            CatalogVertex v{};
            // x runs from 0 to 0.5 with y and z fixed, so the positions lie well inside the
            // levels' bounds of -1 to 1. They also lie on one line, so the triangles have no area,
            // which the valid row below expects validation to accept.
            v.position = {0.1f * static_cast<float>(i), 0, 0.5f, 1};
            v.normal = {0, 0, 1, 1};
            v.color = {0.3f, 0.3f, 0.3f, 6};
            v.material = {0.8f, 0, 0, 0};
            pack.vertices.push_back(v);
        }
        // Nine indices for three triangles, one more than the two levels use at a time, so that a
        // level's range can be moved without changing the pack.
        pack.indices = {0, 1, 2, 3, 4, 5, 0, 2, 1};
        manifest.vertices = 6;
        manifest.triangles = 3;
        // The far level owns vertices 3 to 5 and indices 3 to 5, whose values 3, 4, 5 just fit
        // that vertex range. The near level may refer to all six vertices.
        manifest.lods = {{0, 6, 0, 3, {{-1, -1, -1}, {1, 1, 1}}}, {3, 3, 3, 3, {{-1, -1, -1}, {1, 1, 1}}}};
        manifest.lods[0].indexCount = 3;
        // The near level's range now ends at 6 + 3 = 9, exactly three times the triangle count, so
        // one step further must fail.
        manifest.lods[0].indexOffset = 6; // the third triangle: 0, 2, 1
        manifest.attribution = "our tool";
        manifest.source = {"dazir_content", "test", "7"};
    }
    std::vector<std::uint8_t> manifestBytes() const
    {
        // The text needs a name of its own: begin and end must come from the same string, and two
        // calls to encoded() could give two strings.
        const std::string text = manifest.encoded();
        return {text.begin(), text.end()};
    }
    std::vector<std::uint8_t> packBytes() const { return pack.encoded(); }
};

// Turns the outcome of validation into a value that a table row can compare: nothing when the
// files pass, otherwise the failure thrown. Exceptions of other types are not caught and fail the
// calling test.
std::optional<Failure> failureOf(const std::vector<std::uint8_t>& manifest,
                                 const std::vector<std::uint8_t>& pack)
{
    try {
        DazirLandmarkAsset::validate(manifest, pack);
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

TEST(DazirLandmarkAssetTest, EachBrokenRuleNamesItself)
{
    // The largest offset a manifest can state. Adding a count of 3 to it overflows a signed sum,
    // so the rows using it demand a range check that doesn't rely on offset + count.
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // The manifest change works on the struct before encoding, the pack change on the encoded
    // bytes, since a missing byte or a wrong header can't be expressed in a CatalogPack.
    struct Row {
        const char* name;
        std::function<void(Files&)> manifestChange;
        std::function<void(std::vector<std::uint8_t>&)> packChange;
        std::optional<Failure> expected;
    };
    // A generic lambda, so the same do-nothing value fits both change columns although their
    // argument types differ.
    const auto none = [](auto&) {};
    const auto manifest = [](std::string text) { return std::optional<Failure>(Failure::manifest(text)); };
    const auto mesh = [](std::string text) { return std::optional<Failure>(Failure::mesh(text)); };
    const auto putFloat = [](std::vector<std::uint8_t>& p, std::size_t vertex, std::size_t lane, float v) {
        // A pack is a 24-byte header, then 96 bytes a vertex, then the indices at four bytes each.
        // Vertex 1, lane 15 is thus at 24 + 96 + 60 = 180. Changing the vertex layout means
        // changing this sum and the index row's offset below.
        std::memcpy(p.data() + 24 + vertex * 96 + lane * 4, &v, 4);
    };
    // Each row breaks one rule and leaves the rest intact, so the failure can only name that rule.
    // An index count of 4, for example, ends at 3 + 4 = 7 and is within the nine indices, but it
    // isn't a whole number of triangles.
    const std::vector<Row> rows = {
        {"valid", none, none, std::nullopt},
        {"any attribution", [](Files& f) { f.manifest.attribution = "x"; }, none, std::nullopt},
        {"empty attribution", [](Files& f) { f.manifest.attribution.clear(); }, none, manifest("fields")},
        {"empty world id", [](Files& f) { f.manifest.source.worldID.clear(); }, none, manifest("fields")},
        {"version 2", [](Files& f) { f.manifest.version = 2; }, none, manifest("fields")},
        {"stride 80", [](Files& f) { f.manifest.vertexStride = 80; }, none, manifest("fields")},
        {"one level", [](Files& f) { f.manifest.lods.pop_back(); }, none, manifest("fields")},
        {"200,001 triangles", [](Files& f) { f.manifest.triangles = 200'001; }, none, manifest("fields")},
        {"index count 0", [](Files& f) { f.manifest.lods[1].indexCount = 0; }, none, manifest("lod")},
        {"index count 4", [](Files& f) { f.manifest.lods[1].indexCount = 4; }, none, manifest("lod")},
        {"indices to 3T + 1", [](Files& f) { f.manifest.lods[0].indexOffset = 7; }, none, manifest("lod")},
        {"indices to exactly 3T", [](Files& f) { f.manifest.lods[0].indexOffset = 6; }, none, std::nullopt},
        {"index offset overflowing the sum", [](Files& f) { f.manifest.lods[1].indexOffset = huge - 1; },
         none, manifest("lod")},
        {"vertex offset overflowing the sum", [](Files& f) { f.manifest.lods[1].vertexOffset = huge; }, none,
         manifest("lod")},
        {"negative vertex count", [](Files& f) { f.manifest.lods[1].vertexCount = -huge; }, none,
         manifest("lod")},
        {"bounds row of two",
         [](Files& f) {
             // The row is replaced by a shorter one rather than given a bad number, so it is the
             // number of values that must be refused.
             f.manifest.lods[1].bounds[0] = {0, 0};
         },
         none, manifest("lod")},
        {"bounds at 4", [](Files& f) { f.manifest.lods[1].bounds[1][2] = 4; }, none, manifest("lod")},
        {"pack a byte short", none, [](auto& p) { p.pop_back(); }, mesh("layout")},
        {"wrong magic", none, [](auto& p) { p[7] = '2'; }, mesh("layout")},
        {"header vertex count off by one", none, [](auto& p) { p[12] = 7; }, mesh("counts")},
        {"NaN in parameters", none,
         [&](auto& p) { putFloat(p, 2, 20, std::numeric_limits<float>::quiet_NaN()); },
         mesh("non-finite vertex")},
        {"position x = 4", none, [&](auto& p) { putFloat(p, 1, 0, 4.0f); }, mesh("vertex range")},
        {"glass", none, [&](auto& p) { putFloat(p, 1, 15, 0.5f); }, mesh("vertex range")},
        {"glowing", none, [&](auto& p) { putFloat(p, 1, 14, 0.1f); }, mesh("vertex range")},
        {"swaying", none, [&](auto& p) { putFloat(p, 1, 19, 1.0f); }, mesh("vertex range")},
        {"index at the level's end", none,
         [](auto& p) { p[24 + 6 * 96 + 3 * 4] = 6; }, // the far level's first index: vertex 6 of 3 ..< 6
         mesh("index")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh files for each row, otherwise one row's damage would carry over into the next.
        Files files;
        row.manifestChange(files);
        auto pack = files.packBytes();
        row.packChange(pack);
        EXPECT_EQ(failureOf(files.manifestBytes(), pack), row.expected);
    }
    // A manifest of 65,536 bytes or more is refused unread.
    Files files;
    auto padded = files.manifestBytes();
    // JSON allows spaces after its value, so the padded text still parses and the length alone
    // decides: 65,536 is refused and 65,535 passes.
    padded.resize(65'536, ' ');
    EXPECT_EQ(failureOf(padded, files.packBytes()), Failure::manifest("unreadable"));
    padded.resize(65'535);
    EXPECT_EQ(failureOf(padded, files.packBytes()), std::nullopt);
    // A cut-off JSON text gives the same failure as one that is too long.
    EXPECT_EQ(failureOf({'{'}, files.packBytes()), Failure::manifest("unreadable"));
}

TEST(DazirLandmarkPlacementTest, TheFirstSiteStandsOnTheAnchorInsideItsBox)
{
    const auto instances = DazirLandmarkPlacement::instances(DazirLandmarkPlacement::sites());
    ASSERT_EQ(instances.size(), 3u);
    const Float3 anchor = DazirLandmarkPlacement::anchor();
    EXPECT_LT(kit::length(instances[0].base - anchor), 1e-6f);
    EXPECT_NEAR(kit::length(instances[0].axis), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(instances[0].spread, 1.08f);
    const auto boxes = DazirLandmarkPlacement::obstacles(instances, 0.035f);
    ASSERT_EQ(boxes.size(), 3u);
    // The box is centred on the stack's bounding sphere, 0.47 of the height 0.056 up the axis,
    // which is about 0.026 from the base.
    const Float3 centre = anchor + instances[0].axis * (0.47f * 0.056f);
    // Half a side is the margin passed in plus the sphere's radius, 0.86 of the height, widened by
    // the spread: 0.035 + 0.86 × 0.056 × 1.08 ≈ 0.087. The generated stack is held to the same
    // 0.47 and 0.86 in the content test below.
    const float half = 0.035f + 0.86f * 0.056f * 1.08f;
    EXPECT_LT(kit::length(boxes[0].lower - (centre - Float3{half, half, half})), 1e-6f);
    EXPECT_LT(kit::length(boxes[0].upper - (centre + Float3{half, half, half})), 1e-6f);
    // Leaning tilts the axis off the local up by the site's lean.
    for (std::size_t i = 0; i < 3; ++i) {
        const float lean = DazirLandmarkPlacement::sites()[i].lean;
        // Rounding can push the dot product of two unit vectors just over 1, where acos gives NaN,
        // hence the min. An angle from acos has no sign, so it is compared with the size of the
        // lean.
        EXPECT_NEAR(std::acos(std::min(1.0f, kit::dot(instances[i].axis, instances[i].up))), std::abs(lean),
                    1e-4f);
    }
}

// The stacks of the generator's files, drawn through a recording encoder.
class LandmarkDraw : public ::testing::Test {
  protected:
    // Built on first use and shared by the tests of this fixture. The catalog is declared first
    // because the stacks are made from it, which also means it is destroyed after them.
    static const DazirLandmarkGPU& gpu()
    {
        static const auto catalog = testing_support::echoCatalog(*headlessDevice());
        static const DazirLandmarkGPU made(
            *headlessDevice(), *catalog, [](std::string_view name, std::string_view ext) {
                return std::optional<std::filesystem::path>(std::filesystem::path(SORELLE_DAZIR_CONTENT) /
                                                            (std::string(name) + "." + std::string(ext)));
            });
        return made;
    }
};

// Uniforms for a camera at `eye` looking at `at`, with the model left unrotated so that anchor
// positions can be used as world positions. The eye must not be the origin, since its direction is
// normalised.
DazirUniforms lookingFrom(Float3 eye, Float3 at)
{
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    // The up vector comes from the tangent frame at the eye. The eye's own direction wouldn't do:
    // these cameras look along it, and a view matrix needs an up that isn't parallel to the view.
    u.viewProjection = DazirMatrix::multiply(
        DazirRenderer::projection(0.785f, 480, 300),
        DazirRenderer::lookAt(eye, at, DazirLandmarkPlacement::tangentFrame(kit::normalize(eye)).first));
    u.camera = {eye, 1};
    return u;
}

TEST_F(LandmarkDraw, PassesCullFrontThenNoneAndHiddenStacksOnlyCastShadows)
{
    const auto& stacks = gpu();
    const Float3 anchor = DazirLandmarkPlacement::anchor();
    const DazirUniforms facing = lookingFrom(anchor * 3.0f, anchor);
    const auto surface = record([&](auto& e) { stacks.draw(e, DazirLandmarkGPU::Pass::surface, facing); });
    ASSERT_EQ(surface.calls.size(), 3u);
    // Cull mode stays set on an encoder until changed, so the pass must put it back to none or
    // whatever is drawn next would lose its front faces.
    EXPECT_EQ(surface.culls, (std::vector{kit::RenderCommandEncoder::CullMode::front,
                                          kit::RenderCommandEncoder::CullMode::none}));
    // Seen from far above, the stacks are small: the far level.
    for (const auto& call : surface.calls) {
        EXPECT_EQ(call.first, static_cast<std::uint32_t>(stacks.manifest.lods[1].indexOffset));
        EXPECT_EQ(call.motion, kit::Float4{});
    }
    // Same line of sight as before, but at 1.15 instead of 3 times the anchor, so only the
    // distance can account for the change of level.
    const DazirUniforms near = lookingFrom(anchor * 1.15f, anchor);
    const auto close = record([&](auto& e) { stacks.draw(e, DazirLandmarkGPU::Pass::surface, near); });
    // Checked before the first call is read. This close, the other sites may be out of view, so
    // their number is left open.
    ASSERT_FALSE(close.calls.empty());
    EXPECT_EQ(close.calls[0].first, static_cast<std::uint32_t>(stacks.manifest.lods[0].indexOffset));

    // Looking away from the stacks: behind the camera, so not in the surface or underwater pass.
    const DazirUniforms away = lookingFrom(anchor * 1.5f, anchor * 3.0f);
    EXPECT_TRUE(
        record([&](auto& e) { stacks.draw(e, DazirLandmarkGPU::Pass::surface, away); }).calls.empty());
    EXPECT_TRUE(
        record([&](auto& e) { stacks.draw(e, DazirLandmarkGPU::Pass::underwater, away); }).calls.empty());
    const auto shadow = record([&](auto& e) { stacks.draw(e, DazirLandmarkGPU::Pass::shadow, away); });
    // A stack out of view can still throw its shadow into view, so this pass must not drop stacks
    // by the camera's view.
    ASSERT_EQ(shadow.calls.size(), 3u);
    EXPECT_EQ(shadow.culls, (std::vector{kit::RenderCommandEncoder::CullMode::none,
                                         kit::RenderCommandEncoder::CullMode::none}));
    for (const auto& call : shadow.calls) {
        EXPECT_EQ(call.first, static_cast<std::uint32_t>(stacks.manifest.lods[1].indexOffset))
            << "the far level";
    }
}

TEST(DazirLandmarkLoadTest, OversizedFilesAreRefusedOnTheirSizeBeforeBeingRead)
{
    // A folder of its own: two runs side by side must not write each other's files.
    const testing_support::TemporaryFolder scratch;
    const auto& folder = scratch.path();
    const Files files;
    // Writes real content and then sets the file's length separately, so a file can have a valid
    // beginning and any size. The stream is closed first so its buffered bytes are on file before
    // the length is set.
    const auto put = [&](const char* name, const std::vector<std::uint8_t>& bytes, std::uintmax_t size) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        std::filesystem::resize_file(folder / name, size); // sparse: nothing is written past the bytes
    };
    // Loads everything anew on each call, so each check sees the files as they stand at that
    // moment.
    const auto load = [&] {
        const auto catalog = testing_support::echoCatalog(*headlessDevice());
        // As the asset loader finds resources: a missing file has no location.
        const auto find = [&](std::string_view name,
                              std::string_view ext) -> std::optional<std::filesystem::path> {
            const auto file = folder / (std::string(name) + "." + std::string(ext));
            if (!std::filesystem::exists(file)) {
                return std::nullopt;
            }
            return file;
        };
        return DazirLandmarkGPU(*headlessDevice(), *catalog, find);
    };
    const auto manifest = files.manifestBytes();
    const auto pack = files.packBytes();
    put("zaravoded-sea-stack.json", manifest, manifest.size());
    put("zaravoded-sea-stack.oceanassets", pack, pack.size());
    // Proves that the two files load as they are, so the refusals that follow come from the one
    // thing changed each time.
    EXPECT_EQ(load().instances.size(), 3u);

    put("zaravoded-sea-stack.oceanassets", pack, DazirLandmarkAsset::packLimit + 1);
    try {
        load();
        // Reached only if the load threw nothing, which a bare try and catch would let pass.
        ADD_FAILURE() << "a pack over 4 MiB loaded";
    } catch (const DazirAssetLoader::AssetError& error) {
        EXPECT_EQ(error.kind(), DazirAssetLoader::AssetError::Kind::unavailable);
    }
    // The pack is restored before the manifest is enlarged, so only one file is at fault. The
    // limit itself is already too long for a manifest, while the pack above was one byte over its
    // limit.
    put("zaravoded-sea-stack.oceanassets", pack, pack.size());
    put("zaravoded-sea-stack.json", manifest, DazirLandmarkAsset::manifestLimit);
    try {
        load();
        ADD_FAILURE() << "a manifest of 64 KiB loaded";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure, Failure::manifest("unreadable"));
    }
    // With the file gone, `find` returns no location, and the loader must report that as an
    // AssetError.
    std::filesystem::remove(folder / "zaravoded-sea-stack.json");
    EXPECT_THROW(load(), DazirAssetLoader::AssetError);
    std::filesystem::remove_all(folder);
}

TEST(DazirLandmarkContentTest, TheGeneratedStackPassesAndStaysInsideItsSphere)
{
    const std::filesystem::path folder = SORELLE_DAZIR_CONTENT;
    const auto manifestFile = DazirFileBytes(folder / "zaravoded-sea-stack.json").readAll();
    const auto packFile = DazirFileBytes(folder / "zaravoded-sea-stack.oceanassets").readAll();
    const auto made = dazir_content::makeSeaStack();
    // The stored files must equal the generator's output byte for byte, so a change to the
    // generator also needs its files written again.
    EXPECT_EQ(packFile, made.pack.encoded());
    // The stored manifest ends with a line feed that encoded() doesn't add.
    EXPECT_EQ(std::string(manifestFile.begin(), manifestFile.end()), made.manifest.encoded() + "\n");
    const DazirLandmarkManifest manifest = DazirLandmarkAsset::validate(manifestFile, packFile);
    EXPECT_FALSE(manifest.attribution.empty());
    // The far level has about a quarter of the near level's triangles.
    const double ratio =
        static_cast<double>(manifest.lods[1].indexCount) / static_cast<double>(manifest.lods[0].indexCount);
    // Every triangle takes three indices, so the ratio of index counts is also the ratio of
    // triangles.
    EXPECT_GT(ratio, 0.2);
    EXPECT_LT(ratio, 0.35);
    const Float3 centre{0, 0, 0.47f};
    for (const CatalogVertex& v : made.pack.vertices) {
        // The obstacle boxes are sized from this sphere, so a vertex outside it could stick out of
        // its box and let the camera into the rock.
        EXPECT_LE(kit::length(v.position.xyz() - centre), 0.86f);
    }
    // Outer faces turn away from the pillar's axis (counter-clockwise seen from outside).
    for (std::size_t t = 0; t < made.pack.indices.size(); t += 3) {
        const Float3 a = made.pack.vertices[made.pack.indices[t]].position.xyz();
        const Float3 b = made.pack.vertices[made.pack.indices[t + 1]].position.xyz();
        const Float3 c = made.pack.vertices[made.pack.indices[t + 2]].position.xyz();
        const Float3 middle = (a + b + c) * (1.0f / 3);
        // Measured from the nearest point of the axis between -0.1 and 0.95, so that it points
        // sideways on the flanks and partly upward on the top. A middle at (0.1, 0, 0.5) gives
        // (0.1, 0, 0), and one at (0.1, 0, 1.05) gives (0.1, 0, 0.1).
        const Float3 outward = middle - Float3{0, 0, std::clamp(middle.z, -0.1f, 0.95f)};
        // Strictly above zero, so a triangle without area fails as well as one wound the wrong
        // way.
        ASSERT_GT(kit::dot(kit::cross(b - a, c - a), outward), 0) << "triangle " << t / 3;
    }
}

TEST(DazirLandmarkContentTest, TheClearanceGainsThreeBoxesAndStopsACameraFlownAtAStack)
{
    const auto withStacks = testing_support::worldSet(4, true);
    const auto without = testing_support::worldSet(4, false);
    // Must stop the test here, because the stacks are dereferenced below.
    ASSERT_TRUE(withStacks->landmarks);
    EXPECT_FALSE(without->landmarks);
    EXPECT_EQ(withStacks->clearance.obstacles().size(), without->clearance.obstacles().size() + 3);
    const Float3 anchor = DazirLandmarkPlacement::anchor();
    const auto& instance = withStacks->landmarks->instances[0];
    const Float3 stackCentre = instance.base + instance.axis * (0.47f * instance.height);
    // Starts 0.2 to the side, at right angles to the anchor's direction. With the 0.035 margin
    // used above, a box corner is about 0.087 × √3 ≈ 0.15 from the centre, so the path starts
    // outside the box and ends in its middle.
    const Float3 from = stackCentre + kit::normalize(kit::cross(anchor, Float3{0, 0, 1})) * 0.2f;
    EXPECT_FALSE(withStacks->clearance.pathIsClear(from, stackCentre));
    EXPECT_GT(withStacks->clearance.obstacleRadius(), 1.0f);
}

} // namespace
