/*
 * Drives the GL device through its public calls: textures and buffers are made, filled, drawn into
 * or written by kernels, then read back and compared with values worked out on the CPU. GPU work
 * follows one path: a queue makes a command buffer, an encoder records into it and is ended, and
 * the buffer is committed and then waited for or polled. Two tests look beneath that interface,
 * casting to GlTexture and GlExecutor to see when storage exists and how many framebuffers are
 * kept. The others cover refused descriptions, the rule that ties GL objects to the context's
 * thread, shader errors and library archives.
 */
#include "HeadlessGpu.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/ShaderCompileError.hpp"
#include "kit/gpu/gl/GlExecutor.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using kit::TextureDescriptor;
using Type = TextureDescriptor::Type;

std::string preludeAnd(const std::string& body)
{
    // The definitions go first because the bodies use binding macros such as KERNEL_IMAGE(0),
    // which must be defined before the compiler reaches them.
    return kit::BindingTable::glslDefinitions() + body;
}

// Clears `texture` to `colour` in a render pass of its own and waits for it.
void clearInto(kit::CommandQueue& queue, const std::shared_ptr<kit::Texture>& texture,
               kit::RenderPassDescriptor::ClearColor colour)
{
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = texture;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = colour;
    auto buffer = queue.makeCommandBuffer();
    // Nothing is drawn: the encoder is ended at once, and the load action alone does the clearing.
    buffer->makeRenderCommandEncoder(pass).endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    // A failed ASSERT leaves only this helper, so the calling test carries on with its own checks.
    ASSERT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
}

TEST(GlDevice, VolumeUploadReadsBackByteForByte)
{
    auto device = headlessDevice();
    TextureDescriptor d;
    d.type = Type::type3D;
    d.pixelFormat = kit::PixelFormat::rg8Unorm;
    d.width = 32;
    d.height = 16;
    d.depth = 8;
    auto texture = device->makeTexture(d);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> bytes(32 * 16 * 8 * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // i * 7 repeats every 256 bytes, so on its own it would make all slices alike. The i / 512
        // term sets them apart: slice z starts with the value 2z, and a swapped slice shows.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 512);
    }
    // The strides are in bytes: 32 texels of 2 bytes make a row of 64, and 16 rows make a slice of
    // 1024.
    texture->replaceRegion({0, 0, 0, 32, 16, 8}, 0, 0, bytes.data(), 64, 1024);
    std::vector<std::uint8_t> back(bytes.size());
    texture->getBytes(back.data(), 64, 1024, {0, 0, 0, 32, 16, 8}, 0, 0);
    EXPECT_EQ(back, bytes);

    // A sub-box into a tighter layout: texel (x, y, z) of the box is texel (x+3, y+2, z+5) of the volume.
    std::vector<std::uint8_t> box(4 * 3 * 2 * 2);
    // The region is origin, then size. The box's first texel comes from byte 5 * 1024 + 2 * 64 + 3
    // * 2 = 5254 of the volume, and its own strides are 4 * 2 = 8 and 8 * 3 = 24.
    texture->getBytes(box.data(), 8, 24, {3, 2, 5, 4, 3, 2}, 0, 0);
    for (std::uint32_t z = 0; z < 2; ++z) {
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x) {
                for (std::uint32_t c = 0; c < 2; ++c) {
                    EXPECT_EQ(box[z * 24 + y * 8 + x * 2 + c],
                              bytes[(z + 5) * 1024 + (y + 2) * 64 + (x + 3) * 2 + c]);
                }
            }
        }
    }
    // Columns 30 to 33 run past the width of 32. The read must throw, not be cut to fit.
    EXPECT_THROW(texture->getBytes(box.data(), 8, 24, {30, 0, 0, 4, 1, 1}, 0, 0), kit::GpuError);
}

