#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/Texture.hpp"
#include "kit/image/ImageDecoder.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/core/DazirCellBoxes.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/core/DazirLayoutResource.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/frame/DazirSceneTargets.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int largestRockSide = 4096;

kit::TextureDescriptor rockDescriptor(bool sRGB, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t levels)
{
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = sRGB ? kit::PixelFormat::rgba8Unorm_srgb : kit::PixelFormat::rgba8Unorm;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.mipmapLevelCount = levels;
    descriptor.usage = kit::TextureDescriptor::shaderRead;
    return descriptor;
}

// Without the image the material reads as flat stone: one texel of the neutral value.
std::shared_ptr<kit::Texture> flatRock(kit::Device& device, bool sRGB, std::uint8_t neutral)
{
    auto texture = device.makeTexture(rockDescriptor(sRGB, 1, 1, 1));
    if (!texture) {
        throw kit::GpuError("No GPU memory for a flat rock texture");
    }
    const std::uint8_t texel[4] = {neutral, neutral, neutral, 255};
    texture->replaceRegion({0, 0, 0, 1, 1, 1}, 0, 0, texel, 4, 4);
    return texture;
}

std::shared_ptr<kit::Texture> loadedRock(kit::Device& device, const std::filesystem::path& file, bool sRGB,
                                         const std::string& name)
{
    const DazirFileBytes bytes(file);
    const auto pixels = kit::ImageDecoder::platform().decodeOverWhite(bytes.readAll(), largestRockSide);
    if (!pixels) {
        throw kit::GpuError("The rock texture " + file.string() + " is not an image");
    }
    const auto width = static_cast<std::uint32_t>(pixels->width);
    const auto height = static_cast<std::uint32_t>(pixels->height);
    auto texture = device.makeTexture(
        rockDescriptor(sRGB, width, height, kit::TextureDescriptor::fullMipCount(width, height)));
    if (!texture) {
        throw kit::GpuError("No GPU memory for the rock texture " + name);
    }
    texture->replaceRegion({0, 0, 0, width, height, 1}, 0, 0, pixels->rgba.data(), 4 * width,
                           4 * width * height);
    auto queue = device.makeCommandQueue();
    auto commands = queue->makeCommandBuffer();
    auto blit = commands->makeBlitCommandEncoder();
    blit.generateMipmaps(texture);
    blit.endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    texture->setLabel("Rock034 " + name);
    return texture;
}

bool isSolid(const DazirVertex& vertex)
{
    return vertex.properties.x >= 1 && vertex.properties.x <= 8;
}

// Whether the world vertex program moves this vertex with the clock or the richness (its animated
// position): the sea's waves, floating things, swimming animals and plants that grow in.
bool movesInTheShadow(const DazirVertex& vertex)
{
    const int material = static_cast<int>(std::lround(vertex.properties.x));
    const bool floating = material != 11 && vertex.properties.z > 0.5f;
    return material == 0 || material == 9 || material == 10 || floating ||
           (material == 3 && vertex.properties.y > 0);
}

} // namespace

std::array<std::shared_ptr<kit::Texture>, 3>
DazirSharedResources::makeRockTextures(kit::Device& device, const Environment& environment)
{
    std::array<std::shared_ptr<kit::Texture>, 3> textures;
    for (std::size_t i = 0; i < rockNames.size(); ++i) {
        const bool sRGB = i == 0; // colour is authored in sRGB, the other maps are linear data
        const auto file = environment.resourceURL("Rock034_1K-JPG_" + rockNames[i], "jpg");
        textures[i] = file ? loadedRock(device, *file, sRGB, rockNames[i])
                           : flatRock(device, sRGB, neutralRockBytes[i]);
    }
    return textures;
}

std::optional<DazirEchoLayout> DazirSharedResources::loadEchoLayout(const Environment& environment)
{
    kit::Outcome<DazirEchoLayout> layout =
        DazirLayoutResource::load<DazirEchoLayout>(environment.resourceURL);
    if (!layout) {
        environment.log("Dazir echo layout unavailable (" + layout.reason() + "); the bay stays empty");
    }
    return std::move(layout).value();
}

std::vector<std::uint32_t> DazirSharedResources::underwaterIndices(std::span<const DazirVertex> vertices,
                                                                   std::span<const std::uint32_t> indices)
{
    std::vector<std::uint32_t> selected;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t first = indices[i];
        // An index past the vertex list names nothing we could test; such a triangle is left out.
        if (first >= vertices.size()) {
            continue;
        }
        const float material = vertices[first].properties.x;
        if (material == 9 || material == 10) {
            selected.insert(selected.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                            indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    }
    return selected;
}

DazirSharedResources::ShadowIndices
DazirSharedResources::shadowIndices(std::span<const DazirVertex> vertices,
                                    std::span<const std::uint32_t> indices, std::uint32_t firstIndex)
{
    ShadowIndices split;
    for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
        const auto triangle = indices.subspan(i, 3);
        // An index past the vertex list names nothing we could test: it goes with the moving triangles,
        // drawn every frame as before.
        const bool moving = std::any_of(triangle.begin(), triangle.end(), [&](std::uint32_t index) {
            return index >= vertices.size() || movesInTheShadow(vertices[index]);
        });
        auto& into = moving ? split.moving : split.still;
        into.insert(into.end(), triangle.begin(), triangle.end());
    }
    return split;
}

DazirCameraClearance DazirSharedResources::cameraClearance(std::span<const DazirVertex> vertices,
                                                           std::span<const std::uint32_t> indices)
{
    // Solid triangles only; floating elements get a wider berth than the ground.
    DazirCellBoxes cells(0.08f);
    cells.addMesh(vertices, indices, [](const DazirVertex& first) -> std::optional<float> {
        if (!isSolid(first)) {
            return std::nullopt;
        }
        return first.properties.z > 0 ? 0.1f : 0.035f;
    });
    DazirCameraClearance clearance(cells.boxes<DazirCameraClearance::Bounds>());
    clearance.updateObstacleRadius();
    return clearance;
}

DazirSharedResources::Environment DazirSharedResources::Environment::standard()
{
    auto loader = std::make_shared<DazirAssetLoader>(DazirAssetSearch::process(false));
    Environment environment;
    // A software rasteriser shades every pixel on the CPU: it gets the light programs (see
    // DazirShaderLibrary::Variant); a GPU the full ones.
    environment.library = [](kit::Device& device) {
        return DazirShaderLibrary::make(device, kit::Resources::main(),
                                        DazirShaderLibrary::variantFor(device));
    };
    environment.catalog = [](kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples) {
        return std::make_shared<DazirCatalogGPU>(device, library, samples);
    };
    environment.world = [loader] { return DazirGeometry::makeWorld(*loader); };
    environment.reef = [] { return DazirGeometry::makeReef(); };
    environment.resourceURL = [loader](std::string_view name, std::string_view extension) {
        return loader->resourceURL(name, extension);
    };
    // The set's pipelines must match the scene targets' sample count, so both ask the device the same way.
    // A software rasteriser offers four samples but shades the world for each of them on the CPU: at
    // 640 × 400 the land alone costs about 2.5 CPU-s with four samples and 0.25 s with one, more than the
    // whole picture's pixel count would suggest. There the scene draws with one sample; a GPU keeps four.
    environment.supportsFourSamples = [](kit::Device& device) {
        return DazirSceneTargets::sampleCount(device) == 4 && !device.isSoftwareRasterizer();
    };
    environment.log = [](const std::string& line) {
        static const kit::Log log("Velmora", "resources");
        log.notice(line);
    };
    return environment;
}

} // namespace velmora
