/*
 * Checks the textures a frame is drawn into: their sizes, formats, storage and sample counts, and
 * when a renderer makes them again. Some tests call DazirSceneTargets::make directly; others go
 * through ensureSceneTargets, which keeps the set while the size stays the same and makes a new
 * one after a resize or a release. The rig's device records texture requests and can fail a chosen
 * one, so kept textures are told from new ones by pointer and by request count. Device switches
 * and variables are set before rig.make().
 */
#include "RendererSupport.hpp"

#include "velmora/world/core/DazirRendererError.hpp"
#include "velmora/world/frame/DazirSceneTargets.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace velmora;
using kit::TextureDescriptor;
using testing_support::RendererRig;

// Lists the targets in a fixed order so that two sets can be compared in one step. Shared pointers
// compare by address, so equal arrays mean the very same textures, not just textures of the same
// size. The array also owns what it lists, so a texture in an earlier snapshot stays alive and a
// new one cannot turn up at its address. A target left out here would escape the comparisons.
std::array<std::shared_ptr<kit::Texture>, 10> all(const DazirSceneTargets& t)
{
    return {t.sceneColor,       t.sceneSurface, t.sceneDepth,      t.multisampleColor, t.multisampleSurface,
            t.multisampleDepth, t.auroraFront,  t.underwaterColor, t.underwaterDepth,  t.cloudVolume};
}

TEST(DazirSceneTargetsTest, HalfSizesRoundDownButNeverBelowOne)
{
    struct Row {
        std::uint32_t width, height, halfWidth, halfHeight;
    };
    RendererRig rig;
    // Sides are halved as integers with a floor of one: 5 gives 2 and 1081 gives 540, while 1 and
    // 0, which would both halve to 0, give 1.
    for (const Row row : {Row{1, 1, 1, 1}, Row{3, 5, 1, 2}, Row{0, 2, 1, 1}, Row{1920, 1081, 960, 540}}) {
        EXPECT_EQ(DazirSceneTargets::halfSize(row.width), row.halfWidth);
        EXPECT_EQ(DazirSceneTargets::halfSize(row.height), row.halfHeight);
    }
    for (const Row row : {Row{1, 1, 1, 1}, Row{3, 5, 1, 2}}) {
        const auto made = DazirSceneTargets::make(*rig.device, row.width, row.height, 4, false);
        EXPECT_EQ(made.count(), 10u);
        EXPECT_EQ(made.cloudVolume->descriptor().width, row.halfWidth);
        EXPECT_EQ(made.cloudVolume->descriptor().height, row.halfHeight);
        EXPECT_EQ(made.auroraFront->descriptor().width, row.halfWidth);
        EXPECT_EQ(made.auroraFront->descriptor().height, row.halfHeight);
        // The underwater view keeps the full side here; only the light set shrinks it.
        EXPECT_EQ(made.underwaterDepth->descriptor().width, row.width);
        EXPECT_EQ(made.multisampleDepth->descriptor().sampleCount, 4u);
        EXPECT_EQ(made.multisampleDepth->descriptor().type, TextureDescriptor::Type::type2DMultisample);
    }
}

// A software rasteriser's set: the underwater view at half a side and the cloud layer at a quarter (half
// of half, so never below one either); the rest as a GPU's.
TEST(DazirSceneTargetsTest, TheLightSetDrawsTheUnderwaterViewAtHalfAndTheCloudsAtAQuarter)
{
    struct Row {
        std::uint32_t width, height, underwaterWidth, underwaterHeight, cloudWidth, cloudHeight;
    };
    RendererRig rig;
    for (const Row row :
         {Row{544, 344, 272, 172, 136, 86}, Row{1360, 860, 680, 430, 340, 215}, Row{3, 5, 1, 2, 1, 1}}) {
        // The last argument asks for the light set. The cloud side is halved twice, with the floor
        // applied each time: 1360 gives 680 and then 340, while 3 gives 1 and stays at 1.
        const auto made = DazirSceneTargets::make(*rig.device, row.width, row.height, 1, false, true);
        EXPECT_EQ(made.sceneColor->descriptor().width, row.width);
        EXPECT_EQ(made.underwaterColor->descriptor().width, row.underwaterWidth);
        EXPECT_EQ(made.underwaterDepth->descriptor().height, row.underwaterHeight);
        EXPECT_EQ(made.cloudVolume->descriptor().width, row.cloudWidth);
        EXPECT_EQ(made.cloudVolume->descriptor().height, row.cloudHeight);
        EXPECT_EQ(made.auroraFront->descriptor().width, DazirSceneTargets::halfSize(row.width));
    }
}

