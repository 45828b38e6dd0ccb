#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/Texture.hpp"

#include <cstdint>
#include <memory>

namespace velmora {

// The ten off-screen textures one renderer's passes draw into and read from, made together for one drawable
// size. A set is complete or absent: making a new one either yields all ten (the multisampled three only
// when the scene is multisampled) or throws and leaves the caller's current set untouched, so a failed
// target is retried on the next frame instead of being skipped by a size check that already passes.
class DazirSceneTargets {
  public:
    std::shared_ptr<kit::Texture> sceneColor;
    std::shared_ptr<kit::Texture> sceneSurface;
    std::shared_ptr<kit::Texture> sceneDepth;
    std::shared_ptr<kit::Texture> multisampleColor;
    std::shared_ptr<kit::Texture> multisampleSurface;
    std::shared_ptr<kit::Texture> multisampleDepth;
    std::shared_ptr<kit::Texture> auroraFront;
    std::shared_ptr<kit::Texture> underwaterColor;
    std::shared_ptr<kit::Texture> underwaterDepth;
    std::shared_ptr<kit::Texture> cloudVolume;

    // All ten for a `width` × `height` drawable; throws `DazirRendererError(resources)` when the device
    // refuses any of them (nothing of the new set is kept). With `lightShading` (a software rasteriser's
    // set) the underwater view is drawn at half size too, the sea showing it refracted and blurred, and the
    // cloud layer at a quarter a side, the composite filling it in by depth: a software rasteriser then
    // shades a quarter of the one's pixels and a quarter of the other's.
    static DazirSceneTargets make(kit::Device& device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t sampleCount, bool memoryless, bool lightShading = false);

    // The scene's samples per pixel on a device: 4 when it offers four for both the colour (RGBA16F) and
    // the depth (depth32F) targets, else 1 and the main pass draws single-sampled.
    static std::uint32_t sampleCount(const kit::Device& device);

    // Half of a full size, remainder dropped, never below 1.
    static std::uint32_t halfSize(std::uint32_t full);

    // Whether the multisampled colour may skip its backing store: only where the device keeps it in tile
    // memory, and never while `VELMORA_NO_MEMORYLESS` is present (any value, empty too), for diagnosis.
    static bool supportsMemoryless(const kit::Device& device, const kit::Environment& environment);

    bool exists() const { return sceneColor != nullptr; }
    // Only the scene colour is compared: the others were made with it.
    bool matches(std::uint32_t width, std::uint32_t height) const;
    // How many of the ten exist.
    std::size_t count() const;
};

} // namespace velmora