TEST(GlDevice, EveryTextureKindIsMadeAndInvalidOnesAreRefused)
{
    auto device = headlessDevice();
    using Storage = TextureDescriptor::StorageMode;
    // Textures for the GPU alone are checked without GL, so on a thread with no context: the same answers.
    for (const Storage storage : {Storage::shared, Storage::privateStorage}) {
        // Gives back whatever makeTexture answers, null for a refusal, so one table of cases
        // serves both storage modes.
        auto make = [&](Type type, kit::PixelFormat format, std::uint32_t w, std::uint32_t h,
                        std::uint32_t mips, std::uint32_t samples = 1, std::uint32_t slices = 1) {
            TextureDescriptor d;
            d.type = type;
            d.pixelFormat = format;
            d.width = w;
            d.height = h;
            d.mipmapLevelCount = mips;
            d.sampleCount = samples;
            d.arrayLength = slices;
            d.depth = type == Type::type3D ? 4 : 1;
            d.storageMode = storage;
            if (storage == Storage::shared) {
                return device->makeTexture(d);
            }
            std::shared_ptr<kit::Texture> made;
            // The thread is joined before the statement ends, so the captured references stay
            // valid and `made` is read without a race. An exception escaping the thread would end
            // the process, so a refusal has to arrive as null.
            std::thread([&] { made = device->makeTexture(d); }).join();
            return made;
        };
        using F = kit::PixelFormat;
        const char* label = storage == Storage::shared ? "shared" : "private, made without a context";
        // Seven levels is the longest chain for a longer side of 64: 64, 32, 16, 8, 4, 2, 1.
        EXPECT_NE(make(Type::type2D, F::bgra8Unorm, 64, 32, 7), nullptr) << label;
        EXPECT_NE(make(Type::typeCube, F::rgba16Float, 64, 64, 7), nullptr) << label;
        EXPECT_NE(make(Type::type2DArray, F::rgba16Float, 64, 64, 7, 1, 2), nullptr) << label;
        EXPECT_NE(make(Type::type2DMultisample, F::rgba16Float, 64, 64, 1, 4), nullptr) << label;
        EXPECT_NE(make(Type::type2DMultisample, F::depth32Float, 64, 64, 1, 4), nullptr) << label;
        EXPECT_NE(make(Type::type2D, F::depth32Float, 64, 64, 1), nullptr) << label;
        EXPECT_NE(make(Type::type3D, F::rg8Unorm, 64, 64, 1), nullptr) << label;

        // From here each description breaks a rule and must give null: a zero width, a cube that
        // isn't square, a level too many, samples on a type that isn't multisampled, 64 samples,
        // no format, and a side or slice count of 1,048,576.
        EXPECT_EQ(make(Type::type2D, F::rgba8Unorm, 0, 32, 1), nullptr) << label;
        EXPECT_EQ(make(Type::typeCube, F::rgba16Float, 64, 32, 1), nullptr) << label;
        EXPECT_EQ(make(Type::type2D, F::rgba8Unorm, 64, 64, 8), nullptr) << label; // 64 has 7 levels
        EXPECT_EQ(make(Type::type2D, F::rgba8Unorm, 64, 64, 1, 4), nullptr) << label;
        EXPECT_EQ(make(Type::type2DMultisample, F::rgba8Unorm, 64, 64, 1, 64), nullptr) << label;
        EXPECT_EQ(make(Type::type2DMultisample, F::depth32Float, 64, 64, 1, 64), nullptr) << label;
        EXPECT_EQ(make(Type::type2D, F::invalid, 64, 64, 1), nullptr) << label;
        EXPECT_EQ(make(Type::type2D, F::rgba8Unorm, 1u << 20, 4, 1), nullptr) << label;
        EXPECT_EQ(make(Type::type2DArray, F::rgba8Unorm, 4, 4, 1, 1, 1u << 20), nullptr) << label;
    }
}

TEST(GlDevice, ATextureForTheGpuAloneGetsItsMemoryFromItsFirstUse)
{
    auto device = headlessDevice();
    auto queue = device->makeCommandQueue();
    TextureDescriptor d;
    d.width = d.height = 4;
    d.usage = TextureDescriptor::renderTarget | TextureDescriptor::shaderRead;
    d.storageMode = TextureDescriptor::StorageMode::privateStorage;
    const std::vector<std::uint8_t> green = [] {
        std::vector<std::uint8_t> texels(4 * 4 * 4, 0);
        for (std::size_t i = 1; i < texels.size(); i += 4) {
            // Starting at 1 and stepping by 4, this sets bytes 1 and 3 of each texel, green and
            // alpha in both RGBA and BGRA order. The descriptor leaves the format at its default,
            // so the check must not depend on that order.
            texels[i] = texels[i + 2] = 255;
        }
        return texels;
    }();
    enum class FirstUse { drawnInto, uploaded, readBack };
    for (const FirstUse use : {FirstUse::drawnInto, FirstUse::uploaded, FirstUse::readBack}) {
        auto texture = device->makeTexture(d);
        ASSERT_NE(texture, nullptr);
        // Casting a reference throws if the texture is of another class, so there is no null to
        // test for.
        const auto& gl = dynamic_cast<const kit::GlTexture&>(*texture);
        EXPECT_FALSE(gl.hasStorage()) << static_cast<int>(use);
        std::vector<std::uint8_t> back(green.size());
        switch (use) {
        case FirstUse::drawnInto: {
            clearInto(*queue, texture, {0, 1, 0, 1});
            texture->getBytes(back.data(), 16, 0, {0, 0, 0, 4, 4, 1}, 0, 0);
            EXPECT_EQ(back[1], 255);
            EXPECT_EQ(back[3], 255);
            break;
        }
        case FirstUse::uploaded:
            // Uploads keep their rules: on the context's thread, into storage made there and then.
            texture->replaceRegion({0, 0, 0, 4, 4, 1}, 0, 0, green.data(), 16, 0);
            texture->getBytes(back.data(), 16, 0, {0, 0, 0, 4, 4, 1}, 0, 0);
            EXPECT_EQ(back, green);
            break;
        case FirstUse::readBack:
            // Nothing was written to this texture, so its contents are not compared. Only the
            // storage that the read brings about matters.
            texture->getBytes(back.data(), 16, 0, {0, 0, 0, 4, 4, 1}, 0, 0);
            break;
        }
        EXPECT_TRUE(gl.hasStorage()) << static_cast<int>(use);
    }
    // A texture the CPU can reach has its memory from the start.
    d.storageMode = TextureDescriptor::StorageMode::shared;
    auto shared = device->makeTexture(d);
    EXPECT_TRUE(dynamic_cast<const kit::GlTexture&>(*shared).hasStorage());
}

