// On a software rasteriser the render thread sets up the next buffer while the rasteriser's threads still
// shade the one before, instead of waiting for each to drain: a read-back then lands only once its buffer
// has finished, still with its own picture although the next buffer draws over the same target, and only
// when its buffer ran whole; buffers complete in commit order; stopping with a buffer still being shaded
// ends the thread without a part-written picture.
#include "HeadlessGpu.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "support/doubles/RenderThreadLatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A triangle over the whole target whose every pixel costs the rasteriser thousands of steps, so a
// 512 × 512 target keeps its threads busy for a good while after the draw has been set up; it comes out
// red.
constexpr const char* slowRedShaders = R"(
#ifdef VERTEX_covering
void main()
{
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0);
}
#endif
#ifdef FRAGMENT_slowRed
layout(location = 0) out vec4 result;
void main()
{
    float v = gl_FragCoord.x * 0.001 + gl_FragCoord.y * 0.0007;
    for (int i = 0; i < 1500; ++i) {
        v = fract(sin(v) * 43758.5453 + 0.1);
    }
    result = vec4(1.0, 0.0, v * 1e-6, 1.0);
}
#endif
)";

constexpr std::uint32_t slowSize = 512;
constexpr std::uint32_t readSize = 16;

struct OverlapRig {
    std::shared_ptr<kit::Device> device = headlessDevice();
    kit::MainQueue mainQueue;
    std::shared_ptr<kit::RenderThread> thread =
        std::make_shared<kit::RenderThread>(headlessGroup(), mainQueue);
    kit::CommandQueue queue{thread};
    std::shared_ptr<kit::Texture> texture;
    std::shared_ptr<kit::RenderPipelineState> slowRed;

    OverlapRig()
    {
        kit::TextureDescriptor d;
        d.width = d.height = slowSize;
        d.pixelFormat = kit::PixelFormat::rgba8Unorm;
        d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
        d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
        texture = device->makeTexture(d);
        auto library = device->makeLibrary(kit::BindingTable::glslDefinitions() + slowRedShaders);
        kit::RenderPipelineDescriptor p;
        p.library = library.get();
        p.vertexFunction = *library->function("covering");
        p.fragmentFunction = library->function("slowRed");
        p.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba8Unorm;
        slowRed = device->makeRenderPipelineState(p);
    }

    kit::RenderPassDescriptor pass(const char* label) const
    {
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        pass.colorAttachments[0].clearColor = {0, 1, 0, 1};
        pass.label = label;
        return pass;
    }

    void readBack(kit::CommandBuffer& buffer, std::vector<std::uint8_t>& pixels)
    {
        pixels.assign(std::size_t{readSize} * readSize * 4, 0);
        auto blit = buffer.makeBlitCommandEncoder("Read-back");
        blit.readBack(texture, readSize, readSize, pixels.data(), std::size_t{readSize} * 4);
        blit.endEncoding();
    }

    // The target drawn red slowly, then read back; `thenFail` adds a pass after the read-back that fails.
    std::shared_ptr<kit::CommandBuffer> slowFrame(std::vector<std::uint8_t>& pixels, bool thenFail = false)
    {
        auto buffer = queue.makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass("Slow red"));
        encoder.setRenderPipelineState(slowRed);
        encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        readBack(*buffer, pixels);
        if (thenFail) {
            auto failing = buffer->makeRenderCommandEncoder(pass("Draws without a pipeline"));
            failing.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
            failing.endEncoding();
        }
        return buffer;
    }

    // The same target cleared green and read back.
    std::shared_ptr<kit::CommandBuffer> greenFrame(std::vector<std::uint8_t>& pixels)
    {
        auto buffer = queue.makeCommandBuffer();
        buffer->makeRenderCommandEncoder(pass("Green")).endEncoding();
        readBack(*buffer, pixels);
        return buffer;
    }

    // Commits both and holds `second` as the render thread takes it up, `first` then being with the
    // rasteriser; returns once it is held.
    void commitHoldingTheSecond(kit::CommandBuffer& first, kit::CommandBuffer& second,
                                kit::RenderThreadLatch& latch)
    {
        auto taken = std::make_shared<int>(0);
        thread->setScheduledHandler([taken, &latch] {
            if (++*taken == 2) {
                latch.hold();
            }
        });
        first.commit();
        second.commit();
        latch.waitForEntries(1);
    }

    void drainUntilDone(const kit::CommandBuffer& buffer)
    {
        while (buffer.status() == kit::CommandBuffer::Status::committed) {
            if (mainQueue.drain() == 0) {
                std::this_thread::yield();
            }
        }
    }
};

bool allPixels(const std::vector<std::uint8_t>& pixels, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint8_t a)
{
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a) {
            return false;
        }
    }
    return true;
}

bool untouched(const std::vector<std::uint8_t>& pixels)
{
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

} // namespace

