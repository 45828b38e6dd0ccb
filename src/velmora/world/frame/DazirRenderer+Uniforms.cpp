/*
 * Gathers the renderer's state for one frame into a single DazirUniforms value. makeUniforms asks
 * chooseCamera for a view first, because the matrices, the focus light and the frame lane are all
 * built from that one choice. The scenic site comes before the catalogue view, and the world
 * camera stands in when neither applies or the selected asset is not found. Climate, breathing,
 * aurora, lightning and cloud values are then packed into lanes of four floats. The call also
 * stores the chosen field of view in frameFieldOfView, so it is not a pure read.
 */
#include "velmora/world/frame/DazirRenderer.hpp"

#include "tessavin/world/BreathingGuide.hpp"
#include "tessavin/world/FocusLight.hpp"
#include "tessavin/world/WorldLightning.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float fortyEightDegrees = 0.8377580642700195f;
constexpr float fifteenDegrees = 0.2617993877991494f;
constexpr float studioDistanceFloor = 0.055f;
constexpr float catalogEyeFloor = 1.012f;

kit::Float4 lane(kit::Float3 v, float w)
{
    return {v, w};
}

kit::Float3 vector(const tessavin::WorldClimateState::Vector& v)
{
    return {v.x, v.y, v.z};
}

// The shaders take the sun lane as a unit vector: a longer one widens the sun's disc over the sky and raises
// its halo's power term past what a half-float target holds (reflections and bloom then turn white). A
// climate direction of another length is brought to unit length; one with no direction keeps the zenith.
kit::Float3 unitSunDirection(const tessavin::WorldClimateState::Vector& v)
{
    const kit::Float3 d{v.x, v.y, v.z};
    const float length = kit::length(d);
    return std::isfinite(length) && length > 1e-6f ? d / length : kit::Float3{0, 1, 0};
}

kit::Float3 vector(const tessavin::FocusLightBasis::Vector& v)
{
    return {v[0], v[1], v[2]};
}

tessavin::FocusLightBasis::Vector array(kit::Float3 v)
{
    return {v.x, v.y, v.z};
}

kit::Float3 axis(const kit::Float4x4& m, int column)
{
    return {m.columns[column][0], m.columns[column][1], m.columns[column][2]};
}

// The sun's orthographic box: 2.96 wide and high, 0.1 to 8.5 in front of its eye.
kit::Float4x4 sunOrtho()
{
    kit::Float4x4 m;
    m.columns[0] = {1 / 1.48f, 0, 0, 0};
    m.columns[1] = {0, 1 / 1.48f, 0, 0};
    // Maps depth to 0..1: a point 0.1 in front of the eye (z = -0.1) gives 0.1/8.4 - 0.1/8.4 = 0,
    // and one at z = -8.5 gives 8.5/8.4 - 0.1/8.4 = 1.
    m.columns[2] = {0, 0, -1 / 8.4f, 0};
    m.columns[3] = {0, 0, -0.1f / 8.4f, 1};
    return m;
}

// The world camera widens its view from 48° to 63° as it comes down to the sea.
float worldFieldOfView(float zoom)
{
    // The blend starts at zoom 0.5 and is complete at 0.84. Halfway, at 0.67, z is 0.5 and the
    // smooth curve also gives 0.5, so the view is 55.5° wide.
    const float z = kit::clampf((zoom - 0.5f) / 0.34f, 0, 1);
    return fortyEightDegrees + fifteenDegrees * (z * z * (3 - 2 * z));
}

// A cosine wave over shownSeconds: 0 at the start, 0.5 at 2.5 s, 1 at 5 s and back to 0 at 10 s.
// Reduced motion or a time that is not finite holds the middle value.
float tenSecondBreath(const tessavin::FocusLightPresentation& light)
{
    if (light.reducedMotion || !std::isfinite(light.shownSeconds)) {
        return 0.5f;
    }
    const double phase = std::fmod(light.shownSeconds, 10.0) / 10.0;
    return static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * phase));
}

