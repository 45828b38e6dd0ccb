/*
 * Checks what the catalog renderer draws, in which pass, order, detail level and pose. The draw()
 * helper records a pass into a command buffer and turns the commands back into asset numbers and
 * instance data, which works because the index offsets in the manifest name their asset and level.
 * Other tests call the scene list, the wake table and the list of presented visitors directly. One
 * catalog is shared by the whole suite and tests edit its assets in place, so they put zones,
 * anchors and scales back before they end.
 */
#include "../HeadlessGpu.hpp"
#include "CatalogFixtures.hpp"
#include "StandInWorldPrograms.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"

#include <gtest/gtest.h>

#include <cstring>

using velmora::CatalogAsset;
using velmora::DazirCatalogGPU;
using velmora::WorldCatalogSettings;
using Pass = DazirCatalogGPU::Pass;

namespace {

// Each asset's two levels point at index offsets that name it: 10·number (level 0) and 10·number + 5 (level
// 1).
velmora::CatalogManifest namedManifest()
{
    auto manifest = testing_support::validCatalogManifest(12, 4);
    for (CatalogAsset& asset : manifest.assets) {
        asset.zone = "land";
        asset.anchor = {0, 0, 1};
        // Asset 7, for example, gets offset 70 for level 0 and 75 for level 1. The spacing of 10
        // leaves room for both, so two assets never share an offset.
        asset.lods[0].indexOffset = 10 * asset.number;
        asset.lods[1].indexOffset = 10 * asset.number + 5;
        for (auto& lod : asset.lods) {
            lod.bounds = {{-1, 0, 0}, {1, 0, 0}}; // centre at the anchor, radius = scale
        }
    }
    return manifest;
}

// One indexed draw, together with the instance data that was bound when it was issued.
struct Drawn {
    std::int64_t number;
    int level;
    DazirCatalogGPU::Instance instance;
};

// A camera at (0, 0, 3) looking through identity matrices: clip space is planet space.
velmora::DazirUniforms frontCamera()
{
    velmora::DazirUniforms uniforms{};
    uniforms.viewProjection = kit::Float4x4::identity();
    uniforms.model = kit::Float4x4::identity();
    uniforms.camera = {0, 0, 3, 1};
    return uniforms;
}

// Weight 1 means fully grown, so assets keep their manifest scale. The luminous drift is off so
// that no extra copies mix with the listed numbers.
WorldCatalogSettings settledOnly(std::initializer_list<std::int64_t> numbers)
{
    WorldCatalogSettings settings;
    settings.ecosystemEnabled = true; // drawing needs the catalog or the ecosystem on
    settings.luminousDrift = false;
    for (auto number : numbers) {
        settings.settled[number] = 1;
    }
    return settings;
}

// Builds the catalog once for the suite. Changes to it survive from one test to the next.
class CatalogGPU : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        auto& device = *headlessDevice();
        manifest = new velmora::CatalogManifest(namedManifest());
        pack = new velmora::CatalogPack(testing_support::validCatalogPack(*manifest));
        catalog = new DazirCatalogGPU(device, *testing_support::standInLibrary(device), 4, *manifest, *pack);
    }
    static void TearDownTestSuite()
    {
        delete catalog;
        delete pack;
        delete manifest;
    }

    // Numbers start at 1 and the manifest is expected in number order, so asset n sits at index n
    // − 1. The reference leads into the catalog's own manifest, where a change affects the draws
    // that follow; a number outside the list throws.
    static CatalogAsset& asset(std::int64_t number)
    {
        return catalog->manifest.assets.at(static_cast<std::size_t>(number - 1));
    }

    std::vector<Drawn> draw(Pass pass, const WorldCatalogSettings& settings,
                            const velmora::DazirUniforms& uniforms = frontCamera())
    {
        kit::CommandBuffer commands;
        auto encoder = commands.makeRenderCommandEncoder({});
        DazirCatalogGPU::Scratch scratch;
        catalog->draw(encoder, pass, uniforms, settings, 10, scratch);
        encoder.endEncoding();
        std::vector<Drawn> drawn;
        DazirCatalogGPU::Instance instance{};
        // The commands are replayed in order: instance bytes stay in force until the next ones
        // arrive, so a draw takes the latest set before it.
        for (const auto& command : commands.commands()) {
            if (const auto* bytes = std::get_if<kit::GpuCommand::SetBytes>(&command.call);
                bytes != nullptr && bytes->index == 2) {
                // 80 bytes are a 4 × 4 float matrix of 64 and the motion vector of 16.
                EXPECT_EQ(bytes->length, 80u);
                std::memcpy(&instance, commands.bytes(bytes->offset), sizeof instance);
            }
            if (const auto* call = std::get_if<kit::GpuCommand::DrawIndexed>(&command.call)) {
                // The encoder counts in bytes and the manifest in indices of 4 bytes. Byte offset
                // 300 is index 75, so asset 7 at level 1.
                const auto offset = static_cast<std::int64_t>(call->indexBufferOffset / 4);
                drawn.push_back({offset / 10, offset % 10 == 5 ? 1 : 0, instance});
                EXPECT_EQ(call->indexType, kit::GpuCommand::IndexType::uint32);
            }
        }
        return drawn;
    }

    static std::vector<std::int64_t> numbers(const std::vector<Drawn>& drawn)
    {
        std::vector<std::int64_t> result;
        for (const auto& d : drawn) {
            result.push_back(d.number);
        }
        return result;
    }

    static inline velmora::CatalogManifest* manifest = nullptr;
    static inline velmora::CatalogPack* pack = nullptr;
    static inline DazirCatalogGPU* catalog = nullptr;
};

} // namespace