// A framebuffer keeps its attachments' storage alive after their names are deleted: a window resized back
// and forth would keep every size's targets if the executor kept their framebuffers.
TEST(GlDevice, ATargetsFramebufferGoesWithItsLastReference)
{
    auto device = headlessDevice();
    auto queue = device->makeCommandQueue();
    // The executor belongs to the queue, so this pointer is good only while `queue` lives.
    auto* executor = dynamic_cast<kit::GlExecutor*>(&queue->executor());
    ASSERT_NE(executor, nullptr);
    const auto clear = [&](const std::shared_ptr<kit::Texture>& texture) {
        clearInto(*queue, texture, {0.2, 0.4, 0.6, 1});
    };
    TextureDescriptor d;
    d.width = d.height = 8;
    d.usage = TextureDescriptor::renderTarget | TextureDescriptor::shaderRead;
    d.storageMode = TextureDescriptor::StorageMode::privateStorage;
    // `small` lives to the end of the test and accounts for one framebuffer in each count below.
    const auto small = device->makeTexture(d);
    clear(small);
    ASSERT_EQ(executor->keptFramebuffers(), 1u);
    for (int round = 0; round < 3; ++round) {
        // The sides are 512, 576 and 640, so no round can be served by a target of an earlier
        // size.
        d.width = d.height = 512 + 64 * round;
        auto large = device->makeTexture(d);
        ASSERT_NE(large, nullptr);
        clear(large);
        EXPECT_EQ(executor->keptFramebuffers(), 2u) << "round " << round;
        large.reset();
        // The next frames after a resize: the last finished command buffer holds the target until the
        // next one is run, and the pass after that lets its framebuffer go.
        clear(small);
        clear(small);
        EXPECT_EQ(executor->keptFramebuffers(), 1u) << "round " << round;
    }
}

// Red carries the face and green the column over 64, so a texel tells where it was written: face
// 3, x = 32 gives (3, 0.5, 1, 1). Invocations outside the image or past face 5 return without
// writing.
constexpr const char* faceKernel = R"(
#ifdef KERNEL_fillFaces
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = KERNEL_IMAGE(0), rgba16f) uniform writeonly imageCube target;
void main() {
    ivec3 at = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(at.xy, imageSize(target).xy)) || at.z > 5) { return; }
    imageStore(target, at, vec4(float(at.z), float(at.x) / 64.0, 1.0, 1.0));
}
#endif
)";

// Widens an IEEE half, which has 1 sign bit, 5 exponent bits and 10 mantissa bits, so that
// rgba16Float texels can be compared as floats.
float halfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) {
        // Exponent 0 means zero or a subnormal: there is no hidden leading one, and the mantissa
        // counts steps of 2⁻²⁴.
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    }
    if (exponent == 31) {
        return mantissa ? std::numeric_limits<float>::quiet_NaN()
                        : sign * std::numeric_limits<float>::infinity();
    }
    // Adding 1024 restores the hidden one, and 25 is the bias of 15 plus the 10 mantissa bits.
    // 0x3800 has exponent 14 and mantissa 0, giving 1024 * 2⁻¹¹ = 0.5.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

