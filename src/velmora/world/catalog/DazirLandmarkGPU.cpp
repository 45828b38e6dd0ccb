/*
 * Uploads a validated mesh pack into one vertex and one index buffer and draws it once per placed
 * instance, with pipelines shared from the catalog. Construction finds both files, bounds their
 * sizes, validates the manifest against the pack and only then copies vertices and indices out of
 * it, so drawing works from the manifest's counts and offsets without further checks. Drawing
 * culls each instance by a bounding sphere, sets the encoder up at the first one that survives,
 * and picks a level of detail by apparent size. The camera obstacles come from the same instances
 * and the same sphere, widened by a margin.
 */
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogVertex.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/catalog/DazirLandmarkAsset.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <cmath>

namespace velmora {

namespace {

using Encoder = kit::RenderCommandEncoder;
using kit::Float3;

std::filesystem::path located(const DazirLandmarkGPU::ResourceURL& resourceURL, std::string_view extension)
{
    const auto path =
        resourceURL ? resourceURL(DazirLandmarkManifest::resourceName, extension) : std::nullopt;
    if (!path) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    return *path;
}

// The file's bytes, refused on its descriptor's kind and size before anything is read.
std::vector<std::uint8_t> readBounded(const std::filesystem::path& path, std::uint64_t limit, bool below)
{
    const DazirFileBytes file(path);
    // With below set the limit itself is refused, otherwise it is still accepted. A refused file
    // and an empty one both come back as no bytes, which the constructor reports as an unreadable
    // manifest.
    if (!file.isRegularFile() || (below ? file.size() >= limit : file.size() > limit)) {
        return {};
    }
    return file.readAll();
}

} // namespace

DazirLandmarkGPU::DazirLandmarkGPU(kit::Device& device, const DazirCatalogGPU& catalog,
                                   const ResourceURL& resourceURL)
{
    const auto manifestPath = located(resourceURL, "json");
    const auto packPath = located(resourceURL, "oceanassets");
    const DazirFileBytes packFile(packPath);
    if (!packFile.isRegularFile() || packFile.size() > DazirLandmarkAsset::packLimit) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    const std::vector<std::uint8_t> pack = packFile.readAll();
    const std::vector<std::uint8_t> manifestBytes =
        readBounded(manifestPath, DazirLandmarkAsset::manifestLimit, true);
    if (manifestBytes.empty()) {
        throw DazirLandmarkAsset::Failure::manifest("unreadable");
    }
    // Has to come before the sizes are computed: the counts are signed numbers from JSON, and the
    // casts and buffer copies below take them as they are.
    manifest = DazirLandmarkAsset::validate(manifestBytes, pack);

    const std::size_t vertexBytes = sizeof(CatalogVertex) * static_cast<std::size_t>(manifest.vertices);
    // A triangle is three 32-bit indices, so 100 triangles take 1200 bytes; they follow directly
    // after the vertices in the pack.
    const std::size_t indexBytes = 12 * static_cast<std::size_t>(manifest.triangles);
    vertexBuffer = device.makeBuffer(vertexBytes, pack.data() + DazirLandmarkAsset::headerBytes);
    indexBuffer = device.makeBuffer(indexBytes, pack.data() + DazirLandmarkAsset::headerBytes + vertexBytes);
    if (!vertexBuffer || !indexBuffer) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    vertexBuffer->setLabel("Sea stacks (generated, baked), two LODs");
    indexBuffer->setLabel("Sea stack indices");
    instances = DazirLandmarkPlacement::instances(DazirLandmarkPlacement::sites());
    surfacePipeline = catalog.surfacePipeline;
    underwaterPipeline = catalog.underwaterPipeline;
    shadowPipeline = catalog.shadowPipeline;
}

std::vector<DazirCameraClearance::Bounds> DazirLandmarkGPU::obstacles() const
{
    return DazirLandmarkPlacement::obstacles(instances, obstacleMargin);
}

void DazirLandmarkGPU::draw(Encoder& encoder, Pass pass, const DazirUniforms& uniforms) const
{
    if (instances.empty()) {
        return;
    }
    const kit::Float4x4 clip = DazirMatrix::multiply(uniforms.viewProjection, uniforms.model);
    // The instances are placed in model space, so the eye is brought there too; otherwise the
    // distance used for the level of detail would mix two spaces.
    const Float3 eye =
        DazirMatrix::transformPoint(DazirMatrix::inverse(uniforms.model), uniforms.camera.xyz());
    bool started = false;
    for (const auto& instance : instances) {
        const Float3 c =
            instance.base + instance.axis * (DazirLandmarkPlacement::centreHeight * instance.height);
        // The mesh's sphere grows with the height and the largest stretch. The first site gives
        // 0.86 * 0.056 * 1.08, about 0.052.
        const float r = DazirLandmarkPlacement::sphereRadius * instance.height * instance.spread;
        if (pass != Pass::shadow) {
            const kit::Float4 p = DazirMatrix::transform(clip, {c, 1});
            // The bounds are deliberately loose, so a stack is not dropped while part of it may
            // show. With r = 0.05 and w = 1 a centre is kept up to |x| = 1.55, though the clip
            // edge is at 1. The shadow pass skips this test and draws every instance.
            if (p.w < -4 * r || std::abs(p.x) > 4 * r + 1.35f * p.w || std::abs(p.y) > 4 * r + 1.35f * p.w) {
                continue;
            }
        }
        // State is set only once something is visible, so a pass with every stack culled leaves
        // the encoder untouched.
        if (!started) {
            started = true;
            encoder.setRenderPipelineState(pass == Pass::surface      ? surfacePipeline
                                           : pass == Pass::underwater ? underwaterPipeline
                                                                      : shadowPipeline);
            encoder.setVertexBuffer(vertexBuffer, 0, 0);
            encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
            encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
            // The stacks' outer faces are wound so that culling the front leaves them standing.
            encoder.setCullMode(pass == Pass::shadow ? Encoder::CullMode::none : Encoder::CullMode::front);
        }
        // The floor on the distance avoids dividing by zero when the eye sits at the centre. For r
        // = 0.052 the far level takes over from a distance of about 1.73; shadows use it at any
        // distance, so the manifest needs two levels.
        const float size = r / std::max(kit::length(eye - c), 0.001f);
        const auto& lod = manifest.lods[pass == Pass::shadow || size <= farLevelSize ? 1 : 0];
        const DazirCatalogGPU::Instance record{instance.model, {0, 0, 0, 0}};
        encoder.setVertexBytes(&record, sizeof record, 2);
        // The manifest gives the offset in indices, the encoder takes bytes, hence the factor 4.
        encoder.drawIndexedPrimitives(Encoder::PrimitiveType::triangle,
                                      static_cast<std::uint32_t>(lod.indexCount), Encoder::IndexType::uint32,
                                      indexBuffer, static_cast<std::size_t>(lod.indexOffset) * 4);
    }
    // Culling is put back to none for whatever is drawn next, but only if this call changed it.
    if (started) {
        encoder.setCullMode(Encoder::CullMode::none);
    }
}

} // namespace velmora