TEST_F(CatalogGPU, UploadsThePackByteForByteAndBuildsTheSixPipelines)
{
    // The length is asserted before the comparison because memcmp reads that many bytes from both
    // sides.
    ASSERT_EQ(catalog->vertexBuffer->length(), pack->vertices.size() * 96);
    EXPECT_EQ(std::memcmp(catalog->vertexBuffer->contents(), pack->vertices.data(),
                          catalog->vertexBuffer->length()),
              0);
    ASSERT_EQ(catalog->indexBuffer->length(), pack->indices.size() * 4);
    EXPECT_EQ(
        std::memcmp(catalog->indexBuffer->contents(), pack->indices.data(), catalog->indexBuffer->length()),
        0);
    EXPECT_EQ(catalog->vertexBuffer->label(), "50 original articulated assets, two LODs");

    struct Row {
        const kit::RenderPipelineState* pipeline;
        const char* label;
        std::uint32_t samples;
        bool blends;
    };
    // The surface and transparent pipelines use the same shaders and differ in blending, as do the
    // two underwater ones. The sample count belongs to the pass that uses the pipeline: a pipeline
    // must match the targets it draws into.
    for (const Row row :
         {Row{catalog->surfacePipeline.get(), "catalogVertex/catalogFragment", 4, false},
          Row{catalog->transparentPipeline.get(), "catalogVertex/catalogFragment", 4, true},
          Row{catalog->underwaterPipeline.get(), "catalogVertex/catalogUnderwaterFragment", 1, false},
          Row{catalog->underwaterGlassPipeline.get(), "catalogVertex/catalogUnderwaterFragment", 1, true},
          Row{catalog->shadowPipeline.get(), "catalogShadowVertex/depth", 1, false},
          Row{catalog->studioPipeline.get(), "dazirSkyVertex/catalogStudioFragment", 4, false}}) {
        ASSERT_NE(row.pipeline, nullptr);
        const auto& d = row.pipeline->descriptor();
        EXPECT_EQ(row.pipeline->label(), row.label);
        EXPECT_EQ(d.sampleCount, row.samples) << row.label;
        EXPECT_EQ(d.colorAttachments[0].blendingEnabled, row.blends) << row.label;
        EXPECT_EQ(d.depthAttachmentPixelFormat, kit::PixelFormat::depth32Float);
    }
    // Glass blends into the first colour target and must leave the second as the opaque surfaces
    // wrote it.
    EXPECT_FALSE(catalog->transparentPipeline->descriptor().colorAttachments[1].writesColor);
    // Without a fragment function the shadow pipeline writes depth and no colour.
    EXPECT_FALSE(catalog->shadowPipeline->descriptor().fragmentFunction.has_value());
}

