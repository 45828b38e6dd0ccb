/*
 * Encodes the catalog's draws for one render pass and answers two side questions about the same
 * scene: where wakes trail, and which ecosystem visitors the viewer can see. A draw takes the
 * camera into the planet's own space, rebuilds the asset list and poses in the caller's scratch,
 * culls, picks a level of detail and issues one indexed draw per asset. The culling tests are
 * loose, so that nothing pops at the edges, while the visibility report uses stricter ones. The
 * visibility tests take the planet's centre as the origin and its surface as lying near radius 1.
 */
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

using kit::Float3;
using kit::Float4;

constexpr float blendedMode = 1;

bool isBlended(DazirCatalogGPU::Pass pass)
{
    return pass == DazirCatalogGPU::Pass::transparent || pass == DazirCatalogGPU::Pass::underwaterGlass;
}

// Zone rules per pass: the two underwater passes take only the "underwater" and "surface" zones,
// the shadow pass drops "underwater" and "space", and the remaining passes accept every zone,
// including names not listed here.
bool passDraws(DazirCatalogGPU::Pass pass, const std::string& zone)
{
    switch (pass) {
    case DazirCatalogGPU::Pass::underwater:
    case DazirCatalogGPU::Pass::underwaterGlass:
        return zone == "underwater" || zone == "surface";
    case DazirCatalogGPU::Pass::shadow:
        return zone != "underwater" && zone != "space";
    default:
        return true;
    }
}

Float3 translation(const kit::Float4x4& model)
{
    return {model.columns[3][0], model.columns[3][1], model.columns[3][2]};
}

// Undoes the model transform on the camera, because poses, coast boxes and the horizon tests are
// all expressed in the planet's local space. Comparing an asset's position with the untransformed
// camera would go wrong as soon as the model matrix is not the identity.
Float3 planetCamera(const DazirUniforms& uniforms)
{
    return DazirMatrix::transform(DazirMatrix::inverse(uniforms.model), uniforms.camera).xyz();
}

Float4 clipOf(const DazirUniforms& uniforms, Float3 point)
{
    const auto localToClip = DazirMatrix::multiply(uniforms.viewProjection, uniforms.model);
    return DazirMatrix::transform(localToClip, Float4(point, 1));
}

bool offScreen(Float4 clip, float radius)
{
    const float margin = 4 * radius;
    return clip.w < -margin || std::abs(clip.x) > 1.35f * clip.w + margin ||
           std::abs(clip.y) > 1.35f * clip.w + margin;
}

// Compares the outward direction at the point with the direction to the camera. A negative cosine
// means the ground there faces away, and the limit of -0.2 leaves room for assets that rise above
// the horizon. The "space" zone is exempt because its assets do not stand on the ground.
bool behindHorizon(Float3 point, Float3 camera, const std::string& zone)
{
    return zone != "space" && kit::dot(kit::normalize(point), kit::normalize(camera - point)) < -0.2f;
}

bool isInspected(const CatalogAsset& asset, const WorldCatalogSettings& settings)
{
    return settings.inspect && asset.number == settings.selected;
}

// Returns an index into the asset's lods: 0 is detailed, 1 coarse. The measure is radius over
// distance, so radius 0.05 at distance 1 gives 0.05 and stays detailed, while at distance 1.2 it
// gives about 0.042, under detailAngle, and turns coarse. The floor of 0.001 avoids a division by
// zero.
int levelOfDetail(const CatalogAsset& asset, const WorldCatalogSettings& settings, float radius,
                  float distance)
{
    const bool coarse = !settings.forceDetail && !isInspected(asset, settings) &&
                        radius / std::max(distance, 0.001f) <= DazirCatalogGPU::detailAngle;
    return coarse ? 1 : 0;
}