// Rises in a straight line over twenty seconds and then stays at 1, so 5 s gives 0.25. Reduced
// motion goes straight to the end position instead of moving there.
float focusSweep(const tessavin::FocusLightPresentation& light)
{
    if (light.reducedMotion || !std::isfinite(light.shownSeconds)) {
        return 1;
    }
    return static_cast<float>(std::clamp(light.shownSeconds / 20, 0.0, 1.0));
}

} // namespace

// The defaults matter: the scenic and catalogue cameras set only eye, target and up, and so keep
// the identity model, zoom 1 and the 48° view. Only the world camera replaces these.
struct DazirRenderer::CameraChoice {
    kit::Float3 eye, target, up;
    kit::Float4x4 model = kit::Float4x4::identity();
    float zoom = 1;
    float focusDistance = 0;
    float fieldOfView = fortyEightDegrees;
};

// The view looks down its negative z axis, since z runs from target to eye. The eye must differ
// from the target and up must not be parallel to that line, or a cross product or difference of
// zero length leaves no axis to normalise. With the eye at (0, 0, 5), the target at the origin and
// up along y, the origin lands at z = -5.
kit::Float4x4 DazirRenderer::lookAt(kit::Float3 eye, kit::Float3 target, kit::Float3 up)
{
    const kit::Float3 z = kit::normalize(eye - target);
    const kit::Float3 x = kit::normalize(kit::cross(up, z));
    const kit::Float3 y = kit::cross(z, x);
    kit::Float4x4 m;
    m.columns[0] = {x.x, y.x, z.x, 0};
    m.columns[1] = {x.y, y.y, z.y, 0};
    m.columns[2] = {x.z, y.z, z.z, 0};
    m.columns[3] = {-kit::dot(x, eye), -kit::dot(y, eye), -kit::dot(z, eye), 1};
    return m;
}

kit::Float4x4 DazirRenderer::projection(float fieldOfView, double width, double height)
{
    // Both sides guarded: a surface before layout (or a still-frame signature) may report a zero width,
    // which would otherwise give an infinite scale and NaN matrices.
    const double aspect = std::max(width, 1.0) / std::max(height, 1.0);
    // The field of view is the vertical one; the width follows from the aspect. A 1600 by 800
    // surface has aspect 2, so sx is half of sy and more of the world shows at the sides.
    const float sy = 1 / std::tan(fieldOfView / 2);
    const float sx = static_cast<float>(sy / aspect);
    kit::Float4x4 m;
    m.columns[0] = {sx, 0, 0, 0};
    m.columns[1] = {0, sy, 0, 0};
    // Clip w is -z, so the -0.025 term becomes a constant 0.025 after the divide and raises the
    // whole picture by that much at every distance. The two depth terms place depth 0 at about
    // 0.006 in front of the eye and depth 1 at about 35.
    m.columns[2] = {0, -0.025f, -1.000171422958374f, -1};
    m.columns[3] = {0, 0, -0.006001028697937727f, 0};
    return m;
}

void DazirRenderer::scenicCamera(CameraChoice& choice) const
{
    const kit::Float3 c = CatalogDrift::center();
    // Near the y axis the cross product with y would shrink towards zero, so the x axis takes over
    // as the reference and e and n stay well defined.
    const kit::Float3 reference = std::abs(c.y) > 0.96f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
    const kit::Float3 e = kit::normalize(kit::cross(reference, c));
    const kit::Float3 n = kit::normalize(kit::cross(c, e));
    const bool second = catalogSettings_.scenicSite == 2;
    choice.target = second ? c * 0.986f : kit::normalize(c - e * 0.045f - n * 0.058f) * 1.008f;
    const float orbit = catalogOrbit + catalogSettings_.inspectionAngle;
    // The upper limit stays below a quarter turn (about 1.571), which keeps the line of sight from
    // becoming parallel to the up vector c. With catalogElevation at 0.36, the second site starts
    // at 0.94 and the other at 0.50.
    const float elevation = std::clamp(catalogElevation + (second ? 0.58f : 0.14f), 0.18f, 1.48f);
    const float distance =
        std::max((second ? 0.55f : 0.25f) * catalogSettings_.inspectionDistance * catalogDolly, 0.1f);
    const kit::Float3 h = n * std::cos(orbit) + e * std::sin(orbit);
    choice.eye = choice.target + (h * std::cos(elevation) + c * std::sin(elevation)) * distance;
    choice.up = c;
}

