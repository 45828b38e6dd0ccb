/*
 * Turns one frame's uniforms, the catalog settings and two sources of objects into a snapshot for
 * the planet card. A frame without a usable clock or sun direction is refused first; then the
 * light and weather scalars are clamped, and legacy objects are gathered ahead of catalog ones.
 * Catalog assets pass zone and kind filters before they are posed, and a last pass keeps the first
 * drawable object of each id. Nothing is kept between calls, so the result depends on the
 * arguments alone.
 */
#include "velmora/world/menuplanet/MenuPlanetSceneCapture.hpp"

#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <cmath>
#include <set>
#include <string>

namespace velmora::MenuPlanetSceneCapture {

namespace {

std::optional<kit::Float3> unit(kit::Float3 v)
{
    const float length = kit::length(v);
    // Finite components can still overflow when squared, as 1e30 does in a float, so the length is
    // tested too. The lower limit keeps the division below away from zero.
    if (!kit::isFinite(v) || !std::isfinite(length) || !(length > 0.000001f)) {
        return std::nullopt;
    }
    return v / length;
}

bool isolatesACreature(const WorldCatalogSettings& settings)
{
    return settings.enabled && settings.inspect && settings.isolate;
}

void fillScalars(MenuPlanetSceneSnapshot& s, const Frame& u)
{
    s.sunColor = {clampToRange(u.daylight.x, 8), clampToRange(u.daylight.y, 8),
                  clampToRange(u.daylight.z, 8)};
    s.sunIntensity = clampToRange(u.sun.w, 20);
    s.ambient = clampToRange(u.daylight.w, 4);
    s.night = nightOf(u.sun.y);
    // The amount is multiplied by the gain before clamping: 0.8 with a gain of 1.5 makes 1.2 and
    // is stored as 1.
    s.cloudCoverage = clampToRange(u.weather.x * u.cloudTuning.x, 1);
    // An angle may be negative, which clampToRange would turn into 0, so only a value that is not
    // finite is replaced.
    s.cloudAngle = std::isfinite(u.weatherMotion.x) ? u.weatherMotion.x : 0;
    s.cloudEvolution = clampToRange(u.cloudTuning.w * u.weatherDetail.w, 1'000'000);
    s.rain = clampToRange(u.weather.y, 1);
    s.snow = clampToRange(u.weatherDetail.x, 1);
    s.haze = clampToRange(u.weather.z, 1);
    s.storm = clampToRange(u.weatherDetail.y, 1);
    s.wind = clampToRange(u.weather.w, 2);
}

bool passesZone(const CatalogAsset& asset, const WorldCatalogSettings& settings)
{
    // The asset selected in the inspector passes whatever its zone, so it stays on the card while
    // another zone is filtered.
    return settings.zone == "all" || asset.zone == settings.zone ||
           (settings.inspect && settings.selected == asset.number);
}

kit::Float3 column(const kit::Float4x4& m, int index)
{
    return {m.columns[index][0], m.columns[index][1], m.columns[index][2]};
}

std::optional<MenuPlanetObject> catalogObject(const CatalogAsset& asset, const Frame& u,
                                              const WorldCatalogSettings& settings, const Catalog& catalog,
                                              float catalogTime)
{
    if (!passesZone(asset, settings)) {
        return std::nullopt;
    }
    const auto kind = kindOfCatalogNumber(asset.number);
    if (!kind || asset.zone == "underwater") {
        return std::nullopt;
    }
    const float waterTime = u.life.w;
    // The ecosystem pose wins where there is one. The argument of value_or is evaluated either
    // way, so CatalogMotion::pose runs for each asset that gets this far.
    const float zoom = u.frame.z;
    const CatalogPose pose = DazirEcosystemMotion::pose(asset, settings, waterTime, zoom, catalog.lanes)
                                 .value_or(CatalogMotion::pose(asset, catalogTime, waterTime, zoom));
    // Column 3 of the pose holds the translation and column 1 the heading. The heading may carry
    // the model's scale, so it goes through unit below.
    kit::Float3 position = column(pose.model, 3);
    kit::Float3 forwardSource = column(pose.model, 1);
    // An isolated asset gets a fixed place on the z axis instead of its pose. make refuses
    // isolation while the catalog is enabled, so a call from there comes here only with it
    // disabled.
    if (settings.inspect && settings.isolate) {
        position = {0, 0, 1.7f};
        forwardSource = {0, 0, asset.scale};
    }
    const kit::Float3 dynamics =
        DazirEcosystemMotion::dynamics(asset, settings, catalogTime, u.weather.w, u.weatherMotion.x);
    const float lamp = DazirEcosystemMotion::lampGain(asset, settings);
    const auto forward = unit(forwardSource);
    const float scale = 2 * asset.radius();
    // Testing the scale here catches a NaN radius as well, because a NaN is not finite.
    if (!forward || !std::isfinite(scale) || !(scale > 0)) {
        return std::nullopt;
    }
    const float glowPower = asset.glow ? asset.glow->power : 0;
    MenuPlanetObject object{.id = "catalog/" + asset.id,
                            .kind = *kind,
                            .position = position,
                            .forward = *forward,
                            .scale = scale,
                            .opacity = 1,
                            .animationPhase = std::isfinite(dynamics.x) ? dynamics.x : 0,
                            .glow = clampToRange(lamp * glowPower * settings.glowStrength, 8)};
    return object;
}

// First object with an id wins; undrawable objects never reach the card.
std::vector<MenuPlanetObject> uniqueDrawable(std::vector<MenuPlanetObject> objects)
{
    std::set<std::string> taken;
    std::vector<MenuPlanetObject> kept;
    kept.reserve(objects.size());
    for (auto& object : objects) {
        // Drawability is tested before the id is inserted, so a broken object does not claim its
        // id and block a good one that follows.
        if (object.isDrawable() && taken.insert(object.id).second) {
            kept.push_back(std::move(object));
        }
    }
    return kept;
}

} // namespace

float nightOf(float sunHeight)
{
    // Maps the height range −0.2 to 0.38, which is 0.58 wide, onto 0 to 1. A height of 0.09 gives
    // t = 0.5 and a night of 0.5; a height that is not finite gives t = 0 and so full night.
    float t = (sunHeight + 0.2f) / 0.58f;
    t = std::isfinite(t) ? kit::clampf(t, 0, 1) : 0;
    return 1 - t * t * (3 - 2 * t);
}

float clampToRange(float value, float high)
{
    // Infinity becomes 0 here, not `high`, since it counts as a bad value rather than a large one.
    if (!std::isfinite(value) || !(value > 0)) {
        return 0;
    }
    return value > high ? high : value;
}

std::optional<MenuPlanetObject::Kind> kindOfCatalogNumber(std::int64_t number)
{
    using Kind = MenuPlanetObject::Kind;
    // Tree and lighthouse have no number here, so catalog assets never produce them. catalogObject
    // drops an asset whose number is not listed.
    switch (number) {
    case 2:
        return Kind::bottle;
    case 8:
    case 10:
    case 11:
    case 12:
    case 44:
        return Kind::boat;
    case 25:
        return Kind::flower;
    case 26:
        return Kind::fern;
    case 41:
        return Kind::bird;
    case 47:
        return Kind::rock;
    default:
        return std::nullopt;
    }
}

std::optional<MenuPlanetSceneSnapshot> make(const Frame& u, const WorldCatalogSettings& settings,
                                            std::optional<Catalog> catalog,
                                            std::span<const MenuPlanetObject> legacyObjects,
                                            float catalogTime, double capturedAt)
{
    if (isolatesACreature(settings) || !std::isfinite(capturedAt) || !std::isfinite(u.life.w)) {
        return std::nullopt;
    }
    // A w of 0 makes the sun a direction, so the model's translation has no effect on it. The
    // inverse takes it from world space to the model space in which objects are placed.
    const kit::Float4 towardsSun =
        DazirMatrix::transform(DazirMatrix::inverse(u.model), kit::Float4(u.sun.xyz(), 0));
    const auto sunDirection = unit(towardsSun.xyz());
    if (!sunDirection) {
        return std::nullopt;
    }
    MenuPlanetSceneSnapshot snapshot;
    snapshot.capturedAt = capturedAt;
    snapshot.time = double(u.life.w);
    snapshot.sunDirection = *sunDirection;
    fillScalars(snapshot, u);

    std::vector<MenuPlanetObject> objects;
    // Legacy objects go in first, and that order decides which one survives when a catalog object
    // has the same id.
    for (const auto& object : legacyObjects) {
        if (object.isDrawable()) {
            objects.push_back(object);
        }
    }
    if (catalog) {
        for (const auto& asset : catalog->sceneAssets) {
            if (auto object = catalogObject(asset, u, settings, *catalog, catalogTime);
                object && object->isDrawable()) {
                objects.push_back(std::move(*object));
            }
        }
    }
    snapshot.objects = uniqueDrawable(std::move(objects));
    return snapshot;
}

} // namespace velmora::MenuPlanetSceneCapture