TEST_F(CatalogGPU, SceneAssetsShowVisitorsThenSettledOrAllAssetsThenTheDriftShown)
{
    const auto scene = [&](const WorldCatalogSettings& s) {
        return DazirCatalogGPU::sceneAssets(catalog->manifest, catalog->driftingAssets, s);
    };
    ASSERT_FALSE(catalog->driftingAssets.empty());
    WorldCatalogSettings all;
    all.enabled = true;
    EXPECT_EQ(scene(all).size(), 50 + catalog->driftingAssets.size());
    all.luminousDrift = false;
    EXPECT_EQ(scene(all).size(), 50u) << "no drifting copies without the luminous drift, even when enabled";

    WorldCatalogSettings settling;
    settling.settled = {{3, 0.5f}, {5, 1.0f}};
    const auto growing = scene(settling);
    ASSERT_EQ(growing.size(), 2u);
    // A settling asset grows from 0.35 to its full scale with its weight: at 0.5 the factor is
    // 0.675, which makes 0.02 into 0.0135.
    EXPECT_FLOAT_EQ(growing[0].scale, 0.02f * (0.35f + 0.65f * 0.5f));
    EXPECT_FLOAT_EQ(growing[1].scale, 0.02f);

    std::size_t nines = 0;
    for (const auto& copy : catalog->driftingAssets) {
        // Adds 1 for each match, since a bool counts as 0 or 1.
        nines += copy.number == 9;
    }
    // Settling 12 brings in the drifting copies except those numbered 9, which wait until 9 has
    // settled as well. The assets 3 and 5 above bring in none.
    settling.settled = {{12, 1.0f}};
    EXPECT_EQ(scene(settling).size(), 1 + catalog->driftingAssets.size() - nines);
    settling.settled = {{12, 1.0f}, {9, 1.0f}};
    EXPECT_EQ(scene(settling).size(), 2 + catalog->driftingAssets.size());
    settling.inspect = settling.isolate = true;
    EXPECT_EQ(scene(settling).size(), 2u) << "an isolated inspection shows no drift";
}

TEST_F(CatalogGPU, NothingIsEncodedWhenNeitherTheCatalogNorTheEcosystemIsOn)
{
    auto settings = settledOnly({3});
    settings.ecosystemEnabled = false;
    kit::CommandBuffer commands;
    auto encoder = commands.makeRenderCommandEncoder({});
    DazirCatalogGPU::Scratch scratch;
    catalog->draw(encoder, Pass::surface, frontCamera(), settings, 0, scratch);
    // Not even pipeline or buffer commands may be recorded, although asset 3 is settled and would
    // otherwise be drawn.
    EXPECT_TRUE(commands.commands().empty());
}

TEST_F(CatalogGPU, EachPassDrawsItsZones)
{
    asset(1).zone = "land";
    asset(2).zone = "underwater";
    asset(3).zone = "space";
    asset(4).zone = "surface";
    asset(5).zone = "sky";
    for (int n = 1; n <= 5; ++n) {
        // All five stand at the same place in view, so the zone alone decides who is drawn.
        asset(n).anchor = {0, 0, 1};
    }
    const auto settings = settledOnly({1, 2, 3, 4, 5});
    struct Row {
        Pass pass;
        std::vector<std::int64_t> drawn;
    };
    // Surface assets belong to both worlds and appear above and below the water. Shadows leave out
    // what is underwater or in space, while the surface pass takes all five zones.
    for (const auto& row : {Row{Pass::shadow, {1, 4, 5}}, Row{Pass::underwater, {2, 4}},
                            Row{Pass::underwaterGlass, {2, 4}}, Row{Pass::surface, {1, 2, 3, 4, 5}}}) {
        auto drawn = numbers(draw(row.pass, settings));
        // Sorted because this test is about which assets appear; their order has a test of its
        // own.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, row.drawn) << static_cast<int>(row.pass);
    }
    auto zoned = settings;
    // A zone in the settings narrows the pass further, down to the one matching asset.
    zoned.zone = "space";
    EXPECT_EQ(numbers(draw(Pass::surface, zoned)), (std::vector<std::int64_t>{3}));
    for (int n = 1; n <= 5; ++n) {
        asset(n).zone = "land";
    }
}

TEST_F(CatalogGPU, TheCoarseLevelStartsAtAnAngularSizeOfExactly0045)
{
    // Anchor (0, 0, 2) and the camera at 3: distance 1, so the angular size is the scale.
    asset(6).anchor = {0, 0, 2};
    auto settings = settledOnly({6});
    struct Row {
        float scale;
        bool forceDetail;
        int level;
    };
    // The size is the radius divided by the distance, here scale / 1. The limit itself still
    // counts as coarse, a hair above it is detailed, and forceDetail wins even at 0.01.
    for (const Row row : {Row{0.045f, false, 1}, Row{0.0451f, false, 0}, Row{0.01f, true, 0}}) {
        // With a settled weight of 1 the growth factor is 1, so this scale reaches the size test
        // unchanged.
        asset(6).scale = row.scale;
        settings.forceDetail = row.forceDetail;
        const auto drawn = draw(Pass::surface, settings);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].level, row.level) << row.scale;
    }
    asset(6).scale = 0.02f;
    asset(6).anchor = {0, 0, 1};
}

