#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <exception>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

namespace velmora {

class DazirAssetLoader;

// The planet card's land and sea as an equirectangular height map, built from the ground triangles of the
// world mesh and raised by the procedural continents when they are on. A pure, cancellable computation for
// a worker thread: the card keeps the map it builds.
namespace MenuPlanetTerrain {

// Heights in planet radii above sea level, row after row from the top (+y pole), each row from the left
// (longitude −π); −0.2 where no land was found.
struct HeightMap {
    int width = 0;
    int height = 0;
    std::vector<float> heights;
};

class Error : public std::exception {
  public:
    // A size outside the limits; a mesh that cannot be sampled; the stop token was triggered.
    enum class Kind { invalidInput, invalidGeometry, cancelled };

    explicit Error(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;

  private:
    Kind kind_;
};

// Where the geometry comes from, so tests can hand in small meshes and continent fields.
struct Source {
    std::function<DazirMesh()> loadWorld;
    bool continentsEnabled = false;
    std::span<const DazirContinents::Continent> continents;
    std::function<float(const DazirContinents::Continent&, kit::Float2)> continentHeight;

    // The shipped world mesh (through the loader, which must outlive the build) and the process's
    // continents.
    static Source process(DazirAssetLoader& loader);
};

inline constexpr int minimumSize = 2;
inline constexpr int maximumWidth = 1024;
inline constexpr int maximumHeight = 512;
inline constexpr float noLand = -0.2f;

// 2 ≤ width ≤ 1024, 2 ≤ height ≤ 512. Throws Error (the stop token is checked at the start, once per row of
// directions, every 512 triangles and after the mesh pass) and passes on the mesh loader's errors.
HeightMap make(int width, int height, const Source& source, std::stop_token stop = {});

// The unit direction the sample in column x and row y looks along.
kit::Float3 sampleDirection(int x, int y, int width, int height);

} // namespace MenuPlanetTerrain

} // namespace velmora
