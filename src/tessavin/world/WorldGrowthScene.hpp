#pragma once

#include "tessavin/world/WorldGrowthRound.hpp"

#include <algorithm>
#include <optional>

namespace tessavin {

/// What the renderer receives of the round footprints on the island: how many patches are finished and which
/// round grows with what progress.
struct WorldGrowthScene {
    int clusters = 0;
    std::optional<WorldGrowthRound> growing;

    WorldGrowthScene() = default;
    /// A negative count is stored as 0.
    WorldGrowthScene(int clusters, std::optional<WorldGrowthRound> growing)
        : clusters(std::max(clusters, 0)), growing(growing)
    {
    }

    /// No finished patch, nothing growing.
    static const WorldGrowthScene& empty()
    {
        static const WorldGrowthScene scene;
        return scene;
    }

    friend bool operator==(const WorldGrowthScene&, const WorldGrowthScene&) = default;
};

} // namespace tessavin
