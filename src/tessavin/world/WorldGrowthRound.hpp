#pragma once

#include "kit/foundation/Uuid.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

/// The work round whose patch of plants grows now, and how far.
struct WorldGrowthRound {
    kit::UUID id;
    /// 0 … 1.
    double progress = 0;

    /// A non-finite progress is stored as 0, others are held to 0 … 1.
    WorldGrowthRound(kit::UUID id, double progress)
        : id(id), progress(std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0)
    {
    }

    friend bool operator==(const WorldGrowthRound&, const WorldGrowthRound&) = default;
};

} // namespace tessavin
