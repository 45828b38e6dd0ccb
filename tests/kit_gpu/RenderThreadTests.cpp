// Command buffers run on a render thread of their own: the recording thread stays free while one runs, the
// finished buffer comes back through the main queue and completes on the recording thread, a buffer beyond
// the thread's room fails at once, and stopping ends the thread after its current pass. Render targets cost
// the recording thread nothing: their memory is had on the render thread, where they are first drawn.
#include "HeadlessGpu.hpp"

#include "kit/foundation/MainQueue.hpp"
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

} // namespace
