#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <cstdint>

namespace velmora {

// The sun's view a software rasteriser draws and reads its shadow map with, held while the sun turns by
// less than `sunStep`, so the still land's part of the map can be kept from frame to frame: drawing the
// land's triangles into it is the one cost of a frame that does not shrink with the picture. The land's
// shadow then lags the sun by at most `sunStep` (about 26 s of the living day's sun), a shift of its edges
// far below one texel of the map; the sun's light itself follows the frame's sun exactly.
class DazirSunShadowHold {
  public:
    static constexpr float sunStep = 0.5f * 3.14159265f / 180;

    // Puts the held sun view into `u.lightViewProjection` (taking the frame's own when the frame's sun has
    // turned `sunStep` or more from the held one, or nothing is held yet). True when the still land must be
    // drawn again: the held view or the planet's placement (`u.model`) differs from what it was last drawn
    // with, or `forget` came in between.
    bool hold(DazirUniforms& u);
    // Drops what was drawn (a frame that carried the land's drawing failed): the next `hold` draws again.
    void forget() { drawn_ = false; }
    // Times `hold` asked for the land to be drawn.
    std::uint64_t landDraws() const { return landDraws_; }

  private:
    bool held_ = false;
    bool drawn_ = false;
    kit::Float3 sun_;
    kit::Float4x4 light_;
    kit::Float4x4 model_;
    std::uint64_t landDraws_ = 0;
};

} // namespace velmora
