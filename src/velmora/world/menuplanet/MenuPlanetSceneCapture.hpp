#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/menuplanet/MenuPlanetSceneSnapshot.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <optional>
#include <span>

// Builds the planet card's snapshot from one frame of the ocean renderer. Pure: it neither draws nor keeps
// anything, so the renderer can call it while it encodes a frame.
namespace velmora::MenuPlanetSceneCapture {

// The frame uniforms the capture reads, lane for lane as the world shaders receive them.
struct Frame {
    kit::Float4x4 model = kit::Float4x4::identity();
    kit::Float4 sun;           // xyz world direction towards the sun, w intensity
    kit::Float4 daylight;      // xyz sun radiance colour, w ambient daylight
    kit::Float4 life;          // y richness, w animation clock
    kit::Float4 frame;         // z camera blend
    kit::Float4 weather;       // x cloud amount, y rain, z haze, w wind
    kit::Float4 weatherMotion; // x cloud layer rotation
    kit::Float4 weatherDetail; // x snow, y storm, w cloud evolution clock
    kit::Float4 cloudTuning;   // x coverage gain, w evolution rate
};

// The loaded catalog as the renderer draws it this frame: the scene's assets (the catalog's own plus its
// drifting ones, as the catalog pass composes them) and the sea lanes visitors keep to.
struct Catalog {
    std::span<const CatalogAsset> sceneAssets;
    std::span<const float> lanes;
};

// Nothing when the inspector isolates a creature, when `capturedAt` or the world clock is not finite, or
// when the sun has no direction. Every other bad value is clamped or drops only its own object.
std::optional<MenuPlanetSceneSnapshot> make(const Frame& uniforms, const WorldCatalogSettings& settings,
                                            std::optional<Catalog> catalog,
                                            std::span<const MenuPlanetObject> legacyObjects,
                                            float catalogTime, double capturedAt);

// The card kind of a catalog asset number; nothing for an asset the card does not show.
std::optional<MenuPlanetObject::Kind> kindOfCatalogNumber(std::int64_t number);

// One minus the smoothstep of the world sun's height from −0.2 to 0.38: 1 with the sun 0.2 below the
// horizon, 0 with it 0.38 above.
float nightOf(float sunHeight);

// 0 for a value that is not finite or not above 0, `high` above it, else the value.
float clampToRange(float value, float high);

} // namespace velmora::MenuPlanetSceneCapture