TEST(DazirSceneTargetsTest, EachTargetHasItsLabelFormatAndUsage)
{
    RendererRig rig;
    const auto made = DazirSceneTargets::make(*rig.device, 8, 6, 4, false);
    EXPECT_EQ(made.sceneColor->label(), "Dazir linear HDR");
    EXPECT_EQ(made.sceneSurface->label(), "World normals and reflection mask");
    EXPECT_EQ(made.sceneDepth->label(), "Readable scene depth");
    EXPECT_EQ(made.multisampleColor->label(), "Antialiased ocean colour");
    EXPECT_EQ(made.multisampleSurface->label(), "Antialiased surface");
    EXPECT_EQ(made.multisampleDepth->label(), "Antialiased depth");
    EXPECT_EQ(made.auroraFront->label(), "Aurora in front of the ocean");
    EXPECT_EQ(made.underwaterColor->label(), "Submerged marine life and coral");
    EXPECT_EQ(made.underwaterDepth->label(), "Submerged depth");
    EXPECT_EQ(made.cloudVolume->label(), "Depth bounded volumetric atmosphere");
    for (const auto& target : all(made)) {
        const auto& d = target->descriptor();
        // Depth targets are recognised by pointer, so the format check does not lean on the labels
        // tested above.
        const bool depth =
            target == made.sceneDepth || target == made.multisampleDepth || target == made.underwaterDepth;
        EXPECT_EQ(d.pixelFormat, depth ? kit::PixelFormat::depth32Float : kit::PixelFormat::rgba16Float)
            << target->label();
        EXPECT_EQ(d.storageMode, TextureDescriptor::StorageMode::privateStorage) << target->label();
        EXPECT_EQ(d.mipmapLevelCount, 1u);
        EXPECT_TRUE(d.usage & TextureDescriptor::renderTarget);
    }
    // A shader also writes to these three, which the render target flag alone does not permit.
    for (const auto& written : {made.sceneColor, made.sceneSurface, made.underwaterColor}) {
        EXPECT_TRUE(written->descriptor().usage & TextureDescriptor::shaderWrite) << written->label();
    }
}

TEST(DazirSceneTargetsTest, OneSampleDevicesHaveNoMultisampledTargets)
{
    RendererRig rig;
    EXPECT_EQ(DazirSceneTargets::sampleCount(*rig.device), 4u) << "llvmpipe offers four";
    rig.device->singleSampled = true;
    // The device's answer is passed on through the rig, so the renderer is made with one sample
    // and leaves out the targets that exist only for resolving.
    rig.sampleCount = DazirSceneTargets::sampleCount(*rig.device);
    EXPECT_EQ(rig.sampleCount, 1u);
    auto renderer = rig.make();
    renderer->ensureSceneTargets(16, 9);
    const auto& t = renderer->sceneTargets();
    // The ten targets less the three multisampled ones.
    EXPECT_EQ(t.count(), 7u);
    EXPECT_FALSE(t.multisampleColor || t.multisampleSurface || t.multisampleDepth);
}