// Returns false without having touched the choice when there is no catalogue or no asset has the
// selected number, so the caller can fill it from the world camera.
bool DazirRenderer::catalogCamera(CameraChoice& choice)
{
    if (!shared_.catalog) {
        return false;
    }
    const auto& assets = shared_.catalog->assets;
    const auto found = std::find_if(assets.begin(), assets.end(), [&](const CatalogAsset& a) {
        return a.number == catalogSettings_.selected;
    });
    if (found == assets.end()) {
        return false;
    }
    const CatalogAsset& asset = *found;
    const bool studio = catalogSettings_.inspect && catalogSettings_.isolate;
    kit::Float4x4 pose;
    if (studio) {
        const float s = asset.scale;
        pose = kit::Float4x4::identity();
        // Stands the asset upright by swapping its y and z axes. The swap alone would mirror it;
        // the negative x column turns the mirror into a plain rotation, so the handedness is kept.
        pose.columns[0] = {-s, 0, 0, 0};
        pose.columns[1] = {0, 0, s, 0};
        pose.columns[2] = {0, s, 0, 0};
        pose.columns[3] = {0, 0, 1.7f, 1};
    } else {
        // A visiting creature moves as the encounter places it; the sea lanes are only needed then.
        std::optional<CatalogPose> visiting;
        if (DazirEcosystemMotion::sample(asset, catalogSettings_)) {
            visiting = DazirEcosystemMotion::pose(asset, catalogSettings_, time, 1,
                                                  DazirEcosystemMotion::safeLanes());
        }
        pose = visiting
                   ? visiting->model
                   : CatalogMotion::pose(asset, catalogTime + catalogSettings_.timeOffset, time, 1).model;
    }
    const kit::Float3 center = asset.center();
    const kit::Float3 position = axis(pose, 3);
    // The target is the asset's own centre carried through the pose, so it follows the asset's
    // scale and motion, not just its origin.
    choice.target = position + axis(pose, 0) * center.x + axis(pose, 1) * center.y + axis(pose, 2) * center.z;
    // The pose columns carry the scale. Normalising them keeps that scale out of the eye offset,
    // whose length is set by distance alone.
    const kit::Float3 a0 = kit::normalize(axis(pose, 0));
    const kit::Float3 a1 = kit::normalize(axis(pose, 1));
    const kit::Float3 a2 = kit::normalize(axis(pose, 2));
    const float orbit = catalogOrbit + catalogSettings_.inspectionAngle;
    // Outside the studio, land assets are seen from 0.55 radians higher. The sum is still capped
    // at 1.48, short of looking straight down along the up vector a2.
    const float lift = !studio && asset.zone == "land" ? 0.55f : 0;
    const float elevation = std::min(catalogElevation + lift, 1.48f);
    const float distance = std::max(
        3.3f * asset.radius() * catalogSettings_.inspectionDistance * catalogDolly, studioDistanceFloor);
    const kit::Float3 h = a1 * std::cos(orbit) + a0 * std::sin(orbit);
    choice.eye = choice.target + (h * std::cos(elevation) + a2 * std::sin(elevation)) * distance;
    const float eyeRadius = kit::length(choice.eye);
    // An eye nearer to the world's origin than 1.012 is pushed out along its own direction to
    // exactly that radius. At radius 0.506 the position is doubled. The target stays, so the
    // viewing angle changes a little; the test against zero guards the division.
    if (!studio && eyeRadius < catalogEyeFloor && eyeRadius > 0) {
        choice.eye = choice.eye * (catalogEyeFloor / eyeRadius);
    }
    choice.up = a2;
    return true;
}

