/*
 * Turns a pipeline description into a device pipeline state, and supplies ready-made colour
 * attachments for the usual blend modes. The presets build on one another: each blending one
 * starts from the opaque attachment, so a change there reaches them all. make() resolves function
 * names before asking the device for anything, so a misspelt name fails early.
 */
#include "velmora/world/core/DazirRenderPipeline.hpp"

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "kit/gpu/ShaderLibrary.hpp"

namespace velmora {

namespace {

using Factor = kit::RenderPipelineDescriptor::BlendFactor;

// Turns an absent function into an exception carrying its name.
kit::Function lookUp(const kit::ShaderLibrary& library, const std::string& name)
{
    auto function = library.function(name);
    if (!function) {
        throw kit::GpuError("The shader library has no function " + name);
    }
    return *function;
}

} // namespace

std::shared_ptr<kit::RenderPipelineState> DazirRenderPipeline::make(kit::Device& device,
                                                                    const kit::ShaderLibrary& library) const
{
    kit::RenderPipelineDescriptor descriptor;
    // Stored as a pointer, so the library must stay alive until the pipeline call below returns.
    descriptor.library = &library;
    descriptor.vertexFunction = lookUp(library, vertex);
    if (fragment) {
        descriptor.fragmentFunction = lookUp(library, *fragment);
    }
    // List position becomes the attachment index, so reordering the list redirects the outputs.
    std::size_t index = 0;
    for (const Attachment& attachment : attachments) {
        descriptor.colorAttachments.at(index++) = attachment;
    }
    descriptor.depthAttachmentPixelFormat = depth;
    descriptor.sampleCount = samples;
    descriptor.alphaToCoverageEnabled = alphaToCoverage;
    descriptor.label = label.value_or(vertex + "/" + fragment.value_or("depth"));
    return device.makeRenderPipelineState(descriptor);
}

// Sets the format alone; all other fields keep the attachment type's defaults.
DazirRenderPipeline::Attachment DazirRenderPipeline::opaque(kit::PixelFormat format)
{
    Attachment attachment;
    attachment.pixelFormat = format;
    return attachment;
}

DazirRenderPipeline::Attachment DazirRenderPipeline::additive(kit::PixelFormat format)
{
    Attachment attachment = opaque(format);
    attachment.blendingEnabled = true;
    // Neither side is weighted by alpha, so overlapping draws accumulate whatever their order,
    // apart from clamping or rounding in the target.
    attachment.sourceRGBBlendFactor = attachment.destinationRGBBlendFactor = Factor::one;
    attachment.sourceAlphaBlendFactor = attachment.destinationAlphaBlendFactor = Factor::one;
    return attachment;
}

DazirRenderPipeline::Attachment DazirRenderPipeline::alphaBlended(kit::PixelFormat format)
{
    Attachment attachment = opaque(format);
    attachment.blendingEnabled = true;
    attachment.sourceRGBBlendFactor = Factor::sourceAlpha;
    attachment.destinationRGBBlendFactor = Factor::oneMinusSourceAlpha;
    // Alpha uses one, not source alpha, to avoid squaring it: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5 =
    // 0.75 coverage.
    attachment.sourceAlphaBlendFactor = Factor::one;
    attachment.destinationAlphaBlendFactor = Factor::oneMinusSourceAlpha;
    return attachment;
}

DazirRenderPipeline::Attachment DazirRenderPipeline::premultiplied(kit::PixelFormat format)
{
    Attachment attachment = alphaBlended(format);
    // The colour already contains its alpha; weighting it again would darken it, turning 0.4 at
    // alpha 0.5 into 0.2.
    attachment.sourceRGBBlendFactor = Factor::one;
    return attachment;
}

DazirRenderPipeline::Attachment DazirRenderPipeline::masked(Attachment attachment)
{
    // Format and blending stay as given. The attachment is a copy, so the caller's own keeps its
    // setting.
    attachment.writesColor = false;
    return attachment;
}

} // namespace velmora