TEST_F(CatalogGPU, BlendedPassesDrawFarToNearAndOthersKeepSceneOrder)
{
    asset(7).anchor = {0, 0, 1.2f};  // distance 1.8
    asset(8).anchor = {0, 0, 1.5f};  // 1.5
    asset(9).anchor = {0, 0, 1.05f}; // 1.95
    const auto settings = settledOnly({7, 8, 9});
    // Blending needs what lies behind to be drawn first, so the order follows the distances 1.95,
    // 1.8 and 1.5. The opaque pass leaves sorting to the depth test and keeps the scene's order.
    EXPECT_EQ(numbers(draw(Pass::transparent, settings)), (std::vector<std::int64_t>{9, 7, 8}));
    EXPECT_EQ(numbers(draw(Pass::surface, settings)), (std::vector<std::int64_t>{7, 8, 9}));
    const auto glass = draw(Pass::transparent, settings);
    // motion.w tells the blended pass from the opaque one, so the same asset gets different
    // instance data in each.
    EXPECT_EQ(glass[0].instance.motion.w, 1) << "blended pass mode";
    EXPECT_EQ(draw(Pass::surface, settings)[0].instance.motion.w, 0);
    asset(7).anchor = asset(8).anchor = asset(9).anchor = {0, 0, 1.3f};
    // The numbers are passed as 9, 7, 8 and come back as 7, 8, 9: the scene runs by asset number,
    // and sorting by distance must not disturb assets that are equally far away.
    EXPECT_EQ(numbers(draw(Pass::transparent, settledOnly({9, 7, 8}))), (std::vector<std::int64_t>{7, 8, 9}))
        << "equal distances keep the scene's order";
    for (int n : {7, 8, 9}) {
        asset(n).anchor = {0, 0, 1};
    }
}

TEST_F(CatalogGPU, AssetsBehindTheHorizonAreSkippedExceptInSpaceAndTheShadowPass)
{
    // Both stand on the far side of the unit sphere as seen from z = 3. Asset 11 differs in its
    // zone alone, which is what spares it the horizon test.
    asset(10).anchor = {0, 0, -1};
    asset(11).anchor = {0, 0, -1};
    asset(11).zone = "space";
    const auto settings = settledOnly({10, 11});
    EXPECT_EQ(numbers(draw(Pass::surface, settings)), (std::vector<std::int64_t>{11}));
    auto shadowed = numbers(draw(Pass::shadow, settings));
    EXPECT_EQ(shadowed, (std::vector<std::int64_t>{10}))
        << "no horizon test in the shadow pass; space casts none";
    auto offScreen = frontCamera();
    // The last column is the translation, so x becomes 10 while w stays 1, far outside −1 … 1.
    // Being in space excuses asset 11 from the horizon test but not from this one.
    offScreen.viewProjection.columns[3][0] = 10; // everything lands far right of the view
    EXPECT_TRUE(draw(Pass::surface, settings, offScreen).empty());
    asset(10).anchor = asset(11).anchor = {0, 0, 1};
    asset(11).zone = "land";
}

TEST_F(CatalogGPU, AnIsolatedInspectionDrawsOnlyTheSelectedAssetAtTheStudioPoseInDetail)
{
    asset(7).anchor = {0, 0, -1}; // behind the planet: the studio pose ignores it
    WorldCatalogSettings settings;
    settings.enabled = true;
    settings.inspect = settings.isolate = true;
    settings.selected = 7;
    const auto drawn = draw(Pass::surface, settings);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].number, 7);
    // At z = 1.7 the asset is 1.3 from the camera, and 0.02 / 1.3 ≈ 0.015 would be well under the
    // 0.045 limit. An isolated inspection therefore has to force the detailed level itself.
    EXPECT_EQ(drawn[0].level, 0);
    EXPECT_EQ(drawn[0].instance.model, DazirCatalogGPU::studioPose(0.02f));
    // The expected columns fix the pose: the asset stands on the z axis in front of the camera,
    // with its own x axis reversed.
    EXPECT_EQ(drawn[0].instance.model.columns[3], (std::array<float, 4>{0, 0, 1.7f, 1}));
    EXPECT_EQ(drawn[0].instance.model.columns[0], (std::array<float, 4>{-0.02f, 0, 0, 0}));
    // An isolated inspection shows no wakes either; the table shrinks to its header with count 0.
    EXPECT_EQ(catalog->wakeSamples(settings, 0, 0, 0), (std::vector<kit::Float4>{{0, 0, 0, 0}}));
    asset(7).anchor = {0, 0, 1};
}

