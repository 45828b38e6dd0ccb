#pragma once

#include "kit/gpu/RenderPipelineDescriptor.hpp"

#include <vector>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Device;
class RenderPipelineState;
class ShaderLibrary;
} // namespace kit

namespace velmora {

// One render pipeline of the world as the building steps describe it: two entry points by name, colour
// attachments in order, a depth format and a sample count. Labelled "<vertex>/<fragment>" ("<vertex>/depth"
// without a fragment function).
struct DazirRenderPipeline {
    using Attachment = kit::RenderPipelineDescriptor::ColorAttachment;

    std::string vertex;
    std::optional<std::string> fragment;
    std::vector<Attachment> attachments;
    kit::PixelFormat depth = kit::PixelFormat::invalid;
    std::uint32_t samples = 1;
    bool alphaToCoverage = false;
    std::optional<std::string> label{}; // in place of the conventional one

    // Throws kit::GpuError naming a function the library lacks, or the platform's error.
    std::shared_ptr<kit::RenderPipelineState> make(kit::Device& device,
                                                   const kit::ShaderLibrary& library) const;

    static Attachment opaque(kit::PixelFormat format);
    static Attachment additive(kit::PixelFormat format);
    // Source alpha over the destination (alpha: one over one minus source alpha).
    static Attachment alphaBlended(kit::PixelFormat format);
    // Premultiplied colour over the destination.
    static Attachment premultiplied(kit::PixelFormat format);
    static Attachment masked(Attachment attachment);
};

} // namespace velmora
