/*
 * Immutable state objects that pair a descriptor with the GL names a pass needs to apply it. The
 * sampler owns its GL object, whereas the pipelines share programs that may not be linked yet, so
 * asking them for a program name can link it on the calling context and can throw.
 */
#pragma once

#include "kit/gpu/ComputePipelineState.hpp"
#include "kit/gpu/DepthStencilState.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "kit/gpu/SamplerState.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"
#include "kit/gpu/gl/GlProgram.hpp"

#include <memory>

namespace kit {

// Owns one GL sampler; holding the queue keeps it alive for the post made in the destructor.
class GlSamplerState final : public SamplerState {
  public:
    GlSamplerState(std::shared_ptr<GlDeletionQueue> deletions, const SamplerDescriptor& descriptor);
    ~GlSamplerState() override;
    const SamplerDescriptor& descriptor() const override { return descriptor_; }
    GLuint name() const { return name_; }

  private:
    std::shared_ptr<GlDeletionQueue> deletions_;
    SamplerDescriptor descriptor_;
    GLuint name_ = 0;
};

// Creates no GL object: depth and stencil settings are context state in GL, so the descriptor is
// all there is to keep.
class GlDepthStencilState final : public DepthStencilState {
  public:
    explicit GlDepthStencilState(DepthStencilDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    const DepthStencilDescriptor& descriptor() const override { return descriptor_; }

  private:
    DepthStencilDescriptor descriptor_;
};

class GlRenderPipelineState final : public RenderPipelineState {
  public:
    GlRenderPipelineState(RenderPipelineDescriptor descriptor, std::shared_ptr<GlProgram> vertex,
                          std::shared_ptr<GlProgram> fragment);
    const RenderPipelineDescriptor& descriptor() const override { return descriptor_; }
    const std::string& label() const override { return descriptor_.label; }
    // Programs are shared by every context of a share group, but a program pipeline object is not: the
    // executor stages these programs into a pipeline of its own context.
    GLuint vertexProgram() const { return vertex_->name(); }
    // Zero stands for a pipeline without a fragment stage.
    GLuint fragmentProgram() const { return fragment_ ? fragment_->name() : 0; }

  private:
    RenderPipelineDescriptor descriptor_;
    std::shared_ptr<GlProgram> vertex_;
    std::shared_ptr<GlProgram> fragment_;
};

// The work-group size is read once in the constructor, so threadgroupSize() needs no context.
class GlComputePipelineState final : public ComputePipelineState {
  public:
    GlComputePipelineState(Function function, std::shared_ptr<GlProgram> program);
    const Function& function() const override { return function_; }
    Size3 threadgroupSize() const override { return threadgroupSize_; }
    GLuint program() const { return program_->name(); }

  private:
    Function function_;
    std::shared_ptr<GlProgram> program_;
    Size3 threadgroupSize_;
};

} // namespace kit