TEST_F(CatalogGPU, WakesComeFromBoatsTenElevenAndTheLeaperFourteen)
{
    for (int n : {10, 11, 14}) {
        asset(n).zone = n == 14 ? "underwater" : "surface";
    }
    // Asset 3 is settled too but leaves no wake, so the table must hold three entries, not four.
    auto settings = settledOnly({10, 11, 14, 3});
    for (float time : {0.0f, 3.0f, 7.5f, 20.0f}) {
        const auto wakes = catalog->wakeSamples(settings, time, time, 0.5f);
        // One header and three blocks of nine, each block a record naming the asset followed by
        // eight samples. That gives 1 + 3 · 9 = 28, the full capacity of the wake table, with
        // blocks starting at 1, 10 and 19.
        ASSERT_EQ(wakes.size(), 28u);
        EXPECT_EQ(wakes[0], (kit::Float4{3, 0, 0, 0}));
        EXPECT_EQ(wakes[1], (kit::Float4{10, 0.65f, 0, 0}));
        EXPECT_EQ(wakes[10], (kit::Float4{11, 1, 0, 0}));
        EXPECT_EQ(wakes[19], (kit::Float4{14, 0.65f, 0, 0}));
        for (int k = 0; k < 8; ++k) {
            // Sample k shows where the asset was 0.55 · k seconds ago, so the trail reaches back
            // 3.85 s. The expected height comes from the same pose function, run at the earlier
            // time.
            const float back = 0.55f * k;
            const auto at =
                velmora::CatalogMotion::pose(asset(14), time - back, time - back, 0.5f).model.columns[3];
            const float height = kit::length(kit::Float3{at[0], at[1], at[2]});
            const float contact = wakes[20 + k].w;
            // Contact is full up to a height of 1.008 and gone above 1.038. Between the two the
            // test claims nothing, and the small tolerance keeps rounding at the upper limit from
            // failing it.
            if (height > 1.038f + 1e-4f) {
                EXPECT_EQ(contact, 0) << "out of the water leaves no wake";
            } else if (height <= 1.008f) {
                EXPECT_EQ(contact, 1);
            }
            EXPECT_EQ(wakes[2 + k].w, 1) << "boats always touch the water";
        }
    }
    settings.zone = "underwater";
    // One header and a single block of nine records.
    EXPECT_EQ(catalog->wakeSamples(settings, 0, 0, 0).size(), 10u)
        << "only the leaper passes the zone filter";
    for (int n : {10, 11, 14}) {
        asset(n).zone = "land";
    }
}

TEST_F(CatalogGPU, APresentedVisitorIsAliveBrightEnoughAndInView)
{
    WorldCatalogSettings settings;
    settings.enabled = true;
    settings.ecosystemEnabled = true;
    settings.luminousDrift = false;
    // Makes a visitor tied to asset 5 with accentsExistingScenery set, so where asset 5 stands
    // decides whether the visitor can be seen.
    const auto sample = [](std::string id, double intensity, tessavin::WorldInstancePhase phase) {
        tessavin::WorldInstanceSample s;
        s.instanceID = std::move(id);
        s.assetNumber = 5;
        s.accentsExistingScenery = true;
        s.intensity = intensity;
        s.phase = phase;
        return s;
    };
    using Phase = tessavin::WorldInstancePhase;
    // An intensity of 0.05 is still too dim and 0.06 is enough. The finished visitor is the
    // brightest of the three and is left out all the same, because its phase rules it out.
    settings.ecosystemSamples = {sample("dim", 0.05, Phase::resident),
                                 sample("bright", 0.06, Phase::resident),
                                 sample("gone", 0.9, Phase::finished)};
    auto uniforms = frontCamera();
    uniforms.viewProjection.columns[2][2] = 0; // keep clip z inside 0 … w
    // The same scratch serves the three calls, so an ID left over from the first would show up in
    // the two that expect none.
    DazirCatalogGPU::Scratch scratch;
    EXPECT_EQ(catalog->presentedEcosystemIDs(settings, 0, 0, 0, uniforms, scratch),
              (std::vector<std::string>{"bright"}));
    asset(5).anchor = {0, 0, -1};
    EXPECT_TRUE(catalog->presentedEcosystemIDs(settings, 0, 0, 0, uniforms, scratch).empty())
        << "behind the planet";
    asset(5).anchor = {0, 0, 1};
    // Inspection alone is enough to empty the list, without isolate, even though the asset is back
    // in view.
    settings.inspect = true;
    EXPECT_TRUE(catalog->presentedEcosystemIDs(settings, 0, 0, 0, uniforms, scratch).empty());
}
