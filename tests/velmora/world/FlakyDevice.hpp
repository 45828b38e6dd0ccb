/*
 * Lets a test make chosen GPU requests fail while the rest reach a real device. Each counted
 * request raises its counter first and is then compared with the matching failure number, so
 * exactly one request gets a null result and later ones succeed again. The capability flags change
 * only what the device reports; creation calls are forwarded with their arguments unchanged.
 */
#pragma once

#include "../HeadlessGpu.hpp"

#include "kit/gpu/Device.hpp"

#include <memory>
#include <vector>

// The headless GL device behind a wrapper that can refuse its k-th texture, buffer or render pipeline, claim
// tile memory, and records every texture description it was asked for.
class FlakyDevice : public kit::Device {
  public:
    explicit FlakyDevice(std::shared_ptr<kit::Device> real = headlessDevice()) : real_(std::move(real)) {}

    int failTextureAt = 0; // 1-based request number to refuse; 0 never
    // Counted from construction, like the other two. To refuse the next buffer in the middle of a
    // test, set this to `bufferRequests + 1`.
    int failBufferAt = 0;
    int failPipelineAt = 0;
    int bufferRequests = 0;
    // Counts render pipelines only; compute pipelines are forwarded uncounted.
    int pipelineRequests = 0;
    bool memoryless = false;
    bool refuseQueue = false;
    bool singleSampled = false; // offers one sample per pixel only
    std::vector<kit::TextureDescriptor> textureRequests;

    std::string name() const override { return real_->name(); }
    bool isContextThread() const override { return real_->isContextThread(); }
    std::shared_ptr<kit::Buffer> makeBuffer(std::size_t length, const void* bytes) override
    {
        // The refused request is counted too: with `failBufferAt` at 2, the first call succeeds,
        // the second returns null and the third succeeds.
        if (++bufferRequests == failBufferAt) {
            return nullptr;
        }
        return real_->makeBuffer(length, bytes);
    }
    std::shared_ptr<kit::Texture> makeTexture(const kit::TextureDescriptor& d) override
    {
        // Recorded before the refusal, so the list also holds the refused description and its size
        // serves as the request number.
        textureRequests.push_back(d);
        if (static_cast<int>(textureRequests.size()) == failTextureAt) {
            return nullptr;
        }
        return real_->makeTexture(d);
    }
    std::shared_ptr<kit::SamplerState> makeSamplerState(const kit::SamplerDescriptor& d) override
    {
        return real_->makeSamplerState(d);
    }
    std::shared_ptr<kit::DepthStencilState>
    makeDepthStencilState(const kit::DepthStencilDescriptor& d) override
    {
        return real_->makeDepthStencilState(d);
    }
    std::shared_ptr<kit::CommandQueue> makeCommandQueue() override
    {
        return refuseQueue ? nullptr : real_->makeCommandQueue();
    }
    bool supportsTextureSampleCount(kit::PixelFormat format, std::uint32_t count) const override
    {
        // The flag can only take support away: a count of 1 still needs the real device's consent,
        // and any other count is turned down without asking it.
        return (count == 1 || !singleSampled) && real_->supportsTextureSampleCount(format, count);
    }
    // Answered from the flag alone, whatever the real device supports.
    bool supportsMemorylessStorage() const override { return memoryless; }
    std::shared_ptr<kit::ShaderLibrary> makeLibrary(const std::string& source) override
    {
        return real_->makeLibrary(source);
    }
    std::shared_ptr<kit::ShaderLibrary> makeLibrary(const std::filesystem::path& archive) override
    {
        return real_->makeLibrary(archive);
    }
    void writeLibraryArchive(const kit::ShaderLibrary& library, const std::filesystem::path& archive) override
    {
        real_->writeLibraryArchive(library, archive);
    }
    std::shared_ptr<kit::RenderPipelineState>
    makeRenderPipelineState(const kit::RenderPipelineDescriptor& d) override
    {
        if (++pipelineRequests == failPipelineAt) {
            return nullptr;
        }
        return real_->makeRenderPipelineState(d);
    }
    std::shared_ptr<kit::ComputePipelineState> makeComputePipelineState(const kit::ShaderLibrary& library,
                                                                        const std::string& name) override
    {
        return real_->makeComputePipelineState(library, name);
    }

  private:
    // Shared ownership keeps the wrapped device alive as long as the wrapper.
    std::shared_ptr<kit::Device> real_;
};
