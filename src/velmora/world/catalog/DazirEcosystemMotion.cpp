/*
 * Turns ecosystem samples into visiting assets, with their paths over the water or around the
 * planet and the motion values handed to the shaders. The world mesh is reduced once to coastal
 * boxes, and candidate water lanes are probed against them; both results are cached for the
 * process. Each frame, visitors copies the accepted assets under their sample's instance id, and
 * pose, lampGain and dynamics find the sample again through that id. Nearly everything is computed
 * from the sample and the clocks passed in, so no state is carried between frames.
 */
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"

#include "velmora/world/core/DazirCellBoxes.hpp"

#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/core/DazirTangentFrame.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

namespace velmora::DazirEcosystemMotion {

namespace {

using kit::Float3;
using tessavin::WorldEncounterKind;
using tessavin::WorldInstancePhase;
using tessavin::WorldInstanceSample;

constexpr float pi = std::numbers::pi_v<float>;

// Brings an angle into -pi to pi by way of its sine and cosine; 3 pi / 2 becomes -pi / 2. This
// keeps distances along the closed path short across its seam.
float wrap(float angle)
{
    return std::atan2(std::sin(angle), std::cos(angle));
}

bool inside(const Bounds& box, Float3 q)
{
    return q.x >= box.lower.x && q.y >= box.lower.y && q.z >= box.lower.z && q.x <= box.upper.x &&
           q.y <= box.upper.y && q.z <= box.upper.z;
}

// A probe is clear only over terrain lower than -0.01 and outside every box. The negated
// comparison also rejects a height that is not a number.
bool probeClear(Float3 q, std::span<const Bounds> bounds)
{
    if (!(DazirGeometry::terrainHeight(q) < -0.01f)) {
        return false;
    }
    for (const Bounds& box : bounds) {
        if (inside(box, q)) {
            return false;
        }
    }
    return true;
}

bool isVisitorNumber(std::int64_t n)
{
    return n == 2 || n == 4 || n == 45 || n == 46 || n == 48;
}

bool finiteSample(const WorldInstanceSample& s)
{
    return std::isfinite(s.travelProgress) && std::isfinite(s.localTime) && std::isfinite(s.intensity) &&
           std::isfinite(s.scale);
}

bool ecosystemShown(const WorldCatalogSettings& settings)
{
    return settings.ecosystemEnabled && !settings.inspect;
}

// Builds the model's columns from forward, side and up, turned by yaw about up and scaled by s. Up
// and forward must be unit length and at right angles, or the model would be sheared. The position
// is d times the radius from the planet's centre.
CatalogPose poseFrom(Float3 d, Float3 up, Float3 forward, float radius, float yaw, float s)
{
    const Float3 x = kit::cross(up, forward);
    const Float3 c0 = (forward * std::cos(yaw) - x * std::sin(yaw)) * s;
    const Float3 c1 = (forward * std::sin(yaw) + x * std::cos(yaw)) * s;
    const Float3 c2 = up * s;
    const Float3 p = d * radius;
    CatalogPose pose;
    pose.model.columns = {
        {{c0.x, c0.y, c0.z, 0}, {c1.x, c1.y, c1.z, 0}, {c2.x, c2.y, c2.z, 0}, {p.x, p.y, p.z, 1}}};
    return pose;
}

} // namespace

std::vector<Bounds> makeCoastalBounds(std::span<const DazirVertex> vertices,
                                      std::span<const std::uint32_t> indices)
{
    // Land, rock and structures (materials 1 to 8) that do not float, with 0.045 of room.
    DazirCellBoxes cells(0.08f);
    cells.addMesh(vertices, indices, [](const DazirVertex& first) -> std::optional<float> {
        const bool solid = first.properties.x >= 1 && first.properties.x <= 8 && !(first.properties.z > 0);
        return solid ? std::optional<float>(0.045f) : std::nullopt;
    });
    return cells.boxes<Bounds>();
}

// A closed loop around the planet: progress 0 and 1 meet at the same point, and a progress that is
// not finite counts as 0. The height along the axis is 0.32 plus the lane, less two bell-shaped
// dips centred at a = -0.45 and a = -1.08. At progress 0.5 and lane 0, a is 0 and y comes to about
// 0.15. Scaling x and z by rho keeps the result on the unit sphere.
Float3 waterNormal(float progress, float lane)
{
    const float p = std::isfinite(progress) ? kit::clampf(progress, 0, 1) : 0;
    const float a = p * 2 * pi - pi;
    const float w1 = wrap(a + 0.45f);
    const float w2 = wrap(a + 1.08f);
    const float y = lane + 0.32f - 0.38f * std::exp(-4 * w1 * w1) - 0.38f * std::exp(w2 * w2 / -0.18f);
    const float rho = std::sqrt(std::max(1 - y * y, 0.0f));
    return {std::sin(a) * rho, y, std::cos(a) * rho};
}

// Keeps those of three candidate lanes whose whole loop is open water. Without any boxes nothing
// is known about the coasts, so no lane is offered rather than all of them.
std::vector<float> makeSafeLanes(std::span<const Bounds> bounds)
{
    std::vector<float> lanes;
    if (bounds.empty()) {
        return lanes;
    }
    for (const float lane : {-0.012f, 0.0f, 0.012f}) {
        bool clear = true;
        // Half-degree steps around the loop, each tested at the centre and 0.025 to the east,
        // west, north and south, so a lane has some width to spare. One blocked probe rules out
        // the lane.
        for (int i = 0; i <= 720 && clear; ++i) {
            const Float3 n = waterNormal(static_cast<float>(i) / 720, lane);
            const DazirTangentFrame f = DazirTangentFrame::at(n);
            for (const Float3 q :
                 {n, kit::normalize(n + f.east * 0.025f), kit::normalize(n - f.east * 0.025f),
                  kit::normalize(n + f.north * 0.025f), kit::normalize(n - f.north * 0.025f)}) {
                if (!probeClear(q, bounds)) {
                    clear = false;
                    break;
                }
            }
        }
        if (clear) {
            lanes.push_back(lane);
        }
    }
    return lanes;
}

// The mesh is parsed on the first call only. Since the failure is caught inside the initialiser,
// an empty result is cached too and loading is not tried again in this process.
const std::vector<Bounds>& coastalBounds()
{
    static const std::vector<Bounds> bounds = [] {
        try {
            DazirAssetLoader loader(DazirAssetSearch::process(false));
            const DazirMesh world = loader.parseWorld();
            return makeCoastalBounds(world.vertices, world.indices);
        } catch (const std::exception&) {
            return std::vector<Bounds>{}; // no world mesh: no coasts known, so no lanes
        }
    }();
    return bounds;
}

const std::vector<float>& safeLanes()
{
    static const std::vector<float> lanes = makeSafeLanes(coastalBounds());
    return lanes;
}

// Considers at most the first 36 samples and yields scene copies in sample order. Accents,
// finished samples, unsupported numbers and values that are not finite are passed over; the last
// check matters because the values later feed the pose.
std::vector<CatalogAsset> visitors(std::span<const CatalogAsset> assets, const WorldCatalogSettings& settings,
                                   std::span<const float> lanes)
{
    std::vector<CatalogAsset> result;
    if (!ecosystemShown(settings)) {
        return result;
    }
    std::set<std::string> seen;
    bool orbitalTaken = false;
    const std::size_t count = std::min<std::size_t>(settings.ecosystemSamples.size(), 36);
    for (std::size_t i = 0; i < count; ++i) {
        const WorldInstanceSample& s = settings.ecosystemSamples[i];
        if (s.accentsExistingScenery || s.phase == WorldInstancePhase::finished ||
            !isVisitorNumber(s.assetNumber) || !finiteSample(s)) {
            continue;
        }
        // The id is claimed before the checks below, so a later sample with the same id is dropped
        // even if the first one is then refused. Ids stay unique in the result, which the lookup
        // in sample depends on.
        if (!seen.insert(s.instanceID).second) {
            continue;
        }
        const CatalogAsset* source = nullptr;
        for (const CatalogAsset& asset : assets) {
            if (asset.number == s.assetNumber) {
                source = &asset;
                break;
            }
        }
        if (source == nullptr) {
            continue;
        }
        const bool orbitalNumber = s.assetNumber == 45 || s.assetNumber == 46 || s.assetNumber == 48;
        bool accepted = false;
        // At most one orbital visitor is accepted per call, the first that qualifies. A refused
        // one does not use up the place, and lantern tide visitors need at least one clear lane.
        if (s.scenario == WorldEncounterKind::orbitalVisitor) {
            accepted = !orbitalTaken && orbitalNumber;
            orbitalTaken = orbitalTaken || accepted;
        } else if (s.scenario == WorldEncounterKind::lanternTide) {
            accepted = !lanes.empty() && (s.assetNumber == 2 || s.assetNumber == 4);
        }
        if (!accepted) {
            continue;
        }
        // The copy takes the sample's id, which is the link that pose and dynamics follow back to
        // it. The sample's scale is held to 0.75 to 1.25, so a request of 2 enlarges the source by
        // only a quarter.
        CatalogAsset copy = *source;
        copy.id = s.instanceID;
        copy.scale = source->scale * static_cast<float>(std::clamp(s.scale, 0.75, 1.25));
        copy.groundNormal.reset();
        result.push_back(std::move(copy));
    }
    return result;
}

// Manifest assets normally find nothing here, because their ids are not instance ids; that empty
// result sends them to the catalog's own motion.
std::optional<WorldInstanceSample> sample(const CatalogAsset& asset, const WorldCatalogSettings& settings)
{
    if (!ecosystemShown(settings)) {
        return std::nullopt;
    }
    for (const WorldInstanceSample& s : settings.ecosystemSamples) {
        if (s.instanceID == asset.id && !s.accentsExistingScenery) {
            return s;
        }
    }
    return std::nullopt;
}

// Gives a pose only to assets with a sample of their own; an empty result makes the caller fall
// back to the catalog pose. Lantern tide visitors float along a water lane, and the other
// scenarios circle the planet above the surface.
std::optional<CatalogPose> pose(const CatalogAsset& asset, const WorldCatalogSettings& settings,
                                float waterTime, float zoom, std::span<const float> lanes)
{
    const auto s = sample(asset, settings);
    if (!s) {
        return std::nullopt;
    }
    const float travel = static_cast<float>(std::clamp(s->travelProgress, 0.0, 1.0));
    const float t = static_cast<float>(s->localTime + s->animationOffset);
    const float scale = asset.scale;
    if (s->scenario == WorldEncounterKind::lanternTide) {
        if (lanes.empty()) {
            return std::nullopt;
        }
        // The seed picks the lane, so a visitor keeps it for its whole journey; seed 7 with three
        // lanes gives index 1.
        const float lane = lanes[static_cast<std::size_t>(s->routeSeed % lanes.size())];
        const Float3 d = waterNormal(travel, lane);
        const DazirTangentFrame f = DazirTangentFrame::at(d);
        // The water is read at four points around the visitor, at a distance that grows with its
        // scale, and averaged, so that it rides the swell under its whole footprint and not the
        // ripple at its centre.
        const float r = 0.2f * scale;
        float height = 0;
        Float3 gradient{0, 0, 0};
        for (const Float3 probe : {kit::normalize(d + f.east * r), kit::normalize(d - f.east * r),
                                   kit::normalize(d + f.north * r), kit::normalize(d - f.north * r)}) {
            const auto water = CatalogMotion::water(probe, waterTime);
            height += water.height;
            gradient += water.gradient;
        }
        // Eases wave motion in with zoom: k is 0.08 up to zoom 0.18, 0.54 at 0.38 and 1 from 0.58
        // on. The same k scales both tilt and height, so the two stay in step.
        const float z = kit::clampf((zoom - 0.18f) / 0.4f, 0, 1);
        const float k = 0.08f + 0.92f * z * z * (3 - 2 * z);
        const Float3 up = kit::normalize(d - gradient / 4 * (0.48f * k));
        // Removes the part of east that lies along the tilted up, which gives poseFrom the right
        // angle it needs.
        const Float3 forward = kit::normalize(f.east - up * kit::dot(f.east, up));
        const float base = asset.number == 2 ? 1.0004f : 1.0002f;
        return poseFrom(d, up, forward, base + k * height / 4, asset.heading + 0.16f * std::sin(0.075f * t),
                        scale);
    }
    // One full turn per journey on a slightly waving circle, tilted by the seed's low byte: 0
    // gives 0.18 radians and 255 gives 0.33.
    const float a = travel * 2 * pi - pi;
    const float tilt = 0.18f + 0.15f * static_cast<float>(s->routeSeed & 0xFF) / 255;
    const Float3 v{std::sin(a), 0.16f * std::sin(2 * a), std::cos(a)};
    const Float3 d = kit::normalize(
        {v.x * std::cos(tilt) - v.y * std::sin(tilt), v.x * std::sin(tilt) + v.y * std::cos(tilt), v.z});
    const Float3 e1 = DazirTangentFrame::at(d).east;
    // Asset 46 rolls steadily, while the others rock within 0.12 radians. Up and forward turn
    // together in the plane of d and east, so they stay perpendicular.
    const float phi = asset.number == 46 ? 0.042f * t : 0.12f * std::sin(0.045f * t);
    const Float3 up = kit::normalize(d * std::cos(phi) + e1 * std::sin(phi));
    const Float3 forward = kit::normalize(e1 * std::cos(phi) - d * std::sin(phi));
    const float radius = asset.number == 48 ? 2.12f : 1.82f;
    return poseFrom(d, up, forward, radius, asset.heading + 0.2f * std::sin(0.027f * t), scale);
}

// Starts at 1, or at 0.85 to 1 by intensity for a sampled visitor. Numbers 2, 4 and 17 are also
// scaled by the local glow, held to 0.88 to 1.12, and by a pulse between 0.96 and 1 whose phase is
// shifted by asset number, so they do not beat together. Local values that are not finite fall
// back to neutral ones.
float lampGain(const CatalogAsset& asset, const WorldCatalogSettings& settings)
{
    const auto s = sample(asset, settings);
    float g = s ? 0.85f + 0.15f * static_cast<float>(std::clamp(s->intensity, 0.0, 1.0)) : 1.0f;
    if (asset.number == 2 || asset.number == 4 || asset.number == 17) {
        const float G =
            std::isfinite(settings.localGlowGain) ? kit::clampf(settings.localGlowGain, 0.88f, 1.12f) : 1;
        const float P = std::isfinite(settings.localPulsePhase) ? settings.localPulsePhase : 0;
        g *= G * (0.98f + 0.02f * std::cos(0.37f * static_cast<float>(asset.number) + P));
    }
    return g;
}

// Returns the clock, a code and an amplitude. The code packs several meanings into one float by
// range: 0 for plain motion, below -2 for a lamp, where the gain is -2 minus the value, and 1000
// or more for a wind direction. New codes must stay clear of these ranges and of gliderFlag, which
// draw puts in the same slot.
Float3 dynamics(const CatalogAsset& asset, const WorldCatalogSettings& settings, float time, float wind,
                float windAngle)
{
    if (const auto s = sample(asset, settings)) {
        return {static_cast<float>(s->localTime + s->animationOffset), -2 - lampGain(asset, settings), 1};
    }
    const auto n = asset.number;
    if (n > 36) {
        return {time, 0, 1};
    }
    if (n == 32 || n == 33 || n == 36) {
        if (settings.inspect) {
            return {time, 0, 1};
        }
        // Only the first accent sample for this number counts, and it strengthens the sway by up
        // to a quarter. With wind 0.5 and intensity 1 the amplitude is (0.475 + 0.2) * 1.25, about
        // 0.84.
        double g = 0;
        if (settings.ecosystemEnabled) {
            for (const WorldInstanceSample& s : settings.ecosystemSamples) {
                if (s.accentsExistingScenery && s.assetNumber == n) {
                    g = s.intensity;
                    break;
                }
            }
        }
        const float w = (std::isfinite(wind) && wind > 0) ? std::min(wind, 1.0f) : 0;
        const float amplitude =
            std::min((0.95f * w + 0.2f) * (1 + 0.25f * static_cast<float>(std::clamp(g, 0.0, 1.0))), 1.6f);
        const float alpha = std::isfinite(windAngle) ? windAngle : 0;
        const Float3 W{std::cos(alpha), 0.12f, -std::sin(alpha)};
        // Uses the pose at clock zero, so the asset's own movement does not feed back into the
        // wind direction measured along its local axes.
        const CatalogPose rest = CatalogMotion::pose(asset, 0, 0, 0);
        const auto& c = rest.model.columns;
        const float theta =
            std::atan2(kit::dot(W, {c[0][0], c[0][1], c[0][2]}), kit::dot(W, {c[1][0], c[1][1], c[1][2]}));
        // Adding pi moves the angle from -pi to pi into 0 to 2 pi, so the offset of 1000 always
        // leaves a value of about 1000 or more.
        return {time, theta + pi + 1000, amplitude};
    }
    if (n == 2 || n == 4) {
        return {time, -2 - lampGain(asset, settings), 1};
    }
    if (n == 17) {
        const float motion =
            std::isfinite(settings.localMotionGain) ? kit::clampf(settings.localMotionGain, 0.9f, 1.1f) : 1;
        return {time, -2 - lampGain(asset, settings), motion};
    }
    return {time, 0, 1};
}

} // namespace velmora::DazirEcosystemMotion
