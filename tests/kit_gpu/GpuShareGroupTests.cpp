/*
 * Checks that buffers and pipelines built on a share group's worker thread can be used from other
 * OpenGL contexts of that group. The helpers submit a job and block until its completion callback
 * answers, then hand the result to a fresh thread that makes its own context and device, uses the
 * object and reads the outcome back. Helper threads are joined before their results are returned,
 * which is why they may capture locals by reference. The tests also cover separate groups and a
 * job that throws.
 */
#include "FlatShaders.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/TextureDescriptor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Four different words, so a copy that is short, shifted or left at zero does not compare equal.
constexpr std::array<std::uint32_t, 4> pattern = {0xC0FFEEu, 7u, 0xFFFFFFFFu, 42u};

// What a worker job leaves behind: the buffer it made, and the id of the thread it ran on, which
// lets tests tell workers apart.
struct Built {
    std::shared_ptr<kit::Buffer> buffer;
    std::thread::id thread;
};

// Builds a buffer on the group's worker and waits for the fenced answer.
Built buildOnWorker(kit::GpuShareGroup& group)
{
    auto built = std::make_shared<Built>();
    // Captured by reference in the completion callback. That works because this function does not
    // return before the callback has set the value.
    std::promise<std::exception_ptr> answered;
    group.submit(
        [built](kit::Device& device) {
            built->buffer = device.makeBuffer(sizeof pattern, pattern.data());
            built->thread = std::this_thread::get_id();
        },
        [&answered](std::exception_ptr error) { answered.set_value(error); });
    // Waiting here orders the job's writes to built before the read below. A failed job is only
    // recorded, and the buffer may then be null, so callers check it.
    EXPECT_EQ(answered.get_future().get(), nullptr);
    return *built;
}

// On a thread of its own (a thread owns one current context), a new context of the group copies the worker's
// buffer into one of its own and reads the copy back.
std::array<std::uint32_t, 4> readThroughNewContext(kit::GpuShareGroup& group,
                                                   std::shared_ptr<kit::Buffer> source)
{
    // Starts as zeros, so a copy that never happens cannot pass for the pattern.
    std::array<std::uint32_t, 4> read{};
    std::thread reader([&] {
        // The context is made on the thread that will use it, because an OpenGL context is current
        // on one thread at a time.
        auto device = kit::Device::makeOpenGL(group.makeContext());
        auto copy = device->makeBuffer(sizeof pattern);
        auto queue = device->makeCommandQueue();
        auto commands = queue->makeCommandBuffer();
        auto blit = commands->makeBlitCommandEncoder();
        // The source belongs to the worker's context and the destination to this one. A correct
        // copy shows that the new context sees both the buffer object and its contents.
        blit.copyFromBuffer(source, 0, copy, 0, sizeof pattern);
        blit.endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::memcpy(read.data(), copy->contents(), sizeof read);
        // Both references go while the device, and with it this thread's context, still exists.
        copy.reset();
        commands.reset();
    });
    reader.join();
    return read;
}

// A flat pipeline built on the group's worker, as a shared set is.
std::shared_ptr<kit::RenderPipelineState> flatPipelineOnWorker(kit::GpuShareGroup& group)
{
    std::shared_ptr<kit::RenderPipelineState> pipeline;
    std::promise<std::exception_ptr> answered;
    group.submit(
        [&pipeline](kit::Device& device) {
            // The job's own reference to the library ends with the job, so the pipeline is drawn
            // with after that. The descriptor holds a plain pointer, which must be valid only
            // while the pipeline is made.
            auto library = device.makeLibrary(kit::BindingTable::glslDefinitions() + flatShaders);
            kit::RenderPipelineDescriptor d;
            d.library = library.get();
            d.vertexFunction = *library->function("corners");
            d.fragmentFunction = library->function("flat");
            // No depth format is set, to match the drawing pass below, which has no depth
            // attachment.
            d.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba8Unorm;
            pipeline = device.makeRenderPipelineState(d);
        },
        [&answered](std::exception_ptr error) { answered.set_value(error); });
    EXPECT_EQ(answered.get_future().get(), nullptr);
    return pipeline;
}