DazirRenderer::CameraChoice DazirRenderer::chooseCamera()
{
    CameraChoice choice;
    if (showsScenicSite()) {
        scenicCamera(choice);
    } else if (!inspectsCatalog() || !catalogCamera(choice)) {
        const DazirCamera::Pose pose = camera.pose();
        choice.eye = pose.eye;
        choice.target = pose.target;
        choice.up = pose.up;
        choice.model = pose.model;
        choice.zoom = camera.zoom;
        choice.focusDistance = pose.focusDistance;
        choice.fieldOfView = worldFieldOfView(camera.zoom);
        return choice;
    }
    // Reached only by the scenic and catalogue cameras. The world camera has returned above with
    // the focus distance of its own pose.
    choice.focusDistance = kit::length(choice.eye - choice.target);
    return choice;
}

// A factor for the background glow, where 1 means no dimming. An override decides before the
// service is asked. When the cosmos is shown, the factor falls from 0.6 to 0.3 as resting goes
// from 0 to 1, so 0.5 gives 0.45.
float DazirRenderer::deepSkyDimming() const
{
    const bool shown = cosmos.override.has_value() ? *cosmos.override : services_.restCosmosEnabled();
    if (!shown) {
        return 1;
    }
    return resting <= 0 ? 0.6f : 0.6f - 0.3f * std::min(resting, 1.0f);
}

void DazirRenderer::fillFocusLight(DazirUniforms& u, const CameraChoice& choice) const
{
    const tessavin::FocusLightPresentation& light = focusLightPresentation;
    const tessavin::FocusLightBasis basis(array(choice.eye), array(choice.target), array(choice.up));
    // The sun uses the stored sunrise basis when there is one, so its path does not turn with the
    // camera. The glow below uses the current camera's basis in either case.
    const tessavin::FocusLightBasis& sunBasis = sunriseBasis ? *sunriseBasis : basis;
    const float sweep = focusSweep(light);
    u.focusSun = lane(vector(sunBasis.sunDirection(sweep)), static_cast<float>(light.sunrise()));
    // Two separate flags apply here: the renderer's own reducedMotion stops the sway, while the
    // presentation's flag stops the ripple, the breath and the sweep.
    const float sway = reducedMotion ? 0 : std::sin(0.041f * time);
    // Zero up to zoom 0.45 and one from 0.9 on, with an eased change between.
    const float near = kit::smoothstep(kit::clampf((choice.zoom - 0.45f) / 0.45f, 0, 1));
    const float ripple =
        light.reducedMotion
            ? 0
            : static_cast<float>(tessavin::FocusLight::ripple(light.shownSeconds, light.declaredSeconds));
    u.focusGlow = lane(vector(basis.glowDirection(sway, near)), ripple);
    u.focusLight = {static_cast<float>(light.level), tenSecondBreath(light),
                    static_cast<float>(light.strength), sweep};
}

