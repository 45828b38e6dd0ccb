/*
 * Checks what the recording side of the GPU layer stores and refuses, without running any of it on
 * a device. Most tests record through encoders into a `CommandBuffer`, then read its passes and
 * typed commands back and compare them with what was passed in. The queue test puts a hand-driven
 * executor behind a `CommandQueue`, so committing and completing are separate steps it can look
 * between. The rest cover text and numbers that go into shaders: binding macros, literals and
 * entry point blocks.
 */
#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandExecutor.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/GlslNumber.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/ShaderLibrary.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <locale>
#include <set>
#include <sstream>

namespace {

using kit::CommandBuffer;
using kit::GpuCommand;
using Stage = kit::Function::Stage;

TEST(GpuRecording, PassesKeepTheirOrderAndBindingsTheirStageAndIndex)
{
    CommandBuffer buffer;
    kit::RenderPassDescriptor pass;
    pass.label = "Sky";
    auto render = buffer.makeRenderCommandEncoder(pass);
    const float block[12] = {1, 2, 3};
    render.setFragmentBytes(block, sizeof block, 6);
    render.setFragmentTexture(nullptr, 7);
    // Only the first 4 of the block's 48 bytes are recorded here, as a second entry in the
    // buffer's byte storage, whose offset is checked below for 16-byte alignment.
    render.setVertexBytes(block, 4, 1);
    render.drawPrimitives(GpuCommand::PrimitiveType::triangle, 0, 3);
    render.endEncoding();
    auto compute = buffer.makeComputeCommandEncoder("Bake");
    compute.dispatchThreads({512, 512, 6}, {8, 8, 1});
    compute.endEncoding();
    auto blit = buffer.makeBlitCommandEncoder();
    blit.endEncoding();

    ASSERT_EQ(buffer.passes().size(), 3u);
    EXPECT_EQ(buffer.passes()[0].kind, CommandBuffer::PassKind::render);
    EXPECT_EQ(buffer.passes()[0].label, "Sky");
    EXPECT_EQ(buffer.passes()[1].kind, CommandBuffer::PassKind::compute);
    EXPECT_EQ(buffer.passes()[1].label, "Bake");
    EXPECT_TRUE(buffer.passes()[2].label.empty());
    EXPECT_EQ(buffer.passes()[2].kind, CommandBuffer::PassKind::blit);
    // Commands of all passes sit in one list: the render pass takes entries 0 to 3 (bytes,
    // texture, bytes, draw), so the dispatch of the compute pass is entry 4.
    EXPECT_EQ(buffer.passes()[0].commandCount, 4u);

    const auto& bytes = std::get<GpuCommand::SetBytes>(buffer.commands()[0].call);
    EXPECT_EQ(bytes.stage, Stage::fragment);
    EXPECT_EQ(bytes.index, 6u);
    // Asserted, not merely expected, because the comparison below reads this many bytes from the
    // recorded data.
    ASSERT_EQ(bytes.length, sizeof block);
    // The bytes were copied at encode time: changing the source afterwards changes nothing recorded.
    EXPECT_EQ(std::memcmp(buffer.bytes(bytes.offset), block, sizeof block), 0);
    const auto& vertexBytes = std::get<GpuCommand::SetBytes>(buffer.commands()[2].call);
    EXPECT_EQ(vertexBytes.offset % 16, 0u);
    const auto& texture = std::get<GpuCommand::SetTexture>(buffer.commands()[1].call);
    EXPECT_EQ(texture.index, 7u);
    EXPECT_EQ(texture.texture, nullptr);
    // The grid stays in threads, 512 across, and is not divided by the group size into 64 groups;
    // `threadsPerGrid` marks which of the two it is.
    const auto& dispatch = std::get<GpuCommand::Dispatch>(buffer.commands()[4].call);
    EXPECT_EQ(dispatch.grid, (kit::Size3{512, 512, 6}));
    EXPECT_TRUE(dispatch.threadsPerGrid);
}

TEST(GpuRecording, LabelsAreKeptInlineAndCutOnlyAtACharacterBoundary)
{
    const std::string plain(60, 'x');
    // "→" is three bytes: the 32nd arrow would end past the capacity, so the cut falls before it.
    std::string threeByteText;
    // Forty arrows make 120 bytes, of which 31 whole ones, 93 bytes, are to be kept.
    for (int i = 0; i < 40; ++i) {
        threeByteText += "→";
    }
    struct Row {
        std::string text;
        std::string kept;
    };
    const Row rows[] = {
        {"", ""},
        {plain, plain},
        {std::string(kit::GpuLabel::capacity, 'a'), std::string(kit::GpuLabel::capacity, 'a')},
        {std::string(kit::GpuLabel::capacity + 7, 'a'), std::string(kit::GpuLabel::capacity, 'a')},
        {threeByteText, threeByteText.substr(0, 31 * 3)},
    };
    for (const Row& row : rows) {
        CommandBuffer buffer;
        kit::RenderPassDescriptor pass;
        pass.label = row.text;
        // The same text goes in by both routes, as a pass label and as the buffer's own, and must
        // be cut alike.
        buffer.makeRenderCommandEncoder(pass).endEncoding();
        buffer.label = row.text;
        EXPECT_EQ(buffer.passes()[0].label.view(), row.kept) << row.text.size();
        EXPECT_EQ(buffer.label.view(), row.kept);
        EXPECT_EQ(std::strlen(buffer.label.data()), row.kept.size()) << "the text stays terminated";
    }
}

TEST(GpuRecording, DepthBiasIsRecordedAsGivenAndACopyNeedsItsEnds)
{
    CommandBuffer buffer;
    auto render = buffer.makeRenderCommandEncoder({});
    render.setDepthBias(2, 1.5f, 0.01f);
    render.endEncoding();
    const auto& bias = std::get<GpuCommand::SetDepthBias>(buffer.commands()[0].call);
    EXPECT_EQ(bias.depthBias, 2);
    EXPECT_EQ(bias.slopeScale, 1.5f);
    EXPECT_EQ(bias.clamp, 0.01f);
    auto blit = buffer.makeBlitCommandEncoder();
    // The refused copy leaves the encoder open, so it still has to be ended.
    EXPECT_THROW(blit.copyFromTexture(nullptr, 0, 0, 0, 0, 1, 1, nullptr, 0, 4), kit::GpuError);
    blit.endEncoding();
}

TEST(GpuRecording, MisuseIsRefused)
{
    CommandBuffer buffer;
    auto render = buffer.makeRenderCommandEncoder({});
    // One pass at a time.
    EXPECT_THROW(buffer.makeComputeCommandEncoder(), kit::GpuError);
    std::byte big[4097]{};
    EXPECT_THROW(render.setFragmentBytes(big, sizeof big, 0), kit::GpuError);
    // Sixteen bytes is an acceptable length, so the index alone causes this refusal: valid ones
    // run from 0 to `indicesPerStage` - 1.
    EXPECT_THROW(render.setFragmentBytes(big, 16, kit::BindingTable::indicesPerStage), kit::GpuError);
    EXPECT_THROW(buffer.commit(), kit::GpuError); // still encoding
    render.endEncoding();
    EXPECT_THROW(render.drawPrimitives(GpuCommand::PrimitiveType::triangle, 0, 3), kit::GpuError);
    // With the pass ended, the open encoder no longer explains the refusal; this buffer was built
    // directly and not by a queue.
    EXPECT_THROW(buffer.commit(), kit::GpuError); // records only: no executor
}

// Completes buffers when told, like a GPU that finishes later.
class ManualExecutor : public kit::CommandExecutor {
  public:
    // `shared_from_this` needs a buffer already owned by a `shared_ptr`, as those from the queue
    // are. The reference taken keeps it alive until `poll`.
    void submit(CommandBuffer& buffer) override { submitted.push_back(buffer.shared_from_this()); }
    void poll() override
    {
        for (auto& buffer : submitted) {
            // The start and end times are fixed so that the handler in the test below can expect a
            // difference of exactly 0.5.
            buffer->markCompleted(1.0, 1.5);
        }
        // Letting go here matters for reuse: once the test drops `first` too, neither it nor the
        // executor holds that buffer.
        submitted.clear();
    }
    void waitUntilCompleted(CommandBuffer&) override { poll(); }
    std::vector<std::shared_ptr<CommandBuffer>> submitted;
};

TEST(GpuRecording, QueueCompletesInOrderAndReusesFinishedBuffers)
{
    auto executor = std::make_shared<ManualExecutor>();
    kit::CommandQueue queue(executor);
    std::vector<int> completed;
    auto first = queue.makeCommandBuffer();
    first->addCompletedHandler([&](const CommandBuffer& b) {
        completed.push_back(1);
        EXPECT_DOUBLE_EQ(b.gpuEndTime() - b.gpuStartTime(), 0.5);
    });
    first->commit();
    auto second = queue.makeCommandBuffer();
    EXPECT_NE(first, second); // the first is still in flight
    second->addCompletedHandler([&](const CommandBuffer&) { completed.push_back(2); });
    second->commit();
    // Committing only handed the buffers to the executor, so no handler may have run before the
    // poll.
    EXPECT_TRUE(completed.empty());
    queue.poll();
    EXPECT_EQ(completed, (std::vector<int>{1, 2}));
    EXPECT_EQ(first->status(), CommandBuffer::Status::completed);
    EXPECT_THROW(first->commit(), kit::GpuError);

    // The raw pointer is kept only to compare addresses after the shared one is reset. `second` is
    // still held, so it must not be the one handed out.
    CommandBuffer* reused = first.get();
    first.reset();
    auto third = queue.makeCommandBuffer();
    EXPECT_EQ(third.get(), reused);
    EXPECT_EQ(third->status(), CommandBuffer::Status::notEnqueued);
    EXPECT_TRUE(third->passes().empty());
}

TEST(GpuBindingTable, StagesNeverShareABindingPoint)
{
    // Buffers and texture units are collected apart, since a buffer binding may equal a texture
    // unit; `insert` reports false when a number comes up twice within one set.
    std::set<std::uint32_t> buffers;
    std::set<std::uint32_t> units;
    for (Stage stage : {Stage::vertex, Stage::fragment, Stage::kernel}) {
        for (std::uint32_t i = 0; i < kit::BindingTable::indicesPerStage; ++i) {
            EXPECT_TRUE(buffers.insert(kit::BindingTable::bufferBinding(stage, i)).second);
            EXPECT_TRUE(units.insert(kit::BindingTable::textureUnit(stage, i)).second);
        }
    }
    const std::string text = kit::BindingTable::glslDefinitions();
    // Fragment buffers start at 16, so index 6 lands on binding 22.
    EXPECT_NE(text.find("#define FRAGMENT_BUFFER(i) (16 + (i))"), std::string::npos);
    EXPECT_NE(text.find("#define KERNEL_TEXTURE(i) (32 + (i))"), std::string::npos);
    EXPECT_NE(text.find("#define KERNEL_IMAGE(i) (0 + (i))"), std::string::npos);
}

// A locale that writes "1.234,5": what a German desktop would set.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The grouping is a character of value 3, not the digit '3': groups of three digits, which
    // turns 1234 into 1.234.
    std::string do_grouping() const override { return "\3"; }
};

