/*
 * Describes one render pass: the textures it draws into, what happens to their contents at its
 * start and end, and its debug name. Colour and depth attachments follow the same pattern but
 * differ in their defaults. Colour is stored and not cleared, while depth is cleared and then
 * dropped, so a pass that needs depth afterwards must ask for it.
 */
#pragma once

#include "kit/gpu/GpuLabel.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace kit {

class Texture;

struct RenderPassDescriptor {
    enum class LoadAction { dontCare, load, clear };
    enum class StoreAction { dontCare, store, multisampleResolve, storeAndMultisampleResolve };
    // How a multisample depth target resolves: the first sample, or the nearest (minimum) depth of all
    // samples.
    enum class DepthResolveFilter { sample0, min, max };
    struct ClearColor {
        double red = 0, green = 0, blue = 0, alpha = 1;
        friend bool operator==(const ClearColor&, const ClearColor&) = default;
    };
    struct ColorAttachment {
        std::shared_ptr<Texture> texture;
        std::uint32_t level = 0;
        std::uint32_t slice = 0;
        // By default the old contents are undefined, so a pass that does not cover the whole
        // target should choose `load` or `clear`.
        LoadAction loadAction = LoadAction::dontCare;
        StoreAction storeAction = StoreAction::store;
        ClearColor clearColor{};
        std::shared_ptr<Texture> resolveTexture;
    };
    struct DepthAttachment {
        std::shared_ptr<Texture> texture;
        LoadAction loadAction = LoadAction::clear;
        StoreAction storeAction = StoreAction::dontCare;
        // 1.0 is the far end of the default 0 to 1 viewport depth range.
        double clearDepth = 1.0;
        std::shared_ptr<Texture> resolveTexture;
        DepthResolveFilter resolveFilter = DepthResolveFilter::sample0;
    };
    static constexpr std::size_t maxColorAttachments = 4;

    std::array<ColorAttachment, maxColorAttachments> colorAttachments{};
    DepthAttachment depthAttachment{};
    GpuLabel label;
};

} // namespace kit