DazirUniforms DazirRenderer::makeUniforms(double width, double height)
{
    const CameraChoice choice = chooseCamera();
    frameFieldOfView = choice.fieldOfView;

    DazirUniforms u;
    const kit::Float4x4 view = lookAt(choice.eye, choice.target, choice.up);
    u.viewProjection = DazirMatrix::multiply(projection(choice.fieldOfView, width, height), view);
    u.model = choice.model;
    u.inverseViewProjection = DazirMatrix::inverse(u.viewProjection);
    const kit::Float3 sunDirection = unitSunDirection(climate.sunDirection);
    // A sun almost overhead would be parallel to the y axis, and lookAt needs an up vector that is
    // not.
    const kit::Float3 sunUp = std::abs(sunDirection.y) > 0.98f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
    // The sun's eye stands 4.8 from the origin, so the box of sunOrtho runs from 4.7 on the
    // sunward side to 3.7 beyond the origin.
    u.lightViewProjection =
        DazirMatrix::multiply(sunOrtho(), lookAt(sunDirection * 4.8f, kit::Float3{0, 0, 0}, sunUp));

    u.camera = lane(choice.eye, 1);
    u.life = {progress, richness, signal, time};
    u.frame = {static_cast<float>(width), static_cast<float>(height), choice.zoom, choice.focusDistance};
    u.effects = {resting, reducedMotion ? 1.0f : 0.0f, signalMix, 1.05f};
    u.sun = lane(sunDirection, climate.sunIntensity);
    u.lantern = lane(DazirGeometry::lanternPosition(), 1);

    const double pulse = auroraPresentation.pulse;
    double expansion = tessavin::BreathingGuide::state(services_.wallClock->now().seconds - breathingEpoch,
                                                       inhaleSeconds, exhaleSeconds)
                           .expansion;
    if (pulse < 1) {
        // A weaker pulse draws the breath towards its middle: expansion 1 with pulse 0.5 gives
        // 0.75, and a pulse of zero or less gives 0.5. Reduced motion is applied afterwards so
        // that it wins over both.
        expansion = 0.5 + (expansion - 0.5) * std::max(pulse, 0.0);
    }
    if (reducedMotion) {
        expansion = 0.5;
    }
    u.breath = {static_cast<float>(auroraPresentation.halo), static_cast<float>(expansion),
                static_cast<float>(auroraPresentation.style),
                static_cast<float>(1 - std::clamp(pulse, 0.0, 1.0))};
    // The presentation's response replaces the one in the settings as a whole; the two are never
    // mixed value by value.
    const tessavin::AuroraResponse& response =
        auroraPresentation.response ? *auroraPresentation.response : auroraSettings.response;
    u.aurora = {static_cast<float>(response.intensity), static_cast<float>(response.reach),
                static_cast<float>(response.folds), static_cast<float>(response.chroma)};
    u.auroraSpace = {static_cast<float>(auroraSettings.altitude), static_cast<float>(auroraSettings.span),
                     static_cast<float>(auroraSettings.folds), static_cast<float>(auroraSettings.chroma)};
    u.auroraMotion = {static_cast<float>(response.flow), static_cast<float>(auroraSettings.flow), eyeDim, 0};
    u.auroraShape = {static_cast<float>(auroraSettings.ring), static_cast<float>(auroraSettings.layers),
                     static_cast<float>(auroraSettings.rays), static_cast<float>(auroraSettings.intensity)};

    const tessavin::WorldLightningEvent lightning =
        tessavin::WorldLightning::event(frameLightningTime(), climate.storm, reducedMotion);
    u.weather = {climate.cloudCoverage, climate.rain, climate.haze, climate.wind};
    u.daylight = lane(vector(climate.sunColor), climate.ambient);
    // A float holds whole numbers exactly up to 24 bits, so the mask keeps the seed from being
    // rounded in the conversion.
    u.weatherMotion = {climate.cloudAngle, static_cast<float>(lightning.seed & 0xFFFFFFu), 0, 0};
    u.weatherDetail = {climate.snow, climate.storm, lightning.flash, climate.cloudEvolution};
    // Cloud altitude is remapped from 0..1 to 0.04..0.18, so 0.5 becomes 0.11.
    u.cloudTuning = {cloudAmount, cloudSize, 0.04f + 0.14f * cloudAltitude, cloudEvolution};
    u.skyLight = {backgroundGlow * deepSkyDimming(), static_cast<float>(worldInput.localGlowGain),
                  static_cast<float>(worldInput.motionGain), static_cast<float>(localResponsePhase.radians)};
    fillFocusLight(u, choice);
    return u;
}

} // namespace velmora
