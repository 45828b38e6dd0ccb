/*
 * Gathers what is fixed when a render pipeline is made: its functions, the formats and blending of
 * its targets, and its sample count. A plain value with defaults: no blending, one sample, and
 * `invalid` for each attachment format until the caller sets it.
 */
#pragma once

#include "kit/gpu/Function.hpp"
#include "kit/gpu/PixelFormat.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kit {

class ShaderLibrary;

struct RenderPipelineDescriptor {
    enum class BlendFactor {
        zero,
        one,
        sourceColor,
        oneMinusSourceColor,
        sourceAlpha,
        oneMinusSourceAlpha,
        destinationColor,
        oneMinusDestinationColor,
        destinationAlpha,
        oneMinusDestinationAlpha,
    };
    // In GL, `min` and `max` ignore the blend factors.
    enum class BlendOperation { add, subtract, reverseSubtract, min, max };
    struct ColorAttachment {
        PixelFormat pixelFormat = PixelFormat::invalid;
        bool blendingEnabled = false;
        // With these defaults the blend is source * 1 + destination * 0, so enabling blending
        // alone changes nothing. Ordinary transparency uses `sourceAlpha` and
        // `oneMinusSourceAlpha`: at alpha 0.25, a quarter source and three quarters destination.
        BlendFactor sourceRGBBlendFactor = BlendFactor::one;
        BlendFactor destinationRGBBlendFactor = BlendFactor::zero;
        BlendOperation rgbBlendOperation = BlendOperation::add;
        BlendFactor sourceAlphaBlendFactor = BlendFactor::one;
        BlendFactor destinationAlphaBlendFactor = BlendFactor::zero;
        BlendOperation alphaBlendOperation = BlendOperation::add;
        bool writesColor = true;
    };
    static constexpr std::size_t maxColorAttachments = 4;

    // Both functions come from `library`, which must outlive the call that makes the pipeline.
    const ShaderLibrary* library = nullptr;
    Function vertexFunction;
    // Empty for a pipeline without a fragment stage, such as one that writes only depth.
    std::optional<Function> fragmentFunction;
    std::array<ColorAttachment, maxColorAttachments> colorAttachments{};
    PixelFormat depthAttachmentPixelFormat = PixelFormat::invalid;
    std::uint32_t sampleCount = 1;
    // The first colour output's alpha decides which samples of a multisampled target the fragment covers.
    bool alphaToCoverageEnabled = false;
    std::string label;
};

} // namespace kit