// On a thread of its own, a new context of the group fills a whole 8 × 8 target with the pipeline's colour
// and reads the target's texels back.
std::vector<std::uint32_t> drawThroughNewContext(kit::GpuShareGroup& group,
                                                 std::shared_ptr<kit::RenderPipelineState> pipeline)
{
    // Zeroed texels differ from opaque blue, so a draw or read that fails cannot go unnoticed.
    std::vector<std::uint32_t> texels(8 * 8);
    std::thread drawer([&] {
        auto device = kit::Device::makeOpenGL(group.makeContext());
        kit::TextureDescriptor d;
        d.pixelFormat = kit::PixelFormat::rgba8Unorm;
        d.width = d.height = 8;
        d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
        d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
        // The target is made in the drawing context itself; only the pipeline comes from the
        // worker. OpenGL shares programs within a group but not framebuffers or vertex arrays, so
        // those must exist per context.
        auto target = device->makeTexture(d);
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
        auto queue = device->makeCommandQueue();
        auto commands = queue->makeCommandBuffer();
        auto encoder = commands->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(pipeline);
        // One oversized triangle whose long edge passes through the corner (1, 1), so all 64
        // texels are covered.
        const std::array<float, 12> cover = {-1, -1, 0, 1, -1, 3, 0, 1, 3, -1, 0, 1};
        encoder.setVertexBytes(cover.data(), sizeof cover, 0);
        const float blue[4] = {0, 0, 1, 1};
        encoder.setFragmentBytes(blue, sizeof blue, 0);
        encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        EXPECT_EQ(commands->status(), kit::CommandBuffer::Status::completed) << commands->error();
        // Rows are 8 texels of 4 bytes. The read comes after the wait, when the drawing is
        // finished.
        target->getBytes(texels.data(), 8 * 4, 0, {0, 0, 0, 8, 8, 1}, 0, 0);
        target.reset();
        commands.reset();
    });
    drawer.join();
    return texels;
}

} // namespace

TEST(GpuShareGroup, ObjectsBuiltOnTheWorkerAreUsableInEveryContextOfTheGroup)
{
    auto group = kit::GpuShareGroup::headless();
    const Built built = buildOnWorker(*group);
    ASSERT_TRUE(built.buffer);
    EXPECT_NE(built.thread, std::this_thread::get_id()) << "built off the caller's thread";
    EXPECT_EQ(readThroughNewContext(*group, built.buffer), pattern);
    // The first reading context has ended by now, so this also shows that its end did not take the
    // shared buffer with it.
    EXPECT_EQ(readThroughNewContext(*group, built.buffer), pattern) << "a second context of the group too";
    EXPECT_EQ(buildOnWorker(*group).thread, built.thread) << "one worker per group";
}

TEST(GpuShareGroup, TwoGroupsHaveTheirOwnIdsWorkersAndObjects)
{
    auto first = kit::GpuShareGroup::headless();
    auto second = kit::GpuShareGroup::headless();
    EXPECT_NE(first->id(), second->id());
    // Both groups stay alive during the comparison, since the id of an ended thread may be given
    // to a new one.
    const Built a = buildOnWorker(*first);
    const Built b = buildOnWorker(*second);
    EXPECT_NE(a.thread, b.thread);
    EXPECT_EQ(readThroughNewContext(*first, a.buffer), pattern);
    EXPECT_EQ(readThroughNewContext(*second, b.buffer), pattern);
}

TEST(GpuShareGroup, AFailingJobReachesDoneWithItsErrorAndTheWorkerGoesOn)
{
    auto group = kit::GpuShareGroup::headless();
    std::promise<std::exception_ptr> answered;
    // The exception leaves the job on the worker thread and arrives here as an exception_ptr,
    // passed through the same callback that reports success with null.
    group->submit([](kit::Device&) { throw std::runtime_error("no room"); },
                  [&answered](std::exception_ptr error) { answered.set_value(error); });
    const auto error = answered.get_future().get();
    // This must be fatal, because rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    // A later job that still delivers a buffer shows that the worker outlived the exception.
    EXPECT_TRUE(buildOnWorker(*group).buffer);
}

TEST(GpuShareGroup, APipelineBuiltOnTheWorkerDrawsInEveryContextOfTheGroup)
{
    auto group = kit::GpuShareGroup::headless();
    const auto pipeline = flatPipelineOnWorker(*group);
    ASSERT_TRUE(pipeline);
    // Opaque blue as RGBA bytes read as one little-endian word.
    const std::vector<std::uint32_t> blue(8 * 8, 0xFFFF0000u);
    // Compares the whole target, so a single texel left at the clear colour fails the test.
    EXPECT_EQ(drawThroughNewContext(*group, pipeline), blue);
    EXPECT_EQ(drawThroughNewContext(*group, pipeline), blue) << "a second context of the group too";
}
