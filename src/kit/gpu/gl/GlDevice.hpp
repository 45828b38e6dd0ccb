/*
 * Declares the OpenGL device, which ties a context to the thread it was made current on and hands
 * its deletion queue to the objects it makes. That thread must make everything except textures
 * meant for the GPU alone.
 */
#pragma once

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

namespace kit {

class GlDevice final : public Device {
  public:
    // Makes the context current on the calling thread and throws `GpuError` below desktop OpenGL
    // 4.5.
    explicit GlDevice(std::shared_ptr<GpuContext> context);

    std::string name() const override { return name_; }
    bool isSoftwareRasterizer() const override;
    bool isContextThread() const override;
    std::shared_ptr<Buffer> makeBuffer(std::size_t length, const void* initialBytes) override;
    // Callable from any thread when the descriptor is GPU-only; otherwise it throws off the
    // context's thread.
    std::shared_ptr<Texture> makeTexture(const TextureDescriptor& descriptor) override;
    std::shared_ptr<SamplerState> makeSamplerState(const SamplerDescriptor& descriptor) override;
    std::shared_ptr<DepthStencilState>
    makeDepthStencilState(const DepthStencilDescriptor& descriptor) override;
    std::shared_ptr<CommandQueue> makeCommandQueue() override;
    bool supportsTextureSampleCount(PixelFormat format, std::uint32_t sampleCount) const override;
    std::shared_ptr<ShaderLibrary> makeLibrary(const std::string& source) override;
    std::shared_ptr<ShaderLibrary> makeLibrary(const std::filesystem::path& archive) override;
    void writeLibraryArchive(const ShaderLibrary& library, const std::filesystem::path& archive) override;
    std::shared_ptr<RenderPipelineState> makeRenderPipelineState(const RenderPipelineDescriptor& d) override;
    std::shared_ptr<ComputePipelineState> makeComputePipelineState(const ShaderLibrary& library,
                                                                   const std::string& functionName) override;

  private:
    // Does more than check: on the right thread it also drains the deletion queue, even from const
    // methods.
    void checkThread() const;

    std::shared_ptr<GpuContext> context_;
    std::shared_ptr<GlDeletionQueue> deletions_;
    // Read once at construction, so that `makeTexture` on another thread needs no GL query for
    // them.
    GlTexture::Limits textureLimits_;
    std::string name_;
};

} // namespace kit