TEST(GlDevice, KernelWritesACubeMipmapsFollowAndCompletionCarriesGpuTime)
{
    auto device = headlessDevice();
    auto library = device->makeLibrary(preludeAnd(faceKernel));
    auto pipeline = device->makeComputePipelineState(*library, "fillFaces");
    // The size comes from the shader's local_size declaration, where an unstated z counts as 1.
    EXPECT_EQ(pipeline->threadgroupSize(), (kit::Size3{8, 8, 1}));
    TextureDescriptor d;
    d.type = Type::typeCube;
    d.pixelFormat = kit::PixelFormat::rgba16Float;
    d.width = d.height = 64;
    d.mipmapLevelCount = TextureDescriptor::fullMipCount(64, 64);
    d.storageMode = TextureDescriptor::StorageMode::privateStorage;
    d.usage = TextureDescriptor::shaderRead | TextureDescriptor::shaderWrite;
    auto cube = device->makeTexture(d);
    ASSERT_NE(cube, nullptr);

    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto compute = buffer->makeComputeCommandEncoder();
    compute.setComputePipelineState(pipeline);
    compute.setTexture(cube, 0);
    // The first size counts threads, not groups: one per texel, with z running over the six faces.
    compute.dispatchThreads({64, 64, 6}, {8, 8, 1});
    compute.endEncoding();
    auto blit = buffer->makeBlitCommandEncoder();
    // The kernel fills level 0 only. The blit is encoded after it in the same buffer because the
    // smaller levels are made from what it wrote.
    blit.generateMipmaps(cube);
    blit.endEncoding();
    int handled = 0;
    buffer->addCompletedHandler([&](const kit::CommandBuffer& done) {
        ++handled;
        EXPECT_EQ(done.status(), kit::CommandBuffer::Status::completed);
    });
    buffer->commit();
    buffer->waitUntilCompleted();
    // The handler must have run by the time the wait returns, and exactly once.
    EXPECT_EQ(handled, 1);
    EXPECT_GT(buffer->gpuEndTime(), buffer->gpuStartTime());
    EXPECT_GT(buffer->gpuStartTime(), 0.0);

    std::vector<std::uint16_t> texels(64 * 64 * 4);
    // A texel is four halves, 8 bytes, so a row is 64 * 8. The last two arguments pick level 0 and
    // face 3.
    cube->getBytes(texels.data(), 64 * 8, 0, {0, 0, 0, 64, 64, 1}, 0, 3);
    EXPECT_EQ(halfToFloat(texels[0]), 3.0f);                     // face 3
    // Row 5, column 32, channel 1 is green: 32 / 64 = 0.5, which a half holds exactly.
    EXPECT_EQ(halfToFloat(texels[(5 * 64 + 32) * 4 + 1]), 0.5f); // x = 32
    std::uint16_t last[4];
    cube->getBytes(last, 8, 0, {0, 0, 0, 1, 1, 1}, 6, 5);
    EXPECT_EQ(halfToFloat(last[0]), 5.0f); // the 1 × 1 level averages face 5
    // The columns 0 to 63 average 31.5. The tolerance leaves room for rounding at each of the six
    // reductions.
    EXPECT_NEAR(halfToFloat(last[1]), 31.5f / 64.0f, 0.01f);
}

// Each run writes one slot chosen by the inline bytes. The added 1 lets frame 0 leave a 1, which
// differs from the zeros the buffer starts with.
constexpr const char* frameKernel = R"(
#ifdef KERNEL_copyFrameNumber
layout(local_size_x = 1) in;
layout(std430, binding = KERNEL_BUFFER(0)) readonly buffer Frame { uint frameNumber; uint padding[3]; };
layout(std430, binding = KERNEL_BUFFER(1)) buffer Out { uint written[]; };
void main() { written[frameNumber] = frameNumber * 10u + 1u; }
#endif
)";

