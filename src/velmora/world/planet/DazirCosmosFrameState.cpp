/*
 * Eases the deep sky in and out on the CPU and packs the result for the sky's fragment shader.
 * advance runs first in a frame and stores presence and richness; uniforms reads them without
 * changing them, and bind sends them with the baked textures. The on/off choice is looked up anew
 * in both steps.
 */
#include "velmora/world/planet/DazirCosmosFrameState.hpp"

#include "kit/gpu/RenderCommandEncoder.hpp"
#include "tessavin/world/CosmicHalo.hpp"
#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/planet/RestCosmosSettings.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr std::uint32_t parametersIndex = 6;
constexpr std::uint32_t veilsIndex = 7;
constexpr std::uint32_t spritesIndex = 8;
} // namespace

bool DazirCosmosFrameState::enabled() const
{
    return override.value_or(RestCosmosSettings::isEnabled());
}

void DazirCosmosFrameState::advance(bool resting, double breathingStyle, double restBlend, double elapsed,
                                    bool reducedMotion)
{
    const bool showing = tessavin::CosmicHalo::shows(resting, breathingStyle, enabled());
    // A pinned value is written into presence itself, so once the pin is cleared the easing
    // carries on from the pinned value.
    presence = pinnedPresence ? *pinnedPresence
                              : tessavin::CosmicHalo::presence(presence, showing, elapsed, reducedMotion);
    const double blend = std::isfinite(restBlend) ? restBlend : 0.0;
    // A blend of 0 gives 0.45, 0.5 gives 0.725 and 1 gives 1. The clamp holds the range for blends
    // outside 0 to 1.
    richness = std::clamp(0.45 + 0.55 * blend, 0.0, 1.0);
}

DazirCosmosFrameState::Uniforms DazirCosmosFrameState::uniforms(double expansion, float time,
                                                                bool reducedMotion) const
{
    const auto halo = tessavin::CosmicHalo::frame(expansion, reducedMotion);
    // Non-finite values never reach the shader: they count as 0.
    const auto finite = [](double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; };
    Uniforms u{};
    // Reduced motion freezes expansion at 0.5 and time at 0, whatever the caller passes, so
    // nothing here moves from frame to frame.
    u[0] = {enabled() ? 1.0f : 0.0f, finite(presence), reducedMotion ? 0.5f : finite(expansion),
            reducedMotion ? 0.0f : finite(time)};
    u[1] = {static_cast<float>(halo.radius), static_cast<float>(halo.brightness),
            static_cast<float>(halo.glow), static_cast<float>(halo.moteDrift)};
    u[2] = {finite(richness), reducedMotion ? 1.0f : 0.0f, 0.0f, 0.0f};
    return u;
}

void DazirCosmosFrameState::bind(kit::RenderCommandEncoder& encoder, const DazirCosmosGPU* gpu,
                                 double expansion, float time, bool reducedMotion) const
{
    Uniforms u = uniforms(expansion, time, reducedMotion);
    if (gpu != nullptr && gpu->veils && gpu->sprites) {
        encoder.setFragmentBytes(u.data(), sizeof u, parametersIndex);
        encoder.setFragmentTexture(gpu->veils, veilsIndex);
        encoder.setFragmentTexture(gpu->sprites, spritesIndex);
        return;
    }
    // The first lane is the enabled flag. Clearing it in this local copy switches off this draw
    // alone and leaves the stored state as it was.
    u[0][0] = 0.0f;
    encoder.setFragmentBytes(u.data(), sizeof u, parametersIndex);
    encoder.setFragmentTexture(nullptr, veilsIndex);
    encoder.setFragmentTexture(nullptr, spritesIndex);
}

} // namespace velmora
