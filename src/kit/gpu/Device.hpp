#pragma once

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/ComputePipelineState.hpp"
#include "kit/gpu/DepthStencilState.hpp"
#include "kit/gpu/PixelFormat.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "kit/gpu/SamplerState.hpp"
#include "kit/gpu/ShaderLibrary.hpp"
#include "kit/gpu/Texture.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kit {

// Makes every GPU object. GL objects belong to one context, so every `make…` call must run on the context's
// thread (`isContextThread()`); from any other thread it throws `GpuError`. Loaders parse on workers and hand
// the bytes to the context's thread to upload. The one exception is a texture for the GPU alone (private or
// memoryless storage): only its description is checked when it is made, on any thread, and its memory is
// had on the context that first runs a command with it, so a render thread pays for its targets, not the
// thread that records the frames.
class GpuContext;

class Device {
  public:
    // The OpenGL device of a context, made current on the calling thread, which from then on owns it.
    // Throws `GpuError` when the context lacks OpenGL 4.5.
    static std::shared_ptr<Device> makeOpenGL(std::shared_ptr<GpuContext> context);

    virtual ~Device() = default;
    virtual std::string name() const = 0;
    virtual bool isContextThread() const = 0;

    // None when the memory cannot be had.
    virtual std::shared_ptr<Buffer> makeBuffer(std::size_t length, const void* initialBytes = nullptr) = 0;
    // None when the description is invalid or the texture cannot be had. A texture for the GPU alone whose
    // memory cannot be had fails the first command buffer that uses it instead, and is tried again by the
    // next one.
    virtual std::shared_ptr<Texture> makeTexture(const TextureDescriptor& descriptor) = 0;
    virtual std::shared_ptr<SamplerState> makeSamplerState(const SamplerDescriptor& descriptor) = 0;
    virtual std::shared_ptr<DepthStencilState>
    makeDepthStencilState(const DepthStencilDescriptor& descriptor) = 0;
    virtual std::shared_ptr<CommandQueue> makeCommandQueue() = 0;

    // Whether textures of `format` may have `sampleCount` samples per pixel (1 always may).
    virtual bool supportsTextureSampleCount(PixelFormat format, std::uint32_t sampleCount) const
    {
        return sampleCount == 1 && format != PixelFormat::invalid;
    }
    // Whether the device draws on the CPU (Mesa's llvmpipe and softpipe, SwiftShader): there every sample
    // of a multisampled target is paid in CPU time, so callers that can choose draw with fewer.
    virtual bool isSoftwareRasterizer() const { return false; }
    // Whether memoryless storage saves memory here. OpenGL has no tile memory: such textures are ordinary
    // ones, so the GL device answers false and callers keep their targets in private storage.
    virtual bool supportsMemorylessStorage() const { return false; }

    // Compiles every entry point of `source`; throws `ShaderCompileError` with the compiler's log.
    virtual std::shared_ptr<ShaderLibrary> makeLibrary(const std::string& source) = 0;
    // Loads a library archive written by `writeLibraryArchive`; throws `GpuError` when the file is
    // unreadable, damaged or was made by another driver.
    virtual std::shared_ptr<ShaderLibrary> makeLibrary(const std::filesystem::path& archive) = 0;
    // Writes a library's compiled programs in the form `makeLibrary(path)` reads; throws `GpuError`.
    virtual void writeLibraryArchive(const ShaderLibrary& library, const std::filesystem::path& archive) = 0;

    // Throw `GpuError` when a function is missing or the programs do not link.
    virtual std::shared_ptr<RenderPipelineState>
    makeRenderPipelineState(const RenderPipelineDescriptor& d) = 0;
    virtual std::shared_ptr<ComputePipelineState>
    makeComputePipelineState(const ShaderLibrary& library, const std::string& functionName) = 0;
};

} // namespace kit