TEST(DazirSceneTargetsTest, MemorylessOnlyWhereTileMemoryExistsAndTheVariableIsAbsent)
{
    struct Row {
        bool tileMemory;
        std::optional<std::string> variable;
        bool memoryless;
    };
    // The variable's presence decides, not what it says: even "0" keeps the colour target out of
    // tile memory.
    for (const Row& row : {Row{false, std::nullopt, false}, Row{true, std::nullopt, true},
                           Row{true, "", false}, Row{true, "0", false}}) {
        RendererRig rig;
        rig.device->memoryless = row.tileMemory;
        if (row.variable) {
            rig.environment["VELMORA_NO_MEMORYLESS"] = *row.variable;
        }
        auto renderer = rig.make();
        EXPECT_EQ(renderer->supportsMemoryless(), row.memoryless);
        renderer->ensureSceneTargets(4, 4);
        const auto& color = renderer->sceneTargets().multisampleColor->descriptor();
        EXPECT_EQ(color.storageMode == TextureDescriptor::StorageMode::memoryless, row.memoryless);
        // Memoryless contents do not outlast the pass, so such a target may be a render target and
        // nothing else. In private storage it carries further usage flags.
        EXPECT_EQ(color.usage == TextureDescriptor::renderTarget, row.memoryless);
        // Only the multisampled colour goes memoryless; the surface target stays in private
        // storage on devices with tile memory too.
        EXPECT_EQ(renderer->sceneTargets().multisampleSurface->descriptor().storageMode,
                  TextureDescriptor::StorageMode::privateStorage);
    }
}

TEST(DazirSceneTargetsTest, AFailedTargetKeepsTheOldSetAndIsRetriedNextFrame)
{
    // A full set takes ten textures, so k puts the failure at each position in turn.
    for (int k = 1; k <= 10; ++k) {
        RendererRig rig;
        auto renderer = rig.make();
        renderer->ensureSceneTargets(8, 8);
        const auto before = all(renderer->sceneTargets());
        // failTextureAt counts from the device's first request, which includes the shadow map and
        // the first set. With 11 requests already made, for example, k = 3 would fail the 14th.
        const int requested = static_cast<int>(rig.device->textureRequests.size());
        rig.device->failTextureAt = requested + k;
        EXPECT_THROW(renderer->ensureSceneTargets(16, 16), DazirRendererError) << k;
        // The set is replaced as a whole or not at all, so textures made before the failing one
        // must not appear in it.
        EXPECT_EQ(all(renderer->sceneTargets()), before) << "the k-th texture failed: " << k;
        // The same size is asked for again. Had the failed attempt recorded 16 by 16 as done, this
        // call would keep the old set, whose cloud target is 4 wide instead of 8.
        renderer->ensureSceneTargets(16, 16);
        const auto& t = renderer->sceneTargets();
        EXPECT_EQ(t.count(), 10u);
        EXPECT_EQ(t.cloudVolume->descriptor().width, 8u) << "the cloud target was retried too";
        EXPECT_EQ(t.sceneColor->descriptor().width, 16u);
    }
}

TEST(DazirSceneTargetsTest, SameSizeKeepsTargetsAndReleaseRemakesAllTen)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->ensureSceneTargets(12, 10);
    const auto first = all(renderer->sceneTargets());
    // The request count backs up the pointer comparison: it would also reveal textures that were
    // made and then thrown away.
    const auto requests = rig.device->textureRequests.size();
    renderer->ensureSceneTargets(12, 10);
    EXPECT_EQ(all(renderer->sceneTargets()), first);
    EXPECT_EQ(rig.device->textureRequests.size(), requests);
    renderer->releaseSceneTargets();
    EXPECT_EQ(renderer->sceneTargets().count(), 0u);
    renderer->ensureSceneTargets(12, 10);
    EXPECT_EQ(renderer->sceneTargets().count(), 10u);
    // The size is unchanged, so it is the release alone that forces ten new requests.
    EXPECT_EQ(rig.device->textureRequests.size(), requests + 10);
}

} // namespace
