#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/simd/Simd.hpp"
#include "velmora/world/planet/DazirContinentLayout.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Defaults;
}

namespace velmora::DazirContinents {

// One continent of the layout, with its centre direction and tangent axes.
struct Continent {
    DazirContinentLayout::Entry entry;
    int index = 0;
    kit::Float3 center;
    kit::Float3 x;
    kit::Float3 z;
};

// The height field at a tangent point: height above sea level (planet radii) and how deep inside a lake
// basin the point lies (0...1).
struct Field {
    float height = 0;
    float basin = 0;
};

// A lake basin in relief coordinates.
struct Basin {
    kit::Float2 center;
    float radius = 0;
    float depth = 0;
};

enum class Biome { beach, savanna, forest, moorland, alpine, grassland, lakeshore };
inline constexpr std::array<Biome, 7> allBiomes = {Biome::beach,    Biome::savanna, Biome::forest,
                                                   Biome::moorland, Biome::alpine,  Biome::grassland,
                                                   Biome::lakeshore};
std::string_view toString(Biome biome);
std::optional<Biome> parseBiome(std::string_view text);

// What the terrain mesh shows along a direction.
struct LandSample {
    std::string continentID;
    kit::Float3 direction;
    float height = 0;
    kit::Float3 normal;
    bool isLand = false;
    Biome biome = Biome::beach;
    float basin = 0;

    bool operator==(const LandSample&) const = default;
};

// Both continents' terrain: vertices in the world mesh's format, a triangle list, and one 221 × 221 grid of
// ground radii per continent (row-major, rows along the local z axis).
struct Terrain {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::vector<float>> heights;
};

inline constexpr int gridSize = 221;
inline constexpr float gridSpacing = 0.012f;
inline constexpr float gridHalfExtent = 1.32f; // in coast coordinates
inline constexpr float noContinent = -0.045f;
inline constexpr kit::Float2 kiboSummit = {0.12f, -0.04f};

// The environment's word on continents: present and not empty decides (anything but "0", "false", "no" or
// "off" in any letter case enables, and the value is not trimmed); otherwise a Boolean preference decides;
// otherwise they are on.
bool decideEnabled(const std::optional<std::string>& environmentValue, std::optional<bool> preference);
// VELMORA_CONTINENTS in `environment`, then "worldContinentsEnabled" in `preferences` (none: the suite could
// not be opened and has no word). Reads only what it is handed.
bool isEnabled(const kit::Environment& environment, const kit::Defaults* preferences);
// The process builds one world, so it has one continent switch: the program sets it from its own environment
// and suite as it is assembled, before any world is built; a tool or a test of one part sets its own. Until
// one is set the continents are on, as when nothing has a word.
void useEnabled(bool enabled);
bool isEnabled();

// The two continents, built once (whether or not they are enabled).
const std::vector<Continent>& continents();

// The relief's basins of a kind, in table order.
std::vector<Basin> basins(DazirContinentLayout::Kind kind);

// The gnomonic tangent point of a direction on a continent; none where dot(direction, centre) ≤ 0.5.
std::optional<kit::Float2> tangentPoint(const Continent& continent, kit::Float3 direction);
// The direction of a tangent point.
kit::Float3 direction(const Continent& continent, kit::Float2 tangent);

Field field(const Continent& continent, kit::Float2 tangent);

// The highest continent ground at a direction; −0.045 where there is none or continents are off.
float analyticHeight(kit::Float3 direction);
// The same whatever the setting: what content made at build time stands on, so its bytes never depend on
// where it was made.
float layoutHeight(kit::Float3 direction);

// The terrain of both continents, built once on first use.
const Terrain& terrain();
Terrain buildTerrain();
kit::Float3 terrainColor(const Continent& continent, kit::Float2 tangent, float height, float slope);

// The mesh's ground along a direction; none off the continents' grids or while continents are off.
std::optional<LandSample> landSample(kit::Float3 direction);

// The continents' plants, in the world vertex format.
struct Vegetation {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// fract(sin(k·12.9898 + 78.233)·43758.5453): the placement hash of the plants.
float hash(float k);
// The plants of both continents, built once on first use and kept (nothing while continents are off);
// `makeMesh` builds its own and keeps none.
const Vegetation& vegetation();
Vegetation buildVegetation();

// The continents' terrain and vegetation for the world mesh; empty while continents are off.
DazirMesh makeMesh();

} // namespace velmora::DazirContinents
