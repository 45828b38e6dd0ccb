#pragma once

// The planet's outline in a picture of the world: the region of bright pixels found near the picture's
// centre (sea, land and the clouds on it are brighter than space), measured row by row, and the
// axis-aligned ellipse whose rows fit theirs. Interface drawn over the planet's edge (a badge touching it, a
// panel across it) is trimmed away as the rows that fit worst.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace acceptance_test {

struct PlanetSilhouette {
    double width = 0;     ///< the fitted ellipse's width in pixels
    double height = 0;    ///< and its height
    std::size_t rows = 0; ///< rows across the planet the fit kept

    /// Width over height: 1 for a round planet.
    double ratio() const { return height > 0 ? width / height : 0; }

    /// The silhouette in an RGBA picture (rows top to bottom); none when no planet lies at its centre or
    /// its outline is too short to fit.
    static std::optional<PlanetSilhouette> find(int width, int height, const std::vector<std::uint8_t>& rgba);
};

} // namespace acceptance_test