// Each frame's slot shows whether its own inline bytes were still in place when its kernel ran.
// Bytes overwritten too early would send two frames to one slot and leave another at 0.
TEST(GlDevice, InlineBytesSurviveMoreFramesThanTheRingHolds)
{
    auto device = headlessDevice();
    auto library = device->makeLibrary(preludeAnd(frameKernel));
    auto pipeline = device->makeComputePipelineState(*library, "copyFrameNumber");
    auto out = device->makeBuffer(64 * sizeof(std::uint32_t));
    std::memset(out->contents(), 0, out->length());
    auto queue = device->makeCommandQueue();
    std::vector<std::uint32_t> completed;
    for (std::uint32_t frame = 0; frame < 10; ++frame) {
        auto buffer = queue->makeCommandBuffer();
        auto compute = buffer->makeComputeCommandEncoder();
        compute.setComputePipelineState(pipeline);
        // Four words match the shader's Frame block, a number and three words of padding, 16 bytes
        // in all.
        const std::uint32_t bytes[4] = {frame, 0, 0, 0};
        compute.setBytes(bytes, sizeof bytes, 0);
        compute.setBuffer(out, 0, 1);
        compute.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
        compute.endEncoding();
        buffer->addCompletedHandler(
            [&completed, frame](const kit::CommandBuffer&) { completed.push_back(frame); });
        buffer->commit();
        // Polling instead of waiting lets several frames be under way at once, which is what puts
        // the inline bytes at risk.
        queue->poll();
    }
    // An empty buffer marks the end: waiting for it must also have completed the ten committed
    // before it, with their handlers run in order.
    auto last = queue->makeCommandBuffer();
    last->commit();
    last->waitUntilCompleted();
    ASSERT_EQ(completed.size(), 10u);
    for (std::uint32_t frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(completed[frame], frame);
        EXPECT_EQ(static_cast<const std::uint32_t*>(out->contents())[frame], frame * 10 + 1);
    }
}

TEST(GlDevice, ObjectsAreMadeOnlyOnTheContextThread)
{
    auto device = headlessDevice();
    TextureDescriptor d;
    auto texture = device->makeTexture(d);
    bool bufferRefused = false;
    bool uploadRefused = false;
    // The exceptions are caught inside the thread, since one that escaped would end the process.
    // The flags need no lock because they are read only after join().
    std::thread worker([&] {
        try {
            device->makeBuffer(16);
        } catch (const kit::GpuError&) {
            bufferRefused = true;
        }
        const std::uint32_t pixel = 0;
        try {
            texture->replaceRegion({}, 0, 0, &pixel, 4, 0);
        } catch (const kit::GpuError&) {
            uploadRefused = true;
        }
        // Releasing the last reference off the thread is fine: the deletion waits for the context's thread.
        texture.reset();
    });
    worker.join();
    EXPECT_TRUE(bufferRefused);
    EXPECT_TRUE(uploadRefused);
    EXPECT_FALSE(device->isContextThread() == false);
    // Making a buffer here shows that the refusals on the worker left the device usable.
    EXPECT_NE(device->makeBuffer(16), nullptr);
}

TEST(GlDevice, AShaderThatFailsToCompileReportsItsLog)
{
    auto device = headlessDevice();
    // The entry point reported below, "broken", is the part of the guard's name after KERNEL_.
    const std::string source = preludeAnd("#ifdef KERNEL_broken\nlayout(local_size_x = 1) in;\n"
                                          "void main() { float x = undefinedThing; }\n#endif\n");
    try {
        device->makeLibrary(source);
        // Reached only if makeLibrary returns, so the error has to come from making the library,
        // not from a later pipeline.
        FAIL() << "a broken shader compiled";
    } catch (const kit::ShaderCompileError& error) {
        EXPECT_EQ(error.entryPoint(), "broken");
        // Drivers word their messages differently, so only the undeclared name is looked for.
        EXPECT_NE(error.log().find("undefinedThing"), std::string::npos) << error.log();
        EXPECT_NE(std::string(error.what()).find(error.log()), std::string::npos);
    }
}

TEST(GlDevice, LibraryArchiveLoadsBackAndADamagedOneIsRefused)
{
    auto device = headlessDevice();
    auto library = device->makeLibrary(preludeAnd(faceKernel));
    // A folder of its own: two runs side by side must not write each other's files.
    const testing_support::TemporaryFolder scratch;
    const auto& folder = scratch.path();
    const auto archive = folder / "library.bin";
    device->writeLibraryArchive(*library, archive);
    auto loaded = device->makeLibrary(archive);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(loaded->function("fillFaces"));
    EXPECT_EQ(loaded->function("fillFaces")->stage, kit::Function::Stage::kernel);
    EXPECT_NE(device->makeComputePipelineState(*loaded, "fillFaces"), nullptr);
    EXPECT_THROW(device->makeComputePipelineState(*loaded, "missing"), kit::GpuError);

    const auto size = std::filesystem::file_size(archive);
    // Only the tail is lost and the start stays intact, so a loader that checked just the
    // beginning would accept the file.
    std::filesystem::resize_file(archive, size - 7);
    EXPECT_THROW(device->makeLibrary(archive), kit::GpuError);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next load opens it.
    std::ofstream(archive, std::ios::trunc) << "not an archive";
    EXPECT_THROW(device->makeLibrary(archive), kit::GpuError);
    EXPECT_THROW(device->makeLibrary(folder / "absent.bin"), kit::GpuError);
    std::filesystem::remove_all(folder);
}

} // namespace
