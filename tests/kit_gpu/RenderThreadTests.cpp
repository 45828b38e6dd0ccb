// Command buffers run on a render thread of their own: the recording thread stays free while one runs, the
// finished buffer comes back through the main queue and completes on the recording thread, a buffer beyond
// the thread's room fails at once, and stopping ends the thread after its current pass. Render targets cost
// the recording thread nothing: their memory is had on the render thread, where they are first drawn.
#include "BusyShaders.hpp"
#include "HeadlessGpu.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "kit/gpu/gl/GlTexture.hpp"
#include "support/doubles/RenderThreadLatch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RenderThreadRig {
    // The program's device on this thread, and the render thread's context in its group.
    std::shared_ptr<kit::GpuShareGroup> group = headlessGroup();
    std::shared_ptr<kit::Device> device = headlessDevice();
    kit::MainQueue mainQueue;
    std::shared_ptr<kit::RenderThread> thread = std::make_shared<kit::RenderThread>(group, mainQueue);
    kit::CommandQueue queue{thread};
    kit::RenderThreadLatch latch;

    std::shared_ptr<kit::Texture> target(std::uint32_t size,
                                         kit::PixelFormat format = kit::PixelFormat::rgba8Unorm)
    {
        kit::TextureDescriptor d;
        d.width = d.height = size;
        d.pixelFormat = format;
        d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
        d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
        return device->makeTexture(d);
    }

    // A frame: the target cleared to `red`, read back into `pixels` at `size` × `size`.
    std::shared_ptr<kit::CommandBuffer> frame(const std::shared_ptr<kit::Texture>& texture, double red,
                                              std::vector<std::uint8_t>& pixels, std::uint32_t size,
                                              const std::shared_ptr<kit::Texture>& depth = nullptr)
    {
        pixels.assign(std::size_t{size} * size * 4, 0);
        auto buffer = queue.makeCommandBuffer();
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        pass.colorAttachments[0].clearColor = {red, 0, 0, 1};
        pass.depthAttachment.texture = depth;
        pass.label = "Clear";
        buffer->makeRenderCommandEncoder(pass).endEncoding();
        auto blit = buffer->makeBlitCommandEncoder("Read-back");
        blit.readBack(texture, size, size, pixels.data(), std::size_t{size} * 4);
        blit.endEncoding();
        return buffer;
    }

    // Draws a triangle over all of `texture` (8 × 8) with `pipeline` on the render thread and returns the
    // picture read back; empty when the buffer failed.
    std::vector<std::uint8_t> drawWith(const std::shared_ptr<kit::RenderPipelineState>& pipeline,
                                       const std::shared_ptr<kit::Texture>& texture)
    {
        std::vector<std::uint8_t> pixels(8 * 8 * 4, 0);
        auto buffer = queue.makeCommandBuffer();
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        drawCovering(encoder, pipeline, {0.2f, 0.4f, 0.6f, 1});
        encoder.endEncoding();
        auto blit = buffer->makeBlitCommandEncoder("Read-back");
        blit.readBack(texture, 8, 8, pixels.data(), 8 * 4);
        blit.endEncoding();
        buffer->commit();
        drainUntilDone(*buffer);
        return buffer->status() == kit::CommandBuffer::Status::completed ? pixels
                                                                         : std::vector<std::uint8_t>{};
    }

    // Runs the main queue until `buffer` has completed: the render thread posts its poll there.
    void drainUntilDone(const kit::CommandBuffer& buffer)
    {
        while (buffer.status() == kit::CommandBuffer::Status::committed) {
            if (mainQueue.drain() == 0) {
                std::this_thread::yield();
            }
        }
    }
};

