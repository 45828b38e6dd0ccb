// Where a software rasteriser's programs are held. It keeps a translated copy of a program for each context
// that draws with it, besides the one made where the program was linked; a library built on the group's
// worker and drawn on another context must not be held twice for that. Measured as the allocator's bytes in
// use, which the machine's load does not change.
#include "BusyShaders.hpp"
#include "FlatShaders.hpp"

#include "kit/foundation/MemoryArenas.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/TextureDescriptor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <future>
#include <string>
#include <thread>

namespace {

// Fills an 8 × 8 target with `pipeline` on `device`'s context; returns whether the GPU completed it.
bool drawOnce(kit::Device& device, const std::shared_ptr<kit::RenderPipelineState>& pipeline)
{
    kit::TextureDescriptor d;
    d.pixelFormat = kit::PixelFormat::rgba8Unorm;
    d.width = d.height = 8;
    d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = device.makeTexture(d);
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    auto queue = device.makeCommandQueue();
    auto commands = queue->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(pass);
    drawCovering(encoder, pipeline, {0, 0, 1, 1});
    encoder.endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    return commands->status() == kit::CommandBuffer::Status::completed;
}

// On a thread of its own with a new context of the group: `prepare` gives the pipeline (built there or
// taken from elsewhere), which then draws once. Returns the bytes in use the preparing and the drawing
// added, read while that context still exists; the context's own bookkeeping is left out.
std::ptrdiff_t
drawnOnNewContext(kit::GpuShareGroup& group,
                  const std::function<std::shared_ptr<kit::RenderPipelineState>(kit::Device&)>& prepare)
{
    std::ptrdiff_t grown = 0;
    std::thread drawer([&] {
        auto device = kit::Device::makeOpenGL(group.makeContext());
        const auto before = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse());
        auto pipeline = prepare(*device);
        EXPECT_TRUE(drawOnce(*device, pipeline));
        grown = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
    });
    drawer.join();
    return grown;
}

std::shared_ptr<kit::RenderPipelineState> busyPipelineOnWorker(kit::GpuShareGroup& group, int seed)
{
    std::shared_ptr<kit::RenderPipelineState> pipeline;
    std::promise<std::exception_ptr> answered;
    group.submit([&pipeline, seed](kit::Device& device) { pipeline = busyPipeline(device, seed); },
                 [&answered](std::exception_ptr error) { answered.set_value(error); });
    EXPECT_EQ(answered.get_future().get(), nullptr);
    return pipeline;
}

} // namespace

TEST(ProgramPlacement, AProgramBuiltOnTheWorkerAndDrawnOnAnotherContextIsHeldOnceOnASoftwareRasteriser)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    auto group = kit::GpuShareGroup::headless();
    const int seed = static_cast<int>(std::random_device{}() % 1000000) * 5;
    // The compiler's and the rasteriser's one-time state, on the worker and on a drawing context alike.
    const auto warm = busyPipelineOnWorker(*group, seed);
    bool software = false;
    drawnOnNewContext(*group, [&](kit::Device& device) {
        software = device.isSoftwareRasterizer();
        return warm;
    });
    if (!software) {
        GTEST_SKIP() << "a GPU driver holds its programs its own way";
    }

    // Each figure is the larger of two tries: another test's objects going away meanwhile lower one.
    std::ptrdiff_t oneContext = 0;
    std::ptrdiff_t twoContexts = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int own = seed + 1 + 2 * attempt;
        // The same program linked and drawn on one context: what one copy of everything costs.
        oneContext = std::max(oneContext, drawnOnNewContext(*group, [own](kit::Device& device) {
                                  return busyPipeline(device, own);
                              }));
        // Linked on the worker, drawn on another context, as the world's programs are.
        const auto before = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse());
        const auto fromWorker = busyPipelineOnWorker(*group, own + 1);
        const std::ptrdiff_t onWorker = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
        twoContexts = std::max(
            twoContexts, onWorker + drawnOnNewContext(*group, [&](kit::Device&) { return fromWorker; }));
    }

    RecordProperty("one_context_bytes", std::to_string(oneContext));
    RecordProperty("two_contexts_bytes", std::to_string(twoContexts));
    ASSERT_GT(oneContext, 0);
    EXPECT_LT(double(twoContexts), 1.15 * double(oneContext))
        << "linked and drawn on one context: " << oneContext / 1e6
        << " MB; linked on the worker and drawn on "
        << "another: " << twoContexts / 1e6 << " MB";
}