TEST(GpuShaderText, NumbersIgnoreTheProcessLocale)
{
    // The locale owns the facet and deletes it. The stream must be made after this line, because
    // it takes the global locale at construction.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::ostringstream stream;
    stream << 1234.5;
    EXPECT_EQ(stream.str(), "1.234,5"); // what a stream-based writer would have put into the shader
    EXPECT_EQ(kit::GlslNumber::floating(1234.5f), "1234.5");
    // The ".0" has to stay, as a bare 2 is an integer literal in GLSL.
    EXPECT_EQ(kit::GlslNumber::floating(2.0f), "2.0");
    EXPECT_EQ(kit::GlslNumber::floating(-0.125f), "-0.125");
    EXPECT_EQ(kit::GlslNumber::floating(1e-7f), "1e-07");
    EXPECT_EQ(kit::GlslNumber::integer(1048576), "1048576");
    EXPECT_THROW(kit::GlslNumber::floating(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    // The global locale belongs to the whole process, so later tests would inherit the comma if it
    // were not put back.
    std::locale::global(previous);
}

TEST(GpuShaderText, EntryPointsAreFoundByTheirStageBlocks)
{
    const std::string source = "float shared() { return 1.0; }\n"
                               "#ifdef VERTEX_skyVertex\nvoid main() {}\n#endif\n"
                               "  #ifdef   KERNEL_bake\nvoid main() {}\n#endif\n"
                               "#ifdef FRAGMENT_sky\nvoid main() {}\n#endif\n"
                               "#ifdef SOMETHING_else\n#endif\n";
    // Entries come in source order, not by stage. Extra spaces around `#ifdef` are accepted, and a
    // prefix that names no stage is passed over.
    const auto entries = kit::ShaderLibrary::entryPoints(source);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (kit::Function{"skyVertex", Stage::vertex}));
    EXPECT_EQ(entries[1], (kit::Function{"bake", Stage::kernel}));
    EXPECT_EQ(entries[2], (kit::Function{"sky", Stage::fragment}));
    // Naming the same stage and function twice is an error, not a second entry.
    EXPECT_THROW(kit::ShaderLibrary::entryPoints(source + "#ifdef KERNEL_bake\n#endif\n"), kit::GpuError);
    // GLSL wants `#version` ahead of other code. The closing `#line` restarts numbering, so
    // compiler messages count from the source's own first line and not from the header.
    EXPECT_EQ(kit::ShaderLibrary::compilationHeader(entries[1]),
              "#version 450 core\n#define KERNEL_bake 1\n#define STAGE_KERNEL 1\n#line 1 0\n");
}

} // namespace