// The slab test of a segment from `origin` along unit `u` for `length` against one box.
bool segmentHits(Float3 origin, Float3 u, float length, const DazirEcosystemMotion::Bounds& box)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {u.x, u.y, u.z};
    const float lo[3] = {box.lower.x, box.lower.y, box.lower.z};
    const float hi[3] = {box.upper.x, box.upper.y, box.upper.z};
    // The running interval starts as the whole segment and shrinks with each axis; the segment
    // meets the box only while enter stays at or before leave.
    float enter = 0, leave = length;
    for (int axis = 0; axis < 3; ++axis) {
        // A direction almost parallel to this pair of faces cannot be divided by. The segment then
        // either lies between them all along or misses the box altogether.
        if (std::abs(d[axis]) < 1e-6f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

// Finds where the ray from the camera passes nearest the planet's centre, at distance -b, and asks
// whether that is inside radius 1.01 and before the point. From a camera at (0, 0, 3), the point
// (0, 0, -1) gives d = 4 and b = -3, so it is hidden; (0, 0, 1) gives d = 2, short of 3, and is
// not.
bool hiddenByPlanet(Float3 camera, Float3 point)
{
    const Float3 u = kit::normalize(point - camera);
    const float d = kit::length(point - camera);
    const float b = kit::dot(camera, u);
    return b < 0 && d > -b && kit::length(camera - u * b) < 1.01f;
}

// The segment stops 1.5 radii short of the point, so a coast box right beside the asset does not
// count as covering it. When nothing is left of the segment the camera is too near for a coast to
// come between.
bool hiddenByCoast(Float3 camera, Float3 point, float radius)
{
    const float length = kit::length(point - camera) - 1.5f * radius;
    if (length <= 0) {
        return false;
    }
    const Float3 u = kit::normalize(point - camera);
    for (const auto& box : DazirEcosystemMotion::coastalBounds()) {
        if (segmentHits(camera, u, length, box)) {
            return true;
        }
    }
    return false;
}

// Judges the asset by its centre, with tighter limits than the culling in draw: inside 94% of the
// view, not behind the planet, on ground clearly turned to the camera, and with no coast box
// between. The cheap tests come first because the last one walks every coastal box. The negated
// condition also turns away a clip position that is not a number.
bool seenWhole(const DazirUniforms& uniforms, Float3 camera, Float3 point, const CatalogAsset& asset)
{
    const Float4 clip = clipOf(uniforms, point);
    if (!(clip.w > 0 && clip.z >= 0 && clip.z <= clip.w && std::abs(clip.x) < 0.94f * clip.w &&
          std::abs(clip.y) < 0.94f * clip.w)) {
        return false;
    }
    if (hiddenByPlanet(camera, point)) {
        return false;
    }
    if (asset.zone != "space" && kit::dot(kit::normalize(point), kit::normalize(camera - point)) < 0.1f) {
        return false;
    }
    return !hiddenByCoast(camera, point, asset.radius());
}

// A visitor is found by its instance id, which its scene copy carries. A sample that accents
// existing scenery has no copy of its own, so it is matched by asset number, passing over any
// asset that bears the sample's id. The first match in scene order wins, and the pointer lasts
// only as long as the scene list is unchanged.
const CatalogAsset* assetOfSample(std::span<const CatalogAsset> scene,
                                  const tessavin::WorldInstanceSample& sample)
{
    for (const CatalogAsset& asset : scene) {
        const bool matches = sample.accentsExistingScenery
                                 ? asset.number == sample.assetNumber && asset.id != sample.instanceID
                                 : asset.id == sample.instanceID;
        if (matches) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace

const std::shared_ptr<kit::RenderPipelineState>& DazirCatalogGPU::pipeline(Pass pass) const
{
    switch (pass) {
    case Pass::transparent:
        return transparentPipeline;
    case Pass::underwater:
        return underwaterPipeline;
    case Pass::underwaterGlass:
        return underwaterGlassPipeline;
    case Pass::shadow:
        return shadowPipeline;
    default:
        return surfacePipeline;
    }
}

// Fills scratch.posed with pointers into scratch.assets, so the asset list must not be touched
// until the caller has finished with the posed entries. Squared distance is enough here, since it
// is used only for ordering.
void DazirCatalogGPU::collectPosed(Pass pass, const DazirUniforms& uniforms,
                                   const WorldCatalogSettings& settings, float time, Float3 camera,
                                   Scratch& scratch) const
{
    sceneAssets(manifest, driftingAssets, settings, scratch.assets);
    scratch.posed.clear();
    const bool isolated = settings.inspect && settings.isolate;
    for (const CatalogAsset& asset : scratch.assets) {
        if ((isolated && asset.number != settings.selected) || !passesZoneFilter(asset, settings) ||
            !passDraws(pass, asset.zone)) {
            continue;
        }
        const auto model = DazirCatalogGPU::pose(asset, settings, time, uniforms.life.w, uniforms.frame.z);
        const Float3 offset = translation(model) - camera;
        scratch.posed.push_back({&asset, model, kit::dot(offset, offset), scratch.posed.size()});
    }
    if (isBlended(pass)) {
        // Far to near, equal distances in scene order. A plain sort with the order as tie-break needs no
        // temporary buffer, unlike a stable sort, so a frame allocates nothing here.
        std::sort(scratch.posed.begin(), scratch.posed.end(), [](const auto& a, const auto& b) {
            return a.distanceSquared != b.distanceSquared ? a.distanceSquared > b.distanceSquared
                                                          : a.order < b.order;
        });
    }
}

void DazirCatalogGPU::draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirUniforms& uniforms,
                           const WorldCatalogSettings& settings, float time, Scratch& scratch) const
{
    // With both switches off the pass leaves the encoder's state untouched; settled assets and
    // drifting copies are not drawn either.
    if (!settings.enabled && !settings.ecosystemEnabled) {
        return;
    }
    encoder.setRenderPipelineState(pipeline(pass));
    encoder.setVertexBuffer(vertexBuffer, 0, 0);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
    encoder.setCullMode(kit::RenderCommandEncoder::CullMode::none);

    const Float3 camera = planetCamera(uniforms);
    collectPosed(pass, uniforms, settings, time, camera, scratch);
    for (const auto& posed : scratch.posed) {
        const CatalogAsset& asset = *posed.asset;
        const Float3 point = DazirMatrix::transformPoint(posed.model, asset.center());
        const float distance = kit::length(point - camera);
        const float radius = asset.radius();
        // The shadow pass skips both culling tests, since an asset outside the view or past the
        // horizon can still cast a shadow into it.
        if (pass != Pass::shadow) {
            if (offScreen(clipOf(uniforms, point), radius)) {
                continue;
            }
            if (!settings.isolate && distance > 0.45f && behindHorizon(point, camera, asset.zone)) {
                continue;
            }
        }
        const auto& lod =
            asset.lods[static_cast<std::size_t>(levelOfDetail(asset, settings, radius, distance))];
        const Float3 motion = DazirEcosystemMotion::dynamics(asset, settings, time, uniforms.weather.w,
                                                             uniforms.weatherMotion.x);
        // The second motion component is shared: the glider replaces whatever dynamics returned
        // there with gliderFlag, while the other assets keep their lamp or wind code.
        const Instance instance{posed.model,
                                {motion.x, asset.id == "gliding_seabird" ? gliderFlag : motion.y, motion.z,
                                 isBlended(pass) ? blendedMode : 0}};
        // Set anew before each draw, since the model and motion differ per asset. The index offset
        // counts elements, hence the factor of 4 to reach bytes.
        encoder.setVertexBytes(&instance, sizeof instance, 2);
        encoder.drawIndexedPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle,
                                      static_cast<std::uint32_t>(lod.indexCount),
                                      kit::RenderCommandEncoder::IndexType::uint32, indexBuffer,
                                      4 * static_cast<std::size_t>(lod.indexOffset));
    }
}

// Each source adds a descriptor and eight trail points, and the header's x counts sources, not
// records: two sources give x = 2 and a list of 1 + 2 * 9 = 19 entries. The trail is found by
// posing the asset again at earlier clocks, from 0 back to 7 * 0.55 = 3.85, so no history is
// stored between frames. An isolated view yields the header alone.
void DazirCatalogGPU::wakeSamples(const WorldCatalogSettings& settings, float time, float waterTime,
                                  float zoom, std::vector<Float4>& into) const
{
    into.assign(1, Float4{0, 0, 0, 0});
    if (settings.inspect && settings.isolate) {
        return;
    }
    for (const CatalogAsset& asset : manifest.assets) {
        const bool source = asset.number == 10 || asset.number == 11 || asset.number == 14;
        const bool inScene = settings.enabled || settings.settled.contains(asset.number);
        if (!source || !inScene || !passesZoneFilter(asset, settings)) {
            continue;
        }
        into[0].x += 1;
        into.push_back({static_cast<float>(asset.number), asset.number == 11 ? 1.0f : 0.65f, 0, 0});
        for (int k = 0; k < 8; ++k) {
            const float back = 0.55f * static_cast<float>(k);
            const Float3 at =
                translation(CatalogMotion::pose(asset, time - back, waterTime - back, zoom).model);
            float contact = 1;
            // Asset 14 loses contact as it rises: at distance 1.008 or less from the centre it is
            // 1, at 1.023 it is 0.5, and from 1.038 on it is 0.
            if (asset.number == 14) {
                const float e = (kit::length(at) - 1.008f) / 0.03f;
                contact = e <= 0 ? 1 : (e <= 1 ? 1 - e : 0);
            }
            into.push_back(Float4(kit::normalize(at), contact));
        }
    }
}

std::vector<Float4> DazirCatalogGPU::wakeSamples(const WorldCatalogSettings& settings, float time,
                                                 float waterTime, float zoom) const
{
    std::vector<Float4> records;
    wakeSamples(settings, time, waterTime, zoom, records);
    return records;
}

std::vector<std::string> DazirCatalogGPU::presentedEcosystemIDs(const WorldCatalogSettings& settings,
                                                                float time, float waterTime, float zoom,
                                                                const DazirUniforms& uniforms,
                                                                Scratch& scratch) const
{
    // Rebuilds scratch.assets, so posed entries left by an earlier draw must not be used after
    // this call.
    std::vector<std::string> presented;
    if (!settings.ecosystemEnabled || settings.inspect) {
        return presented;
    }
    sceneAssets(manifest, driftingAssets, settings, scratch.assets);
    const Float3 camera = planetCamera(uniforms);
    for (const auto& sample : settings.ecosystemSamples) {
        // Written as a negated comparison so that an intensity that is not a number is skipped as
        // well.
        if (sample.phase == tessavin::WorldInstancePhase::finished || !(sample.intensity > 0.05)) {
            continue;
        }
        const CatalogAsset* asset = assetOfSample(scratch.assets, sample);
        if (asset == nullptr || !passesZoneFilter(*asset, settings)) {
            continue;
        }
        const auto model = DazirCatalogGPU::pose(*asset, settings, time, waterTime, zoom);
        const Float3 point = DazirMatrix::transformPoint(model, asset->center());
        if (seenWhole(uniforms, camera, point, *asset)) {
            presented.push_back(sample.instanceID);
        }
    }
    return presented;
}

} // namespace velmora
