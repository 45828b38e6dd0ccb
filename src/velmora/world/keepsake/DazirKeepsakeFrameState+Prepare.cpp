/*
 * Turns the keepsake state into one frame of bottle pose, lights and draw instances. prepare
 * drives it: it clears last frame's results, poses the bottle, tests whether the arrival is in
 * view, lights the arrival, then places, culls and records each entry. Everything is worked out in
 * the space of a sphere of radius about 1, with heights as small offsets from it. The stages of
 * arrival_ hand over to one another, so the end values of one stage are chosen to meet the start
 * values of the next.
 */
#include "kit/foundation/Numeric.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState+Shared.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using kit::Float3;
using kit::Float4;
using Stage = KeepsakeArrival::Stage;
using Kind = tessavin::KeepsakeSceneItem::Phase::Kind;

constexpr float pi = std::numbers::pi_v<float>;

float clamp01(float x)
{
    return kit::clamp01(x);
}

float ease(float x)
{
    return kit::smoothstep(x);
}

// Only the first argument is normalised, so the second must already have unit length. The clamp
// keeps a rounded dot product such as 1.0000001 from turning acos into NaN.
float angleBetween(Float3 unit, Float3 other)
{
    return std::acos(std::clamp(kit::dot(kit::normalize(unit), other), -1.0f, 1.0f));
}

// A negative margin accepts points slightly outside the planes, which leaves room for the size of
// what stands at the point.
bool insidePlanes(const DazirKeepsakeFrameState::Planes& planes, Float3 p, float margin)
{
    return std::all_of(planes.begin(), planes.end(),
                       [&](const Float4& plane) { return kit::dot(plane.xyz(), p) + plane.w >= margin; });
}

Float4 withW(Float3 v, float w)
{
    return {v, w};
}

} // namespace

// Where one keepsake is drawn this frame, before culling.
struct DazirKeepsakeFrameState::Placement {
    // The scale is the keepsake's full size even while an arriving one is drawn smaller, so
    // culling and the pixel estimate use the larger value. The centre is the middle of a resting
    // keepsake but the base of one that is opening or flying.
    kit::Float4x4 model;
    Float3 centre;
    float glow = 0;
    float scale = 0;
};

bool DazirKeepsakeFrameState::addLight(Float4 center, Float4 axis, Float4 color)
{
    // The negated comparison also refuses a NaN size. Callers ignore the result, so once the array
    // is full later lights are dropped; arrival lights go in first and therefore win over those of
    // the entries.
    if (lightCount_ >= lightCapacity || !(center.w > 0) ||
        !(std::max({color.x, color.y, color.z}) > 0.001f)) {
        return false;
    }
    lights_[lightCount_++] = DazirKeepsakeLight{center, axis, color};
    return true;
}