TEST(RenderThreadOverlap, TheNextBufferIsTakenUpWhileTheOneBeforeIsShadedAndEachReadBackKeepsItsOwnPicture)
{
    OverlapRig rig;
    if (!rig.device->isSoftwareRasterizer()) {
        GTEST_SKIP() << "a GPU's buffers run one after another as they always did";
    }
    ASSERT_NE(rig.slowRed, nullptr);
    std::vector<std::uint8_t> red, green;
    auto slow = rig.slowFrame(red);
    auto next = rig.greenFrame(green);
    // Runs on the render thread as it takes up each buffer: what the slow frame's memory held when the
    // green one was taken up.
    int taken = 0;
    bool redWrittenWhenNextTaken = false;
    rig.thread->setScheduledHandler([&] {
        if (++taken == 2) {
            redWrittenWhenNextTaken = !untouched(red);
        }
    });
    std::vector<std::string> completed;
    slow->addCompletedHandler([&](const kit::CommandBuffer&) { completed.emplace_back("slow"); });
    next->addCompletedHandler([&](const kit::CommandBuffer&) { completed.emplace_back("green"); });
    slow->commit();
    next->commit();
    rig.drainUntilDone(*next);

    EXPECT_FALSE(redWrittenWhenNextTaken) << "the green frame is set up while the slow one is still shaded";
    ASSERT_EQ(slow->status(), kit::CommandBuffer::Status::completed) << slow->error();
    ASSERT_EQ(next->status(), kit::CommandBuffer::Status::completed) << next->error();
    EXPECT_EQ(completed, (std::vector<std::string>{"slow", "green"})) << "completed in commit order";
    EXPECT_TRUE(allPixels(red, 255, 0, 0, 255)) << "the slow frame's own picture, although the green one "
                                                   "cleared the target after it; first pixel "
                                                << int(red[0]) << "," << int(red[1]) << "," << int(red[2]);
    EXPECT_TRUE(allPixels(green, 0, 255, 0, 255));
}

TEST(RenderThreadOverlap, ABufferThatFailsAfterItsReadBackLeavesTheMemoryUntouched)
{
    OverlapRig rig;
    if (!rig.device->isSoftwareRasterizer()) {
        GTEST_SKIP() << "a GPU's read-back is copied as it is met";
    }
    std::vector<std::uint8_t> red, green;
    auto failing = rig.slowFrame(red, true);
    auto next = rig.greenFrame(green);
    failing->commit();
    next->commit();
    rig.drainUntilDone(*next);

    EXPECT_EQ(failing->status(), kit::CommandBuffer::Status::error);
    EXPECT_NE(failing->error().find("before any pipeline"), std::string::npos) << failing->error();
    EXPECT_TRUE(untouched(red)) << "no picture from a buffer that failed; first pixel " << int(red[0]) << ","
                                << int(red[1]) << "," << int(red[2]) << "," << int(red[3]);
    ASSERT_EQ(next->status(), kit::CommandBuffer::Status::completed) << next->error();
    EXPECT_TRUE(allPixels(green, 0, 255, 0, 255)) << "the next buffer runs as ever";
}

TEST(RenderThreadOverlap, StoppingWhileABufferIsStillShadedEndsTheThreadWithoutAPartPicture)
{
    OverlapRig rig;
    kit::RenderThreadLatch latch;
    std::vector<std::uint8_t> red, green;
    auto slow = rig.slowFrame(red);
    auto held = rig.greenFrame(green);
    rig.commitHoldingTheSecond(*slow, *held, latch);

    bool joined = false;
    std::thread stopper([&] { joined = rig.thread->stop(std::numeric_limits<double>::infinity()); });
    while (!rig.thread->isStopping()) {
        std::this_thread::yield();
    }
    latch.release();
    stopper.join();
    EXPECT_TRUE(joined);
    EXPECT_FALSE(rig.thread->isRunning());
    // The slow frame may have finished before the stop was seen; either way its picture is whole or absent.
    if (slow->status() == kit::CommandBuffer::Status::completed) {
        EXPECT_TRUE(allPixels(red, 255, 0, 0, 255));
    } else {
        EXPECT_EQ(slow->status(), kit::CommandBuffer::Status::error);
        EXPECT_TRUE(untouched(red)) << "a stopped buffer's memory is left as it was";
    }
    EXPECT_EQ(held->status(), kit::CommandBuffer::Status::error) << "cut short by the stop";
    EXPECT_TRUE(untouched(green));
}

// Two owners on one thread, as a rest cover's world on the main world's: the one that ends first withdraws
// what it committed, a slow frame still being shaded among it, and the thread goes on for the other.
TEST(RenderThreadOverlap, WithdrawingEndsWhatWasCommittedWithoutAPartPictureAndTheThreadGoesOn)
{
    OverlapRig rig;
    kit::RenderThreadLatch latch;
    std::vector<std::uint8_t> red, green, after;
    auto slow = rig.slowFrame(red);
    auto held = rig.greenFrame(green);
    rig.commitHoldingTheSecond(*slow, *held, latch);

    bool letGo = false;
    std::thread withdrawer(
        [&] { letGo = rig.thread->withdrawCommitted(std::numeric_limits<double>::infinity()); });
    while (!rig.thread->isWithdrawing()) {
        std::this_thread::yield();
    }
    latch.release();
    withdrawer.join();
    EXPECT_TRUE(letGo);
    EXPECT_TRUE(rig.thread->isRunning()) << "the thread goes on for its other owner";
    EXPECT_FALSE(rig.thread->isStopping());
    EXPECT_FALSE(rig.thread->isWithdrawing());
    EXPECT_EQ(held->status(), kit::CommandBuffer::Status::error) << "cut short by the withdrawal";
    EXPECT_TRUE(untouched(green));
    // The slow frame may have finished before the withdrawal was seen; either way its picture is whole or
    // absent.
    if (slow->status() == kit::CommandBuffer::Status::completed) {
        EXPECT_TRUE(allPixels(red, 255, 0, 0, 255));
    } else {
        EXPECT_EQ(slow->status(), kit::CommandBuffer::Status::error);
        EXPECT_TRUE(untouched(red)) << "a withdrawn buffer's memory is left as it was";
    }

    // What is committed after the withdrawal runs whole.
    auto next = rig.greenFrame(after);
    next->commit();
    rig.drainUntilDone(*next);
    ASSERT_EQ(next->status(), kit::CommandBuffer::Status::completed) << next->error();
    EXPECT_TRUE(allPixels(after, 0, 255, 0, 255));
}