TEST(RenderThread, TheRecordingThreadRunsItsQueueWhileABufferIsHeldAndTheResultComesBackThroughIt)
{
    RenderThreadRig rig;
    ASSERT_TRUE(rig.thread->isRunning());
    rig.latch.holdEachBufferOf(*rig.thread);
    const auto texture = rig.target(8);
    std::vector<std::uint8_t> pixels;
    const auto buffer = rig.frame(texture, 1.0, pixels, 4);
    std::thread::id completedOn;
    buffer->addCompletedHandler([&](const kit::CommandBuffer&) { completedOn = std::this_thread::get_id(); });
    buffer->commit();
    rig.latch.waitForEntries(1);

    // The frame is held on the render thread; the main thread's queue still runs its work.
    bool ran = false;
    rig.mainQueue.post([&ran] { ran = true; });
    rig.mainQueue.drain();
    EXPECT_TRUE(ran) << "the main thread is free while the frame is drawn";
    rig.thread->poll();
    EXPECT_EQ(buffer->status(), kit::CommandBuffer::Status::committed) << "nothing completes while held";
    EXPECT_EQ(pixels[0], 0) << "the picture is not read back yet";
    EXPECT_NE(rig.latch.thread, std::this_thread::get_id());
    EXPECT_EQ(rig.latch.thread, rig.thread->threadID());

    rig.latch.release();
    rig.drainUntilDone(*buffer);
    EXPECT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    EXPECT_EQ(completedOn, std::this_thread::get_id()) << "handlers run on the thread that added them";
    EXPECT_EQ(pixels[0], 255) << "the cleared red, read back on the render thread";
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);
    ASSERT_EQ(buffer->passTimes().size(), 2u) << "one time per pass";
    for (const auto& time : buffer->passTimes()) {
        EXPECT_GE(time.cpuMilliseconds, 0);
        EXPECT_GE(time.gpuMilliseconds, 0);
    }
}

TEST(RenderThread, ABufferBeyondItsRoomFailsAtOnceInsteadOfWaiting)
{
    RenderThreadRig rig;
    rig.latch.holdEachBufferOf(*rig.thread);
    const auto texture = rig.target(4);
    std::vector<std::vector<std::uint8_t>> pixels(kit::RenderThread::capacity + 1);
    std::vector<std::shared_ptr<kit::CommandBuffer>> buffers;
    for (std::size_t i = 0; i < kit::RenderThread::capacity; ++i) {
        buffers.push_back(rig.frame(texture, 0.5, pixels[i], 2));
        buffers.back()->commit();
    }
    auto extra = rig.frame(texture, 0.5, pixels.back(), 2);
    extra->commit();
    EXPECT_EQ(extra->status(), kit::CommandBuffer::Status::error) << "refused, not queued";
    rig.latch.release();
    rig.drainUntilDone(*buffers.back());
    for (const auto& buffer : buffers) {
        EXPECT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    }
}

TEST(RenderThread, StoppingEndsTheThreadAfterItsCurrentPassAndFailsWhatItLeftOut)
{
    RenderThreadRig rig;
    rig.latch.holdEachBufferOf(*rig.thread);
    const auto texture = rig.target(4);
    std::vector<std::uint8_t> first, second;
    auto running = rig.frame(texture, 1.0, first, 2);
    auto queued = rig.frame(texture, 1.0, second, 2);
    running->commit();
    queued->commit();
    rig.latch.waitForEntries(1);

    // The stop is asked while the first buffer is held; let go, the thread ends without the second.
    bool joined = false;
    std::thread stopper([&] { joined = rig.thread->stop(std::numeric_limits<double>::infinity()); });
    while (!rig.thread->isStopping()) {
        std::this_thread::yield();
    }
    rig.latch.release();
    stopper.join();
    EXPECT_TRUE(joined);
    EXPECT_FALSE(rig.thread->isRunning());
    EXPECT_NE(running->status(), kit::CommandBuffer::Status::committed)
        << "completed or cut short, never left";
    EXPECT_EQ(queued->status(), kit::CommandBuffer::Status::error) << "left out";
    std::vector<std::uint8_t> late;
    auto after = rig.frame(texture, 1.0, late, 2);
    after->commit();
    EXPECT_EQ(after->status(), kit::CommandBuffer::Status::error) << "a stopped thread takes nothing more";
    EXPECT_EQ(late[0], 0);
}

const kit::GlTexture& glTexture(const std::shared_ptr<kit::Texture>& texture)
{
    return dynamic_cast<const kit::GlTexture&>(*texture);
}

std::string glLabel(GLuint name)
{
    char text[64] = {};
    GLsizei length = 0;
    glGetObjectLabel(GL_TEXTURE, name, sizeof text, &length, text);
    return std::string(text, static_cast<std::size_t>(length));
}

