#pragma once

#include <array>
#include <optional>

namespace kit {
class RenderCommandEncoder;
}

namespace velmora {

class DazirCosmosGPU;

// One renderer's deep-sky state: how far the rest halo shows and how rich the deep sky is, turned each frame
// into the sky program's three parameter vectors (fragment bytes 6) beside the baked veils (fragment texture
// 7) and sprites (fragment texture 8).
struct DazirCosmosFrameState {
    using Uniforms = std::array<std::array<float, 4>, 3>;

    double presence = 0;
    double richness = 0.45;
    std::optional<bool> override; // decides "enabled" in place of the user's preference
    std::optional<double> pinnedPresence;

    bool enabled() const;
    // The frame step: presence eases toward showing (or is pinned), richness follows the rest blend.
    // `breathingStyle` above 0 means a breathing guide is active; `restBlend` is the renderer's eased rest
    // blend.
    void advance(bool resting, double breathingStyle, double restBlend, double elapsed, bool reducedMotion);
    Uniforms uniforms(double expansion, float time, bool reducedMotion) const;
    // With baked resources binds the vectors and both textures; without, sends the vectors with the deep sky
    // switched off and leaves texture slots 7 and 8 empty.
    void bind(kit::RenderCommandEncoder& encoder, const DazirCosmosGPU* gpu, double expansion, float time,
              bool reducedMotion) const;
};

} // namespace velmora
