/*
 * Allocates the set of textures one drawable size needs for the world's passes, and answers
 * questions about such a set. The device is asked first for a sample count and for memoryless
 * support; both answers then go into `make` with the size and the light-shading choice. `make`
 * builds every target through one helper that throws on failure, so a caller gets a whole set or
 * none. Full-size targets follow the drawable, while the aurora, clouds and, under light shading,
 * the underwater view are smaller.
 */
#include "velmora/world/frame/DazirSceneTargets.hpp"

#include "velmora/world/core/DazirRendererError.hpp"

namespace velmora {

namespace {

using kit::PixelFormat;
using kit::TextureDescriptor;

struct TargetShape {
    const char* label;
    PixelFormat format;
    std::uint32_t width, height, samples;
    std::uint32_t usage;
    // Targets are private unless a shape says otherwise; only the multisampled colour in `make`
    // does.
    TextureDescriptor::StorageMode storage = TextureDescriptor::StorageMode::privateStorage;
};

constexpr std::uint32_t readTarget = TextureDescriptor::shaderRead | TextureDescriptor::renderTarget;
constexpr std::uint32_t readTargetWrite = readTarget | TextureDescriptor::shaderWrite;

std::shared_ptr<kit::Texture> makeTarget(kit::Device& device, const TargetShape& shape)
{
    TextureDescriptor d;
    d.type = shape.samples > 1 ? TextureDescriptor::Type::type2DMultisample : TextureDescriptor::Type::type2D;
    d.pixelFormat = shape.format;
    d.width = shape.width;
    d.height = shape.height;
    d.sampleCount = shape.samples;
    d.mipmapLevelCount = 1;
    d.storageMode = shape.storage;
    d.usage = shape.usage;
    d.label = shape.label;
    auto texture = device.makeTexture(d);
    // Throwing here unwinds `make`, which drops the targets already made, so no partial set
    // reaches the caller.
    if (!texture) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    return texture;
}

} // namespace

std::uint32_t DazirSceneTargets::halfSize(std::uint32_t full)
{
    // Rounds down but never to 0, since a texture needs at least one pixel a side: 1081 gives 540,
    // and both 1 and 0 give 1.
    return full <= 1 ? 1 : full / 2;
}

std::uint32_t DazirSceneTargets::sampleCount(const kit::Device& device)
{
    // Colour and depth are attached to the same pass and must share one sample count, so both
    // formats have to support 4; otherwise the set falls back to 1.
    const bool four = device.supportsTextureSampleCount(PixelFormat::rgba16Float, 4) &&
                      device.supportsTextureSampleCount(PixelFormat::depth32Float, 4);
    return four ? 4 : 1;
}

bool DazirSceneTargets::supportsMemoryless(const kit::Device& device, const kit::Environment& environment)
{
    // Only the variable's presence counts: setting it to any value turns memoryless storage off.
    return device.supportsMemorylessStorage() && !environment.value("VELMORA_NO_MEMORYLESS").has_value();
}

DazirSceneTargets DazirSceneTargets::make(kit::Device& device, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t sampleCount, bool memoryless, bool lightShading)
{
    const std::uint32_t halfWidth = halfSize(width);
    const std::uint32_t halfHeight = halfSize(height);
    DazirSceneTargets made;
    made.sceneColor =
        makeTarget(device, {"Dazir linear HDR", PixelFormat::rgba16Float, width, height, 1, readTargetWrite});
    made.sceneSurface = makeTarget(device, {"World normals and reflection mask", PixelFormat::rgba16Float,
                                            width, height, 1, readTargetWrite});
    made.sceneDepth =
        makeTarget(device, {"Readable scene depth", PixelFormat::depth32Float, width, height, 1, readTarget});
    // With one sample these three stay null, so code using them must check first.
    if (sampleCount > 1) {
        TargetShape color{
            "Antialiased ocean colour", PixelFormat::rgba16Float, width, height, sampleCount, readTarget};
        // Memoryless contents do not outlive their pass and cannot be sampled later, so the
        // shader-read usage is dropped together with the storage change.
        if (memoryless) {
            color.usage = TextureDescriptor::renderTarget;
            color.storage = TextureDescriptor::StorageMode::memoryless;
        }
        made.multisampleColor = makeTarget(device, color);
        // Never memoryless: the surface resolve reads these two after the main pass.
        made.multisampleSurface = makeTarget(device, {"Antialiased surface", PixelFormat::rgba16Float, width,
                                                      height, sampleCount, readTarget});
        made.multisampleDepth = makeTarget(
            device, {"Antialiased depth", PixelFormat::depth32Float, width, height, sampleCount, readTarget});
    }
    made.auroraFront = makeTarget(device, {"Aurora in front of the ocean", PixelFormat::rgba16Float,
                                           halfWidth, halfHeight, 1, readTarget});
    // Colour and depth take the same size because they serve one pass. For 1920 × 1080, light
    // shading gives 960 × 540, a quarter of the pixels.
    const std::uint32_t underwaterWidth = lightShading ? halfWidth : width;
    const std::uint32_t underwaterHeight = lightShading ? halfHeight : height;
    made.underwaterColor = makeTarget(device, {"Submerged marine life and coral", PixelFormat::rgba16Float,
                                               underwaterWidth, underwaterHeight, 1, readTargetWrite});
    made.underwaterDepth = makeTarget(device, {"Submerged depth", PixelFormat::depth32Float, underwaterWidth,
                                               underwaterHeight, 1, readTarget});
    // Light shading halves the already halved size: 1920 × 1080 gives clouds of 480 × 270 instead
    // of 960 × 540.
    const std::uint32_t cloudWidth = lightShading ? halfSize(halfWidth) : halfWidth;
    const std::uint32_t cloudHeight = lightShading ? halfSize(halfHeight) : halfHeight;
    made.cloudVolume = makeTarget(device, {"Depth bounded volumetric atmosphere", PixelFormat::rgba16Float,
                                           cloudWidth, cloudHeight, 1, readTarget});
    return made;
}

bool DazirSceneTargets::matches(std::uint32_t width, std::uint32_t height) const
{
    // The full-size colour stands for the whole set, as `make` derives every size from the same
    // width and height. An empty set matches no size. Sample count and light shading are not
    // compared.
    return sceneColor && sceneColor->descriptor().width == width && sceneColor->descriptor().height == height;
}

std::size_t DazirSceneTargets::count() const
{
    // Counts the targets that exist: 7 for a single-sample set, 10 for a multisampled one.
    std::size_t n = 0;
    for (const auto* target :
         {&sceneColor, &sceneSurface, &sceneDepth, &multisampleColor, &multisampleSurface, &multisampleDepth,
          &auroraFront, &underwaterColor, &underwaterDepth, &cloudVolume}) {
        n += *target ? 1 : 0;
    }
    return n;
}

} // namespace velmora