TEST(RenderThread, TargetsMadeWithoutAContextGetTheirMemoryOnTheRenderThreadAndGoOnTheirOwnContext)
{
    RenderThreadRig rig;
    // A thread with no GL context at all describes the targets and names one; no GL call may happen there.
    std::shared_ptr<kit::Texture> color, depth, oversized;
    std::string refusal;
    std::thread maker([&] {
        try {
            color = rig.target(8);
            depth = rig.target(8, kit::PixelFormat::depth32Float);
            oversized = rig.target(1u << 20);
            color->setLabel("Made without a context");
        } catch (const std::exception& error) {
            refusal = error.what();
        }
    });
    maker.join();
    ASSERT_TRUE(refusal.empty()) << refusal;
    ASSERT_TRUE(color && depth) << "targets for the GPU alone may be made on any thread";
    EXPECT_EQ(oversized, nullptr) << "the description is still checked against the context's limits";
    EXPECT_FALSE(glTexture(color).hasStorage()) << "no memory is had where the target is made";
    EXPECT_FALSE(glTexture(depth).hasStorage());

    std::vector<std::uint8_t> pixels;
    auto buffer = rig.frame(color, 1.0, pixels, 8, depth);
    buffer->commit();
    rig.drainUntilDone(*buffer);
    ASSERT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    EXPECT_TRUE(glTexture(color).hasStorage()) << "made by the render thread, the only one that drew";
    EXPECT_TRUE(glTexture(depth).hasStorage());
    EXPECT_EQ(pixels[0], 255) << "drawn and read back on the render thread";
    EXPECT_EQ(pixels[3], 255);

    // The device's own context sees what the render thread made and drew, under the label given before.
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    color->getBytes(texels.data(), 8 * 4, 0, {0, 0, 0, 8, 8, 1}, 0, 0);
    EXPECT_EQ(texels[4 * 63], 255);
    EXPECT_EQ(texels[4 * 63 + 1], 0);
    const GLuint name = glTexture(color).name();
    EXPECT_EQ(glLabel(name), "Made without a context");

    // The last reference goes on a thread without a context (the finished buffer handed its own back when
    // the queue took it up again): the name is deleted on the device's context once that thread next makes
    // something, and not before.
    buffer.reset();
    rig.queue.makeCommandBuffer();
    std::thread dropper([texture = std::move(color)]() mutable { texture.reset(); });
    dropper.join();
    EXPECT_TRUE(glIsTexture(name)) << "not deleted off its context";
    EXPECT_NE(rig.device->makeBuffer(16), nullptr);
    EXPECT_FALSE(glIsTexture(name)) << "deleted on the device's context";
}

TEST(RenderThread, RenewingItsContextLetsGoOfWhatTheDriverCompiledThereAndTheThreadDrawsOnInTheNewOne)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    RenderThreadRig rig;
    if (!rig.device->isSoftwareRasterizer()) {
        GTEST_SKIP() << "a GPU driver holds its programs its own way";
    }
    // Sources of their own, so the driver's shader cache on disk answers for none of them.
    const int seed = static_cast<int>(std::random_device{}() % 1000000) * 10;
    std::vector<std::shared_ptr<kit::RenderPipelineState>> pipelines;
    for (int i = 0; i < 5; ++i) {
        pipelines.push_back(busyPipeline(*rig.device, seed + i));
    }
    const auto target = rig.target(8);
    // The thread's context and the rasteriser's one-time state come with the first draw.
    ASSERT_FALSE(rig.drawWith(pipelines[0], target).empty());
    const auto before = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse());
    std::vector<std::vector<std::uint8_t>> pictures;
    for (std::size_t i = 1; i < pipelines.size(); ++i) {
        pictures.push_back(rig.drawWith(pipelines[i], target));
        ASSERT_FALSE(pictures.back().empty()) << "draw " << i;
    }
    const std::ptrdiff_t compiled = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
    ASSERT_GT(compiled, 0);

    // A frame committed before the renewal runs in the old context, the one after in the new.
    std::vector<std::uint8_t> cleared;
    auto last = rig.frame(target, 1.0, cleared, 8);
    last->commit();
    rig.thread->renewContext();
    const auto again = rig.drawWith(pipelines[1], target);
    ASSERT_EQ(last->status(), kit::CommandBuffer::Status::completed) << last->error();
    EXPECT_EQ(cleared[0], 255) << "the buffer before the renewal ran whole";
    EXPECT_EQ(rig.thread->contextRenewals(), 1u);
    EXPECT_TRUE(rig.thread->isRunning());
    EXPECT_EQ(again, pictures[0]) << "the same program draws the same picture in the new context";

    // Left: one program compiled in the new context, where one was in the old.
    const std::ptrdiff_t kept = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
    RecordProperty("compiled_bytes", std::to_string(compiled));
    RecordProperty("kept_after_renewal_bytes", std::to_string(kept));
    EXPECT_LT(kept, compiled / 2) << "compiled for four programs: " << compiled / 1e6
                                  << " MB; still held after the renewal and one draw: " << kept / 1e6
                                  << " MB";
}

} // namespace