void DazirKeepsakeFrameState::poseBottle(const DazirUniforms& uniforms, const DazirKeepsakeGPU& gpu,
                                         Float3& position)
{
    const DazirKeepsakeLayout& layout = gpu.layout();
    const Float3 landing = layout.landing();
    const float waterTime = uniforms.life.w;
    Float3 p;
    Float3 tangent;
    float sink = 0;
    switch (arrival_.stage.kind) {
    case Stage::Kind::drifting: {
        const float progress = arrival_.stage.progress;
        // The linear share keeps the bottle moving at both ends, where the eased part is flat.
        // Progress 0.25 gives 0.82 * 0.156 + 0.18 * 0.25, about 0.17, and progress 1 gives exactly
        // the end of the path.
        const float u = 0.82f * ease(clamp01(progress)) + 0.18f * progress;
        p = layout.path(u);
        // The direction is taken from two nearby path points, clamped to the path, so at either
        // end it becomes a one-sided difference instead of reading beyond it.
        tangent = layout.path(std::min(u + 0.02f, 1.0f)) - layout.path(std::max(u - 0.02f, 0.0f));
        break;
    }
    case Stage::Kind::opening:
    case Stage::Kind::flying:
        p = landing;
        tangent = layout.path(1) - layout.path(0.95f);
        if (arrival_.stage.kind == Stage::Kind::flying) {
            // The sinking is complete at progress 0.625, where 1.6 * progress reaches 1; the
            // bottle is then 0.02 lower.
            sink = 0.02f * ease(clamp01(1.6f * arrival_.stage.progress));
        }
        break;
    case Stage::Kind::waiting: {
        const Float3 o = layout.offshore();
        // The helper axis must not be nearly parallel to the offshore direction, or the cross
        // product below would vanish and could not be normalised.
        const Float3 r = std::abs(o.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
        const Float3 e = kit::normalize(kit::cross(r, o));
        const Float3 f = kit::cross(o, e);
        p = kit::normalize(o +
                           0.0025f * (std::sin(0.21f * waterTime) * e + std::cos(0.168f * waterTime) * f));
        tangent = std::cos(0.105f * waterTime) * e + std::sin(0.105f * waterTime) * f;
        break;
    }
    case Stage::Kind::idle:
        // Leaves bottlePose_ and position untouched. prepare has already reset the pose, so an
        // empty pose means there is no bottle and position must not be read.
        return;
    }
    const float k = gpu.bottle().scale * 1.7f;
    const CatalogMotion::Water water = CatalogMotion::water(p, waterTime);
    // Waves count for 8 percent while frame.z is at most 0.18 and in full from 0.58 on. The same
    // factor scales tilt and height, so the two stay in step.
    const float waveScale = 0.08f + 0.92f * ease(clamp01((uniforms.frame.z - 0.18f) / 0.4f));
    const Float3 up = kit::normalize(p - 0.48f * waveScale * water.gradient);
    // Removes the part of the travel direction that points along up, so the bottle's axes stay at
    // right angles. If almost nothing is left, the branch below picks some direction perpendicular
    // to up instead of normalising a zero vector.
    Float3 forward = tangent - up * kit::dot(tangent, up);
    if (kit::length(forward) <= 1e-6f) {
        const Float3 a = std::abs(up.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
        forward = kit::cross(up, kit::normalize(kit::cross(a, up)));
    } else {
        forward = kit::normalize(forward);
    }
    const float radius = 1.0004f + waveScale * water.height - sink;
    const Float3 side = kit::cross(forward, up) * k;
    const Float3 along = forward * k;
    const Float3 lift = up * k;
    const Float3 at = p * radius;
    kit::Float4x4 pose;
    pose.columns = {{{side.x, side.y, side.z, 0},
                     {along.x, along.y, along.z, 0},
                     {lift.x, lift.y, lift.z, 0},
                     {at.x, at.y, at.z, 1}}};
    bottlePose_ = pose;
    // Hands back the point without wave height or sinking; prepare uses it only for the view test.
    position = p;
}

void DazirKeepsakeFrameState::addArrivalLights(const DazirKeepsakeLayout& layout, float waterTime)
{
    const Float3 landing = layout.landing();
    const Float3 up = kit::normalize(landing);
    const float progress = arrival_.stage.progress;
    const auto glowAt = [&](Float3 centre, float size, Float3 colour) {
        addLight(withW(centre, size), withW(kit::normalize(centre), 0), withW(colour, 0));
    };
    // Reads the pose's translation column, so poseBottle must have run this frame and left a pose;
    // both callers check that first.
    const auto bottleAt = [&] {
        const kit::Float4x4& m = *bottlePose_;
        const Float3 p{m.columns[3][0], m.columns[3][1], m.columns[3][2]};
        return p + 0.003f * kit::normalize(p);
    };
    switch (arrival_.stage.kind) {
    case Stage::Kind::drifting: {
        if (bottlePose_) {
            glowAt(bottleAt(), 0.017f, warm * 0.55f);
        }
        // Must stay the same curve as in poseBottle, or the trail would come loose from the
        // bottle.
        const float u = 0.82f * ease(clamp01(progress)) + 0.18f * progress;
        for (int k = 1; k <= 9; ++k) {
            // Each light sits 0.011 of the path further back. With u at 0.05 the fourth is at
            // 0.006 and the fifth would be at -0.005, so the trail stops at four; the later ones
            // would lie before the start too.
            const float t = u - 0.011f * static_cast<float>(k);
            if (t <= 0) {
                break;
            }
            const float fk = static_cast<float>(k);
            glowAt(1.0015f * layout.path(t), 0.014f * (1 - 0.08f * fk),
                   pale * (0.42f * std::pow(1 - fk / 10, 1.3f)));
        }
        break;
    }
    case Stage::Kind::opening: {
        const float e = ease(clamp01(progress));
        const float a = ease(clamp01(4 * progress));
        // Column height, width and colour end at 0.095, 0.0085 and 1.6, which are the values the
        // flying stage starts from, so the column does not jump when the stage changes.
        const Float3 column = up * (0.02f + 0.075f * ease(clamp01(1.4f * progress)));
        addLight(withW(1.0005f * landing, 0.0045f + 0.004f * e), withW(column, DazirKeepsakeLight::column),
                 withW(warm * (1.6f * a), 0));
        glowAt(1.006f * landing, 0.022f + 0.022f * e, warm * (1.3f * a * (1 - 0.4f * progress)));
        // The ring fades out as its fourth colour value runs from 0.2 to 0.95. At the end its
        // colour is zero and addLight skips it.
        addLight(withW(1.0008f * landing, 0.045f), withW(up, DazirKeepsakeLight::ring),
                 withW(pale * (0.9f * (1 - e)), 0.2f + 0.75f * e));
        break;
    }
    case Stage::Kind::flying: {
        // Falls from 1 to 0 by progress 0.45. After that both lights are black and addLight takes
        // neither, so they use no room.
        const float f = 1 - ease(clamp01(progress / 0.45f));
        addLight(withW(1.0005f * landing, 0.0085f), withW(up * 0.095f, DazirKeepsakeLight::column),
                 withW(warm * (1.6f * f), 0));
        glowAt(1.006f * landing, 0.044f, warm * (0.8f * f * f));
        break;
    }
    case Stage::Kind::waiting:
        if (bottlePose_) {
            glowAt(bottleAt(), 0.016f, warm * (0.36f + 0.12f * std::sin(1.4f * waterTime)));
        }
        break;
    case Stage::Kind::idle:
        break;
    }
}

float DazirKeepsakeFrameState::flightLift(const kit::UUID& id, const DazirKeepsakeLayout::Slot& slot,
                                          const DazirKeepsakeLayout& layout)
{
    // Remembers the lift of the last keepsake asked for, so the terrain is sampled once for a
    // flight and not on every frame, and the arc keeps its shape while it is flown.
    if (liftCache_ && liftCache_->first == id) {
        return liftCache_->second;
    }
    const Float3 landing = layout.landing();
    float lift = 0.035f;
    // Samples the arc from 2/16 to 14/16. The ends are left out because the sine nears zero there
    // and the division would ask for an enormous lift.
    for (int i = 2; i <= 14; ++i) {
        const float t = static_cast<float>(i) / 16;
        const Float3 d = kit::normalize((1 - t) * landing + t * slot.normal);
        // What is missing to pass 0.04 above the terrain, or above radius 1 where the terrain is
        // lower. Dividing by the sine turns it into a peak height: 0.03 missing at t = 0.125 needs
        // 0.03 / 0.383, about 0.078, at the top.
        const float need =
            std::max(DazirGeometry::terrainHeight(d), 0.0f) + 1.04f - (slot.base * t + 1.012f * (1 - t));
        lift = std::max(lift, need / std::sin(pi * t));
    }
    // The cap has the last word over the clearance asked for above.
    lift = std::min(lift, 0.25f);
    liftCache_ = std::pair{id, lift};
    return lift;
}

// Chooses where the keepsake is this frame and appends its landing or flight lights; false when it is not
// drawn at all.
bool DazirKeepsakeFrameState::place(const Entry& entry, const DazirKeepsakeLayout& layout, Placement& placed)
{
    // The caller must have checked that the entry has both a slot and a model.
    const DazirKeepsakeLayout::Slot& slot = *entry.slot;
    const Float3 landing = layout.landing();
    // With a reach of 0.03 and a footprint of 1.5 the scale is 0.02; a reach of 0.08 would give
    // 0.053 and is held at 0.032.
    const float s = std::min(slot.reach / entry.model->footprint(), tallest);
    const kit::UUID& id = entry.item.id;
    placed.scale = s;
    if (arrival_.current == id) {
        const float q = arrival_.stage.progress;
        const float e = ease(clamp01(q));
        if (arrival_.stage.kind == Stage::Kind::opening) {
            // Opening ends at radius 1.012, 0.65 of full size and a yaw 3 beyond the slot's.
            // Flying starts from exactly these and ends at the slot's base, full size and the
            // slot's yaw, which is the resting pose below.
            const float rho = 1.004f + 0.008f * e;
            placed.model = DazirKeepsakeLayout::model(landing, rho, slot.yaw + 3 + 1.5f * (1 - q),
                                                      s * (0.2f + 0.45f * e));
            placed.centre = rho * landing;
            placed.glow = e;
        } else if (arrival_.stage.kind == Stage::Kind::flying) {
            const float lift = flightLift(id, slot, layout);
            const Float3 d = kit::normalize((1 - e) * landing + e * slot.normal);
            const float rho = 1.012f * (1 - e) + slot.base * e + lift * std::sin(pi * e);
            const float size = s * (0.65f + 0.35f * e);
            placed.model = DazirKeepsakeLayout::model(d, rho, slot.yaw + 3 * (1 - e) * (1 - e), size);
            placed.centre = rho * d;
            placed.glow = 1;
            const float sigma = size;
            const Float3 centre = d * (rho + 0.5f * sigma);
            addLight(withW(centre, 1.3f * sigma + 0.005f), withW(kit::normalize(centre), 0),
                     withW(warm * 0.45f, 0));
            for (int k = 1; k <= 8; ++k) {
                const float fk = static_cast<float>(k);
                // The trail replays the flight at earlier progress with the same lift, so it lies
                // on the path already flown. At q = 0.1 two lights fit, at 0.065 and 0.03, and the
                // third would fall before the start.
                const float t = q - 0.035f * fk;
                if (t <= 0) {
                    break;
                }
                const float ek = ease(clamp01(t));
                const Float3 dk = kit::normalize((1 - ek) * landing + ek * slot.normal);
                const float rk = 1.012f * (1 - ek) + slot.base * ek + lift * std::sin(pi * ek);
                const Float3 ck = dk * (rk + 0.5f * sigma);
                addLight(withW(ck, (0.9f * sigma + 0.004f) * (1 - 0.07f * fk)), withW(kit::normalize(ck), 0),
                         withW(pale * (0.4f * std::pow(1 - fk / 9, 1.4f)), 0));
            }
        } else {
            return false; // still in the bottle
        }
        return true;
    }
    // Once the id is in the presented set, which other renderers may share, the keepsake falls
    // through to its resting place even if its phase still says arriving.
    if (entry.item.phase.kind == Kind::arriving && !presented_->contains(id)) {
        return false; // waits for its turn
    }
    const float glow = arrival_.glow(id);
    placed.model = DazirKeepsakeLayout::model(slot.normal, slot.base, slot.yaw, s);
    placed.centre = slot.normal * (slot.base + 0.5f * s);
    placed.glow = glow;
    if (glow > 0) {
        // As the glow fades the ring dims and its fourth colour value grows: at glow 0.25 the
        // factor is about 0.49 and the value 0.6.
        addLight(withW(slot.normal * slot.base, 3.2f * slot.reach),
                 withW(slot.normal, DazirKeepsakeLight::ring),
                 withW(warm * (1.3f * std::pow(glow, 0.7f)), 0.25f + 0.7f * (1 - std::sqrt(glow))));
        addLight(withW(placed.centre, 1.5f * s + 0.005f), withW(kit::normalize(placed.centre), 0),
                 withW(warm * (0.45f * glow), 0));
    }
    return true;
}

void DazirKeepsakeFrameState::prepare(const DazirUniforms& uniforms, float pixelsPerRadian,
                                      const DazirKeepsakeGPU& gpu)
{
    drawCount_ = 0;
    // Must come before poseBottle, which writes no pose when the arrival is idle; last frame's
    // bottle would otherwise remain.
    bottlePose_.reset();
    lightCount_ = 0;
    const DazirKeepsakeLayout& layout = gpu.layout();
    // Including the model matrix puts the planes in the space the placements use. The camera is
    // brought into that space below with the inverse matrix.
    DazirEchoFrameState::fillFrustumPlanes(DazirMatrix::multiply(uniforms.viewProjection, uniforms.model),
                                           planes_);
    const Float4 c4 = DazirMatrix::transform(DazirMatrix::inverse(uniforms.model), uniforms.camera);
    const Float3 camera = c4.xyz();
    const float d = kit::length(camera);
    const Float3 cameraDirection = d > 0 ? camera / d : Float3{0, 1, 0};
    // The angle from the camera's direction at which the surface of a unit sphere drops out of
    // sight, plus 0.12 for things that rise above it. At distance 2 that is acos(0.5) + 0.12,
    // about 1.17. A camera at or below the surface gets a small fixed angle instead.
    const float horizon = std::acos(d <= 1.0001f ? 0.9999f : std::min(1 / d, 1.0f)) + 0.12f;

    Float3 bottleAt;
    poseBottle(uniforms, gpu, bottleAt);
    const Float3 lv = 1.004f * layout.landing();
    bool visible = angleBetween(lv, cameraDirection) < horizon && insidePlanes(planes_, lv, -0.02f);
    if (!visible && bottlePose_) {
        visible =
            angleBetween(bottleAt, cameraDirection) < horizon && insidePlanes(planes_, bottleAt, -0.02f);
    }
    // The next advance passes this to the arrival, so the arrival works with the view of the frame
    // prepared before it.
    inView_ = visible;
    addArrivalLights(layout, uniforms.life.w);

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (!entry.model || !entry.slot) {
            continue;
        }
        Placement placed;
        // Lights are added during placement, so the glow of a keepsake culled below is still kept.
        if (!place(entry, layout, placed)) {
            continue;
        }
        const float s = placed.scale;
        if (angleBetween(placed.centre, cameraDirection) >= horizon ||
            !insidePlanes(planes_, placed.centre, -(1.5f * s + 0.004f))) {
            continue;
        }
        const float distance = std::max(kit::length(camera - placed.centre), 0.0001f);
        const float pixels = pixelsPerRadian * s / distance;
        // A keepsake 5 pixels high or less is a full glint, one of 16 or more has none, and 10.5
        // pixels gives one half.
        const float glint = 1 - ease(clamp01((pixels - 5) / 11));
        if (glint > 0.02f && pixelsPerRadian > 0) {
            // The size grows with distance so that the glint covers about 6 pixels however far
            // away it is.
            addLight(withW(placed.centre, 6 / pixelsPerRadian * distance),
                     withW(kit::normalize(placed.centre), 0), withW(warm * (0.85f * glint), 0));
        }
        if (drawCount_ >= instances_.size()) {
            break;
        }
        instances_[drawCount_] =
            DazirKeepsakeInstance{placed.model, {placed.glow, entry.today ? 1.0f : 0.0f, glint, 0}};
        drawModels_[drawCount_] = entry.model;
        // Keeps the entry's index, since culling makes draw positions differ from entry positions;
        // pick uses it to get back to the item.
        drawItems_[drawCount_] = i;
        ++drawCount_;
    }
}

} // namespace velmora
