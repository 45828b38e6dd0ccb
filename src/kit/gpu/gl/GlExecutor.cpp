/*
 * Replays recorded command buffers as OpenGL calls on the thread that owns the context. Control
 * goes through runPass, which sends a pass to renderPass, computePass or blitPass, and the first
 * two share bindCommon for buffers, inline bytes, textures and samplers. There are two ways in:
 * submit queues a fence and two timestamps that poll or waitUntilCompleted settle later, while run
 * finishes each pass on the GPU before it returns. Both first claim a region of a persistently
 * mapped ring for inline bytes, and a fence per region keeps the CPU from overwriting what the GPU
 * still reads. Framebuffers are cached by what is attached to them, and the destructor posts its
 * GL deletions to the queue that the owning thread drains.
 */
#include "kit/gpu/gl/GlExecutor.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/gl/GlBuffer.hpp"
#include "kit/gpu/gl/GlFormats.hpp"
#include "kit/gpu/gl/GlLinkedProgram.hpp"
#include "kit/gpu/gl/GlPassDebugGroup.hpp"
#include "kit/gpu/gl/GlStates.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

#include <array>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace kit {

namespace {

// Merges the call operators of several lambdas into one object, so std::visit picks the handler by
// overload resolution. A lambda naming the exact command type beats the generic const auto& one,
// which therefore works as the fallback.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the base list be deduced from the braces, as lambda types cannot be written out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The switch has no default label, so a compiler that checks enum switches can point out a new
// enumerator. A value that matches no case draws as a triangle list.
GLenum primitive(GpuCommand::PrimitiveType type)
{
    switch (type) {
    case GpuCommand::PrimitiveType::point:
        return GL_POINTS;
    case GpuCommand::PrimitiveType::line:
        return GL_LINES;
    case GpuCommand::PrimitiveType::lineStrip:
        return GL_LINE_STRIP;
    case GpuCommand::PrimitiveType::triangle:
        return GL_TRIANGLES;
    case GpuCommand::PrimitiveType::triangleStrip:
        return GL_TRIANGLE_STRIP;
    }
    return GL_TRIANGLES;
}

// With the upper-left origin GL judges facing in window space with y pointing down, that is as the picture is
// seen; so "clockwise on screen" is GL's clockwise too (proven by the render tests).
GLenum frontFace(GpuCommand::Winding winding)
{
    return winding == GpuCommand::Winding::clockwise ? GL_CW : GL_CCW;
}

// A value that matches no case becomes GL_ONE, which leaves that side of the blend unscaled.
GLenum blendFactor(RenderPipelineDescriptor::BlendFactor factor)
{
    using F = RenderPipelineDescriptor::BlendFactor;
    switch (factor) {
    case F::zero:
        return GL_ZERO;
    case F::one:
        return GL_ONE;
    case F::sourceColor:
        return GL_SRC_COLOR;
    case F::oneMinusSourceColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case F::sourceAlpha:
        return GL_SRC_ALPHA;
    case F::oneMinusSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case F::destinationColor:
        return GL_DST_COLOR;
    case F::oneMinusDestinationColor:
        return GL_ONE_MINUS_DST_COLOR;
    case F::destinationAlpha:
        return GL_DST_ALPHA;
    case F::oneMinusDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// In GL, subtract is source minus destination and reverse subtract is destination minus source;
// min and max ignore the blend factors. A value that matches no case adds.
GLenum blendOperation(RenderPipelineDescriptor::BlendOperation operation)
{
    using O = RenderPipelineDescriptor::BlendOperation;
    switch (operation) {
    case O::add:
        return GL_FUNC_ADD;
    case O::subtract:
        return GL_FUNC_SUBTRACT;
    case O::reverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case O::min:
        return GL_MIN;
    case O::max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Tells whether one mip level holds several slices. framebufferFor uses it to attach a single
// slice instead of the whole level, and bindCommon to expose all slices to a kernel's image. A
// cube counts, with its faces as the slices.
bool layered(TextureDescriptor::Type type)
{
    return type == TextureDescriptor::Type::typeCube || type == TextureDescriptor::Type::type2DArray ||
           type == TextureDescriptor::Type::type3D;
}

// Casting the pointer gives null on a mismatch, so the caller gets a GpuError instead of
// std::bad_cast; submit and run turn it into the buffer's error text. The result refers to the
// argument and must not outlive it.
const GlTexture& glTexture(const Texture& texture)
{
    const auto* gl = dynamic_cast<const GlTexture*>(&texture);
    if (gl == nullptr) {
        throw GpuError("A texture from another device was bound");
    }
    return *gl;
}

// The buffer counterpart of glTexture, with the same lifetime rule for the returned reference.
const GlBuffer& glBuffer(const Buffer& buffer)
{
    const auto* gl = dynamic_cast<const GlBuffer*>(&buffer);
    if (gl == nullptr) {
        throw GpuError("A buffer from another device was bound");
    }
    return *gl;
}

// Overlaps with keeps: storeAndMultisampleResolve satisfies both, so the samples are resolved and
// also retained. multisampleResolve satisfies just this one, so renderPass resolves the samples
// and then discards them.
bool resolves(RenderPassDescriptor::StoreAction action)
{
    return action == RenderPassDescriptor::StoreAction::multisampleResolve ||
           action == RenderPassDescriptor::StoreAction::storeAndMultisampleResolve;
}

// An attachment whose action fails this test is invalidated at the end of the pass, after its
// resolve if it has one.
bool keeps(RenderPassDescriptor::StoreAction action)
{
    return action == RenderPassDescriptor::StoreAction::store ||
           action == RenderPassDescriptor::StoreAction::storeAndMultisampleResolve;
}

// Sample 0 seeds the result, so the loop starts at 1. For samples 0.2, 0.7, 0.5 and 0.9 it writes
// 0.2 when keepLargest is 0 and 0.9 otherwise. Texels are fetched at the fragment's own
// coordinates, so nothing is scaled. The binding and the two uniform locations must match the
// numbers that resolveDepth uses.
constexpr const char* depthResolveFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2DMS depthSamples;
layout(location = 0) uniform int sampleCount;
layout(location = 1) uniform int keepLargest;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float depth = texelFetch(depthSamples, texel, 0).r;
    for (int i = 1; i < sampleCount; ++i) {
        float other = texelFetch(depthSamples, texel, i).r;
        depth = keepLargest != 0 ? max(depth, other) : min(depth, other);
    }
    gl_FragDepth = depth;
}
)";

} // namespace

// Needs the context current on the owning thread, because it creates GL objects straight away.
// checkThread comes first, so a call from the wrong thread throws before anything is created.
GlExecutor::GlExecutor(std::shared_ptr<GlDeletionQueue> deletions, std::uint64_t handOverStep)
    : deletions_(std::move(deletions)), handOver_(handOverStep)
{
    checkThread();
    // 256 stands if the query writes nothing.
    GLint alignment = 256;
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // Every inline block starts on a multiple of this value, and SetBuffer offsets are checked
    // against it too. A driver that reports less than 16 still gets 16.
    ringAlignment_ = static_cast<std::size_t>(std::max(alignment, 16));
    // Persistent mapping keeps the pointer usable while the GPU reads the ring, and coherent
    // mapping makes CPU writes visible without an explicit flush. GL wants these flags both when
    // the storage is made and when it is mapped, hence one constant.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glCreateBuffers(1, &ring_);
    // Region r covers the bytes from r * ringRegionBytes up to the start of region r + 1.
    glNamedBufferStorage(ring_, static_cast<GLsizeiptr>(framesInFlight * ringRegionBytes), nullptr, flags);
    ringMemory_ = static_cast<std::byte*>(
        glMapNamedBufferRange(ring_, 0, static_cast<GLsizeiptr>(framesInFlight * ringRegionBytes), flags));
    // The destructor does not run when a constructor throws, so the ring has to be deleted here.
    // The vertex array and the program pipeline are created later, so there is nothing else to
    // undo.
    if (ringMemory_ == nullptr) {
        glDeleteBuffers(1, &ring_);
        throw GpuError("The inline bytes ring could not be mapped");
    }
    glObjectLabel(GL_BUFFER, ring_, -1, "Inline bytes ring");
    // A core profile context refuses to draw without a vertex array bound. This one never gets
    // vertex attributes; DrawIndexed just sets its index buffer.
    glCreateVertexArrays(1, &emptyVertexArray_);
    glCreateProgramPipelines(1, &programPipeline_);
}

// Makes no GL call of its own. The names are copied into locals and deleted by work posted to the
// deletion queue, which runs when the queue is drained.
GlExecutor::~GlExecutor()
{
    // Buffers still in flight complete with an error: their handlers must run once, and nothing waits now.
    while (!pending_.empty()) {
        Pending pending = takeFront();
        pending.buffer->markFailed("The command queue was destroyed before the GPU finished");
    }
    GLuint ring = ring_;
    GLuint vertexArray = emptyVertexArray_;
    GLuint programPipeline = programPipeline_;
    GLuint program = depthResolveProgram_;
    auto fences = regionFences_;
    // Spare timestamp queries, those of run and those in the spare lists end up in one vector, so
    // a single call deletes them.
    auto queries = freeQueries_;
    queries.insert(queries.end(), passQueries_.begin(), passQueries_.end());
    for (const auto& list : spareQueryLists_) {
        queries.insert(queries.end(), list.begin(), list.end());
    }
    std::vector<GLuint> packBuffers;
    for (const PackedReadBack& packed : freePackBuffers_) {
        packBuffers.push_back(packed.buffer);
    }
    // The closure below copies what it captures, which a unique_ptr does not allow. Ownership
    // therefore travels as a raw pointer to the delete at the end of the posted work.
    FramePresenter* presenter = presenter_.release(); // its GL names belong to this context's thread
    std::vector<GLuint> framebuffers;
    for (auto& [key, target] : framebuffers_) {
        framebuffers.push_back(target.framebuffer);
    }
    // Must use just the locals above. Naming a member here would capture this, and the work may
    // run after the executor is gone.
    deletions_->post([=] {
        glUnmapNamedBuffer(ring);
        glDeleteBuffers(1, &ring);
        if (!packBuffers.empty()) {
            glDeleteBuffers(static_cast<GLsizei>(packBuffers.size()), packBuffers.data());
        }
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgramPipelines(1, &programPipeline);
        if (program != 0) {
            glDeleteProgram(program);
        }
        for (GLsync fence : fences) {
            if (fence != nullptr) {
                glDeleteSync(fence);
            }
        }
        if (!queries.empty()) {
            glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
        }
        if (!framebuffers.empty()) {
            glDeleteFramebuffers(static_cast<GLsizei>(framebuffers.size()), framebuffers.data());
        }
        delete presenter;
    });
}

// GL calls act on whatever context is current on the calling thread, so a call from elsewhere must
// stop before it reaches GL. The owner is asked of the deletion queue, which keeps both on the
// same thread.
void GlExecutor::checkThread() const
{
    if (std::this_thread::get_id() != deletions_->owner()) {
        throw GpuError("GPU commands run only on the context's thread");
    }
}

// Hands out one query name per call, so submit calls it twice. When fewer than two are left it
// adds eight: with one left the list grows to nine and eight remain after the call. completeFront
// puts used names back, so the list stops growing once it covers the buffers in flight.
GLuint GlExecutor::queryPair()
{
    if (freeQueries_.size() < 2) {
        GLuint queries[8];
        glCreateQueries(GL_TIMESTAMP, 8, queries);
        freeQueries_.insert(freeQueries_.end(), queries, queries + 8);
    }
    GLuint first = freeQueries_.back();
    freeQueries_.pop_back();
    return first;
}

// Issues the whole buffer and returns without waiting for it, though takeRegion may block on older
// work. An error thrown during the replay does not reach the caller; it is kept in the pending
// entry and handed to the buffer by completeFront.
void GlExecutor::submit(CommandBuffer& buffer)
{
    checkThread();
    deletions_->drain();
    // The layer's conventions, set again each time: a window's context may be shared with other drawing code.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);

    const std::size_t region = takeRegion();
    Pending pending;
    // Keeps the command buffer alive until it completes, even if the caller lets go of it. It must
    // already be owned by a shared_ptr, otherwise shared_from_this throws.
    pending.buffer = buffer.shared_from_this();
    pending.queries[0] = queryPair();
    pending.queries[1] = queryPair();
    glQueryCounter(pending.queries[0], GL_TIMESTAMP);
    // A failed replay may already have issued commands that read the ring region. Catching here
    // lets the closing timestamp, the fences and the queue entry follow as usual, so the region
    // stays protected and the failure is reported in submission order.
    try {
        replay(buffer, region);
    } catch (const std::exception& error) {
        pending.error = error.what();
    }
    // Leaves the default framebuffer bound, so later drawing on the same context does not land in
    // the last pass's target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glQueryCounter(pending.queries[1], GL_TIMESTAMP);
    // Two fences mark the same point because they are deleted at different times: this one by
    // completeFront, the region's by takeRegion when the ring comes round again. Sharing one would
    // leave the later of the two with a deleted fence.
    pending.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    regionFences_[region] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // poll checks fences with no flush flag and no waiting, so without this flush a fence could
    // sit in the command queue and never be seen as signalled.
    glFlush();
    pending_.push_back(std::move(pending));
}

// The opening steps of the route that run takes. Whoever takes the region must store a fence for
// it after issuing the commands, or takeRegion would hand it out again without waiting.
std::size_t GlExecutor::beginBuffer()
{
    checkThread();
    deletions_->drain();
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    return takeRegion();
}

// Gives out regions in rotation, going back to 0 after framesInFlight - 1. If the region's last
// use has a fence, the call blocks until the GPU is past it, and this is what limits how far the
// CPU can run ahead.
std::size_t GlExecutor::takeRegion()
{
    const std::size_t region = nextRegion_;
    nextRegion_ = (nextRegion_ + 1) % framesInFlight;
    if (GLsync fence = regionFences_[region]; fence != nullptr) {
        // Waits one second (in nanoseconds) at a time and repeats only on a timeout, so a failed
        // wait also ends the loop. The flush flag makes sure the fence is on its way to the GPU.
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fence);
        // Null marks the region as having nothing to wait for, so a deleted fence is not waited on
        // or deleted twice.
        regionFences_[region] = nullptr;
    }
    return region;
}

// Runs the buffer to the end on the calling thread and measures each pass. Errors and cancellation
// come back as text in the outcome rather than as exceptions once the passes start. cancel may be
// null; it is read between passes, so a pass that has begun is not interrupted.
GlExecutor::Outcome GlExecutor::run(CommandBuffer& buffer, const std::atomic<bool>* cancel)
{
    using Clock = std::chrono::steady_clock;
    const std::size_t region = beginBuffer();
    const std::size_t passCount = buffer.passes().size();
    // n passes need n + 1 timestamps, one before each pass and one after the last. With 2 queries
    // held and 3 passes to run, 2 are missing: the vector grows to 4 and the new names are written
    // from index 2.
    if (passQueries_.size() < passCount + 1) {
        const std::size_t missing = passCount + 1 - passQueries_.size();
        passQueries_.resize(passCount + 1);
        glCreateQueries(GL_TIMESTAMP, static_cast<GLsizei>(missing),
                        passQueries_.data() + (passQueries_.size() - missing));
    }
    std::vector<CommandBuffer::PassTime>& times = buffer.backendPassTimes();
    // Clears old figures, so passes that are not reached keep default values.
    times.assign(passCount, {});
    Outcome outcome;
    glBindVertexArray(emptyVertexArray_);
    std::size_t ringUsed = 0;
    std::size_t ran = 0;
    Clock::time_point passStart = Clock::now();
    try {
        for (const CommandBuffer::Pass& pass : buffer.passes()) {
            // The break still goes through the closing timestamp, the finish and the region fence
            // below.
            if (cancel != nullptr && cancel->load()) {
                outcome.error = "The command buffer was cancelled before it finished";
                break;
            }
            // This stamp is both the start of this pass and the end of the one before it.
            glQueryCounter(passQueries_[ran], GL_TIMESTAMP);
            const GlPassDebugGroup group(pass.label);
            runPass(buffer, pass, ringUsed, region);
            // The pass's CPU time runs to the GPU having finished it: on a software rasteriser that is the
            // rasterising itself, which is the figure worth knowing.
            glFinish();
            const Clock::time_point passEnd = Clock::now();
            times[ran].cpuMilliseconds =
                std::chrono::duration<double, std::milli>(passEnd - passStart).count();
            passStart = passEnd;
            // Counted only after the pass has finished, so after a break or a throw ran is the
            // number of completed passes, and times beyond it are not filled in below.
            ++ran;
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    // Closes the series at index ran, whether the loop reached the end, was cancelled or threw.
    // With no passes at all this is the only stamp, and start and end come out equal.
    glQueryCounter(passQueries_[ran], GL_TIMESTAMP);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // All the work is done after this, so the query results below can be read without a further
    // wait.
    glFinish();
    // Leaves the region in the state that takeRegion expects, the same as after submit. The GPU is
    // already idle, so this fence costs the next user of the region next to nothing.
    regionFences_[region] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // ends[0] keeps the first stamp, while ends[1] holds the previous stamp during the loop and
    // the last one after it.
    std::array<GLuint64, 2> ends{};
    for (std::size_t i = 0; i <= ran; ++i) {
        GLuint64 stamp = 0;
        glGetQueryObjectui64v(passQueries_[i], GL_QUERY_RESULT, &stamp);
        if (i > 0) {
            // Stamps are in nanoseconds: 1,000,000, 3,000,000 and 8,000,000 give passes of 2 ms
            // and 5 ms. The unsigned difference is read as signed, so a stamp slightly earlier
            // than its predecessor gives a small negative time instead of an enormous one.
            times[i - 1].gpuMilliseconds =
                static_cast<double>(static_cast<std::int64_t>(stamp - ends[1])) * 1e-6;
        } else {
            ends[0] = stamp;
        }
        ends[1] = stamp;
    }
    // Nanoseconds to seconds, the same unit that completeFront passes to markCompleted.
    outcome.gpuStartTime = static_cast<double>(ends[0]) * 1e-9;
    outcome.gpuEndTime = static_cast<double>(ends[1]) * 1e-9;
    return outcome;
}

// pending_ must not be empty. It is kept in submission order, so the front is the oldest buffer in
// flight.
GlExecutor::Pending GlExecutor::takeFront()
{
    // A few buffers are in flight at most: moving the rest down is cheap, and the kept capacity means a
    // steady frame loop never allocates here (a deque frees and takes blocks as it advances).
    Pending front = std::move(pending_.front());
    pending_.erase(pending_.begin());
    return front;
}

// Call it once the front fence has signalled; earlier, reading the query results would block until
// the GPU gets there. The entry leaves pending_ before the buffer is marked, so the queue is
// already consistent if marking the buffer leads back into the executor.
void GlExecutor::completeFront()
{
    Pending pending = takeFront();
    GLuint64 start = 0;
    GLuint64 end = 0;
    glGetQueryObjectui64v(pending.queries[0], GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(pending.queries[1], GL_QUERY_RESULT, &end);
    // The names go back only after their results are read, because the next submit may issue them
    // again and replace the values.
    freeQueries_.push_back(pending.queries[0]);
    freeQueries_.push_back(pending.queries[1]);
    glDeleteSync(pending.fence);
    // The text was stored by submit when the replay threw. The buffer fails only now, after the
    // GPU has run whatever was issued before the error.
    if (!pending.error.empty()) {
        pending.buffer->markFailed(pending.error);
    } else {
        pending.buffer->markCompleted(static_cast<double>(start) * 1e-9, static_cast<double>(end) * 1e-9);
    }
}

// Completes the finished buffers without waiting for the rest. Fences signal in the order they
// were issued, so the first one still open ends the search.
void GlExecutor::poll()
{
    checkThread();
    deletions_->drain();
    while (!pending_.empty()) {
        // A timeout of zero just asks for the state. A failed wait is neither of the two accepted
        // answers, so it ends the loop and leaves the entry queued.
        GLenum state = glClientWaitSync(pending_.front().fence, 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
            break;
        }
        completeFront();
    }
}

// Completes buffers from the oldest on until this one is no longer committed, so earlier buffers
// are settled on the way and completion order holds. A buffer in another state returns at once,
// and the check for an empty queue ends the loop when there is nothing left to wait for.
void GlExecutor::waitUntilCompleted(CommandBuffer& buffer)
{
    checkThread();
    while (buffer.status() == CommandBuffer::Status::committed && !pending_.empty()) {
        while (glClientWaitSync(pending_.front().fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) ==
               GL_TIMEOUT_EXPIRED) {
        }
        completeFront();
    }
}

// The asynchronous route's pass loop, without run's timing and cancellation. Exceptions go up to
// submit.
void GlExecutor::replay(const CommandBuffer& buffer, std::size_t region)
{
    glBindVertexArray(emptyVertexArray_);
    // Carried by reference through every pass, because all passes of a buffer share one ring
    // region. Resetting it per pass would overwrite bytes that earlier draws still read.
    std::size_t ringUsed = 0;
    for (const CommandBuffer::Pass& pass : buffer.passes()) {
        const GlPassDebugGroup group(pass.label);
        runPass(buffer, pass, ringUsed, region);
    }
}

// Blit passes get neither the region nor the fill level, as none of the commands they accept uses
// inline bytes.
void GlExecutor::runPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass, std::size_t& ringUsed,
                         std::size_t region)
{
    switch (pass.kind) {
    case CommandBuffer::PassKind::render:
        renderPass(buffer, pass, ringUsed, region);
        break;
    case CommandBuffer::PassKind::compute:
        computePass(buffer, pass, ringUsed, region);
        break;
    case CommandBuffer::PassKind::blit:
        blitPass(buffer, pass);
        break;
    }
}

// Handles the binding commands that render and compute passes have in common. Both call it from
// their generic handler, so a command that neither knows ends in the throw at the bottom. ringUsed
// is moved forward for the next inline block.
void GlExecutor::bindCommon(const CommandBuffer& buffer, const GpuCommand& command, std::size_t& ringUsed,
                            std::size_t region)
{
    std::visit(
        Overloaded{
            [&](const GpuCommand::SetBuffer& set) {
                const GLuint binding = BindingTable::bufferBinding(set.stage, set.index);
                // A null buffer clears the slot, so a shader does not go on reading what an
                // earlier command bound there.
                if (!set.buffer) {
                    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
                    return;
                }
                const GlBuffer& gl = glBuffer(*set.buffer);
                // The offset must lie strictly inside the buffer, since GL does not accept an
                // empty range. With an alignment of 256, offset 512 passes and offset 300 throws.
                if (set.offset >= gl.length() || set.offset % ringAlignment_ != 0) {
                    throw GpuError("Buffer offset outside the buffer or not aligned for the GPU");
                }
                // The range runs from the offset to the end of the buffer, so an unsized array in
                // the shader takes its length from what is left.
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, gl.name(),
                                  static_cast<GLintptr>(set.offset),
                                  static_cast<GLsizeiptr>(gl.length() - set.offset));
            },
            [&](const GpuCommand::SetBytes& set) {
                // Rounds up to the next aligned start: with an alignment of 256, 0 stays 0, 100
                // becomes 256 and 256 stays 256.
                std::size_t offset = (ringUsed + ringAlignment_ - 1) / ringAlignment_ * ringAlignment_;
                // Checked before the copy, because writing on would reach the next region, which
                // an earlier buffer may still be using.
                if (offset + set.length > ringRegionBytes) {
                    throw GpuError("A frame's inline bytes overflowed the ring region");
                }
                // offset counts within the region, while at counts from the start of the whole
                // ring, which is what both the mapped pointer and the GL binding need.
                const std::size_t at = region * ringRegionBytes + offset;
                // Needs no flush, as the mapping is coherent. The bytes must be in place before
                // the draw or dispatch that reads them is issued.
                std::memcpy(ringMemory_ + at, buffer.bytes(set.offset), set.length);
                // Stores the exact end without padding; the next block does its own rounding.
                ringUsed = offset + set.length;
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, BindingTable::bufferBinding(set.stage, set.index),
                                  ring_, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(set.length));
            },
            [&](const GpuCommand::SetTexture& set) {
                const GLuint unit = BindingTable::textureUnit(set.stage, set.index);
                // A kernel can reach a texture through a texture unit or an image unit, so
                // clearing the slot means clearing both. The format in the image call has no
                // meaning when the texture is 0.
                if (!set.texture) {
                    glBindTextureUnit(unit, 0);
                    if (set.stage == GpuCommand::Stage::kernel) {
                        glBindImageTexture(BindingTable::imageUnit(set.index), 0, 0, GL_FALSE, 0,
                                           GL_READ_ONLY, GL_RGBA8);
                    }
                    return;
                }
                const GlTexture& gl = glTexture(*set.texture);
                const GLuint name = gl.name();
                glBindTextureUnit(unit, name);
                const auto format = GlFormats::of(gl.descriptor().pixelFormat);
                // Kernels get the texture as an image as well, so that they can write to it.
                // Formats that cannot be images and multisampled textures stay available through
                // the texture unit alone.
                if (set.stage == GpuCommand::Stage::kernel && format.imageCompatible &&
                    gl.descriptor().type != TextureDescriptor::Type::type2DMultisample) {
                    // Binds mip level 0. With the layered flag a kernel sees every slice of an
                    // array, cube or volume instead of just slice 0.
                    glBindImageTexture(BindingTable::imageUnit(set.index), name, 0,
                                       layered(gl.descriptor().type) ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE,
                                       format.internalFormat);
                }
            },
            [&](const GpuCommand::SetSampler& set) {
                // A null sampler gives sampler object 0, and GL then samples with the texture's
                // own parameters.
                const auto* gl = dynamic_cast<const GlSamplerState*>(set.sampler.get());
                glBindSampler(BindingTable::textureUnit(set.stage, set.index), gl ? gl->name() : 0);
            },
            [&](const auto&) { throw GpuError("A command was recorded in a pass that cannot run it"); },
        },
        command.call);
}

// Removes cached framebuffers that refer to a texture that no longer exists. renderPass calls it
// before the lookup, so dead entries do not pile up in the cache.
void GlExecutor::dropTargetsOfDeletedTextures()
{
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        bool gone = false;
        for (std::size_t i = 0; i < 5; ++i) {
            // An unused slot holds an empty weak pointer, which also counts as expired. Testing
            // the serial in the key first keeps such slots from condemning a live framebuffer.
            gone = gone || (it->first[3 * i] != 0 && it->second.attached[i].expired());
        }
        if (gone) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            // erase returns the next entry; the iterator to the erased one must not be advanced.
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds or builds the framebuffer for five slots, 0 to 3 for colour and 4 for depth. A null
// pointer marks an unused slot. Width and height in the result are the area that all attachments
// share.
GlExecutor::RenderTarget
GlExecutor::framebufferFor(const std::array<const std::shared_ptr<Texture>*, 5>& textures,
                           const std::array<std::uint32_t, 5>& levels,
                           const std::array<std::uint32_t, 5>& slices)
{
    // Slot i fills entries 3i to 3i + 2 with serial, level and slice, so depth sits at 12 to 14.
    // Serial 0 stands for an unused slot, and dropTargetsOfDeletedTextures relies on this layout.
    std::array<std::uint64_t, 15> key{};
    for (std::size_t i = 0; i < 5; ++i) {
        key[3 * i] = textures[i] ? glTexture(**textures[i]).serial() : 0;
        key[3 * i + 1] = levels[i];
        key[3 * i + 2] = slices[i];
    }
    if (auto found = framebuffers_.find(key); found != framebuffers_.end()) {
        return found->second;
    }
    if (framebuffers_.size() >= 32) {
        // Targets change only when a view resizes; start over rather than keep stale ones.
        for (auto& [oldKey, target] : framebuffers_) {
            glDeleteFramebuffers(1, &target.framebuffer);
        }
        framebuffers_.clear();
    }
    // A target drawn into for the first time gets its storage here, on this context; a refusal throws
    // before the framebuffer exists.
    std::array<GLuint, 5> names{};
    for (std::size_t i = 0; i < 5; ++i) {
        names[i] = textures[i] ? glTexture(**textures[i]).name() : 0;
    }
    RenderTarget target;
    glCreateFramebuffers(1, &target.framebuffer);
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei drawCount = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!textures[i]) {
            continue;
        }
        const GlTexture& gl = glTexture(**textures[i]);
        // Kept for the expiry test in dropTargetsOfDeletedTextures, so that the cache itself does
        // not keep a texture alive.
        target.attached[i] = *textures[i];
        const GLenum attachment = i < 4 ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_DEPTH_ATTACHMENT;
        // Attaching a layered texture without naming a slice would make the whole framebuffer
        // layered, so the one slice is picked explicitly.
        if (layered(gl.descriptor().type)) {
            glNamedFramebufferTextureLayer(target.framebuffer, attachment, names[i],
                                           static_cast<GLint>(levels[i]), static_cast<GLint>(slices[i]));
        } else {
            glNamedFramebufferTexture(target.framebuffer, attachment, names[i],
                                      static_cast<GLint>(levels[i]));
        }
        if (i < 4) {
            // Draw buffer i is attachment i, so a fragment output's location is the colour slot it
            // writes. Slots 0 and 2 give attachment 0, none, attachment 2, none, with a count of
            // 3.
            drawBuffers[i] = attachment;
            drawCount = static_cast<GLsizei>(i + 1);
        }
        // Each mip level halves the size, rounded down but at least 1: width 300 at level 2 is 75,
        // and width 5 at level 3 is 1.
        const std::uint32_t width = std::max(gl.descriptor().width >> levels[i], 1u);
        const std::uint32_t height = std::max(gl.descriptor().height >> levels[i], 1u);
        // Zero means not set yet, so the first attachment gives the size and later ones can only
        // shrink it.
        target.width = target.width == 0 ? width : std::min(target.width, width);
        target.height = target.height == 0 ? height : std::min(target.height, height);
    }
    // With depth alone the count is raised to 1, which passes a single GL_NONE: no colour output
    // is written.
    glNamedFramebufferDrawBuffers(target.framebuffer, std::max<GLsizei>(drawCount, 1), drawBuffers);
    if (glCheckNamedFramebufferStatus(target.framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The framebuffer is not in the cache yet, so nothing else would delete it after the
        // throw.
        glDeleteFramebuffers(1, &target.framebuffer);
        throw GpuError("The render pass's attachments do not make a complete framebuffer");
    }
    return framebuffers_.emplace(key, std::move(target)).first->second;
}

// Works in a fixed order: clear what the pass asks for, set the default state, replay the
// commands, then resolve, then discard. All state it depends on is set at the start, so a pass
// does not inherit anything from an earlier one that threw midway.
void GlExecutor::renderPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass,
                            std::size_t& ringUsed, std::size_t region)
{
    const RenderPassDescriptor& descriptor = pass.renderPass;
    // Pointers to the descriptor's own shared pointers, so no reference counts change for each
    // pass. levels[4] and slices[4] are never set, so depth is attached at level 0, slice 0.
    std::array<const std::shared_ptr<Texture>*, 5> textures{};
    std::array<std::uint32_t, 5> levels{};
    std::array<std::uint32_t, 5> slices{};
    // Takes its argument by reference because it returns its address; by value, the pointer would
    // refer to a dead local.
    const auto present = [](const std::shared_ptr<Texture>& t) { return t ? &t : nullptr; };
    for (std::size_t i = 0; i < 4; ++i) {
        textures[i] = present(descriptor.colorAttachments[i].texture);
        levels[i] = descriptor.colorAttachments[i].level;
        slices[i] = descriptor.colorAttachments[i].slice;
    }
    textures[4] = present(descriptor.depthAttachment.texture);
    if (std::all_of(textures.begin(), textures.end(), [](const auto* t) { return t == nullptr; })) {
        throw GpuError("A render pass needs at least one attachment");
    }
    dropTargetsOfDeletedTextures();
    const RenderTarget target = framebufferFor(textures, levels, slices);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    // Clears obey the scissor and the write masks. A leftover scissor would clear just part of the
    // target, and the depth mask is off after an ordinary pass, which would stop the depth clear.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& color = descriptor.colorAttachments[i];
        if (color.texture && color.loadAction == RenderPassDescriptor::LoadAction::clear) {
            const GLfloat value[4] = {
                static_cast<GLfloat>(color.clearColor.red), static_cast<GLfloat>(color.clearColor.green),
                static_cast<GLfloat>(color.clearColor.blue), static_cast<GLfloat>(color.clearColor.alpha)};
            // The index is a draw buffer number, which equals the colour slot because of how
            // framebufferFor fills its list.
            glClearNamedFramebufferfv(target.framebuffer, GL_COLOR, static_cast<GLint>(i), value);
        }
    }
    const bool hasDepth = descriptor.depthAttachment.texture != nullptr;
    if (hasDepth && descriptor.depthAttachment.loadAction == RenderPassDescriptor::LoadAction::clear) {
        const GLfloat depth = static_cast<GLfloat>(descriptor.depthAttachment.clearDepth);
        glClearNamedFramebufferfv(target.framebuffer, GL_DEPTH, 0, &depth);
    }

    // A pass starts from the renderer's defaults: whole target, depth always passes and is not written,
    // no culling, clockwise front faces, no blending, nothing bound.
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    glDepthRangef(0.0f, 1.0f);
    // GL writes depth only while the depth test is enabled. The test is therefore on whenever
    // there is a depth attachment, and the GL_ALWAYS function below stands in for having no test.
    if (hasDepth) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glFrontFace(frontFace(GpuCommand::Winding::clockwise));
    glDisable(GL_BLEND);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // A program made current with glUseProgram takes precedence over a bound program pipeline, so
    // it has to be cleared for the pipeline to take effect.
    glUseProgram(0);
    glBindProgramPipeline(0);
    // Set by SetRenderPipeline alone. Draws check it, so a draw recorded too early fails the
    // buffer instead of running without shaders.
    bool pipelineBound = false;

    for (const GpuCommand* command = buffer.passBegin(pass); command != buffer.passEnd(pass); ++command) {
        std::visit(
            Overloaded{
                [&](const GpuCommand::SetRenderPipeline& set) {
                    const auto* pipeline = dynamic_cast<const GlRenderPipelineState*>(set.pipeline.get());
                    if (pipeline == nullptr) {
                        throw GpuError("A render pass was given no usable pipeline");
                    }
                    // Vertex and fragment stages are separate programs plugged into one shared
                    // pipeline object, so changing pipelines needs no linking here.
                    glUseProgramStages(programPipeline_, GL_VERTEX_SHADER_BIT, pipeline->vertexProgram());
                    glUseProgramStages(programPipeline_, GL_FRAGMENT_SHADER_BIT, pipeline->fragmentProgram());
                    glBindProgramPipeline(programPipeline_);
                    pipelineBound = true;
                    if (pipeline->descriptor().alphaToCoverageEnabled) {
                        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
                    } else {
                        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
                    }
                    const auto& attachments = pipeline->descriptor().colorAttachments;
                    // Blending and write masks are set per colour slot, in both directions, so
                    // nothing from the previous pipeline remains on the slots this one describes.
                    for (std::size_t i = 0; i < attachments.size(); ++i) {
                        const auto& a = attachments[i];
                        const auto index = static_cast<GLuint>(i);
                        if (a.blendingEnabled) {
                            glEnablei(GL_BLEND, index);
                            glBlendFuncSeparatei(index, blendFactor(a.sourceRGBBlendFactor),
                                                 blendFactor(a.destinationRGBBlendFactor),
                                                 blendFactor(a.sourceAlphaBlendFactor),
                                                 blendFactor(a.destinationAlphaBlendFactor));
                            glBlendEquationSeparatei(index, blendOperation(a.rgbBlendOperation),
                                                     blendOperation(a.alphaBlendOperation));
                        } else {
                            glDisablei(GL_BLEND, index);
                        }
                        // One flag controls all four channels of the slot.
                        const GLboolean write = a.writesColor ? GL_TRUE : GL_FALSE;
                        glColorMaski(index, write, write, write, write);
                    }
                },
                [&](const GpuCommand::SetDepthStencil& set) {
                    // A null state goes back to the pass's default: every fragment passes and no
                    // depth is written.
                    if (!set.state) {
                        glDepthFunc(GL_ALWAYS);
                        glDepthMask(GL_FALSE);
                        return;
                    }
                    glDepthFunc(GlFormats::compare(set.state->descriptor().depthCompareFunction));
                    glDepthMask(set.state->descriptor().depthWriteEnabled ? GL_TRUE : GL_FALSE);
                },
                [&](const GpuCommand::SetCullMode& set) {
                    if (set.mode == GpuCommand::CullMode::none) {
                        glDisable(GL_CULL_FACE);
                    } else {
                        glEnable(GL_CULL_FACE);
                        glCullFace(set.mode == GpuCommand::CullMode::front ? GL_FRONT : GL_BACK);
                    }
                },
                [&](const GpuCommand::SetFrontFacing& set) { glFrontFace(frontFace(set.winding)); },
                [&](const GpuCommand::SetViewport& set) {
                    // The float variant keeps fractional origins and sizes, which glViewport would
                    // have to truncate.
                    glViewportIndexedf(0, static_cast<GLfloat>(set.originX),
                                       static_cast<GLfloat>(set.originY), static_cast<GLfloat>(set.width),
                                       static_cast<GLfloat>(set.height));
                    glDepthRangef(static_cast<GLfloat>(set.znear), static_cast<GLfloat>(set.zfar));
                },
                [&](const GpuCommand::SetScissor& set) {
                    // The test is off until the first scissor command and stays on until the end
                    // of the pass.
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(static_cast<GLint>(set.x), static_cast<GLint>(set.y),
                              static_cast<GLsizei>(set.width), static_cast<GLsizei>(set.height));
                },
                [&](const GpuCommand::SetDepthBias& set) { applyDepthBias(set); },
                [&](const GpuCommand::Draw& draw) {
                    if (!pipelineBound) {
                        throw GpuError("A draw was recorded before any pipeline");
                    }
                    glDrawArraysInstancedBaseInstance(
                        primitive(draw.primitive), static_cast<GLint>(draw.vertexStart),
                        static_cast<GLsizei>(draw.vertexCount), static_cast<GLsizei>(draw.instanceCount),
                        draw.baseInstance);
                    // Widened before multiplying: 100,000 vertices times 100,000 instances is
                    // 10,000,000,000, more than 32 bits hold.
                    handOver_.drew(std::uint64_t{draw.vertexCount} * draw.instanceCount);
                },
                [&](const GpuCommand::DrawIndexed& draw) {
                    if (!pipelineBound) {
                        throw GpuError("A draw was recorded before any pipeline");
                    }
                    // The index buffer belongs to the vertex array, and the shared one is already
                    // bound for the whole replay. So it is enough to set it on that object before
                    // the draw.
                    glVertexArrayElementBuffer(emptyVertexArray_, glBuffer(*draw.indexBuffer).name());
                    // With an index buffer attached, GL reads the pointer argument as a byte
                    // offset into that buffer.
                    glDrawElementsInstanced(
                        primitive(draw.primitive), static_cast<GLsizei>(draw.indexCount),
                        draw.indexType == GpuCommand::IndexType::uint16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(draw.indexBufferOffset),
                        static_cast<GLsizei>(draw.instanceCount));
                    handOver_.drew(std::uint64_t{draw.indexCount} * draw.instanceCount);
                },
                [&](const auto&) { bindCommon(buffer, *command, ringUsed, region); },
            },
            command->call);
    }

    handOver_.endPass();
    // End of pass: resolves, then discard what the pass does not keep (memoryless targets and the like).
    glDisable(GL_SCISSOR_TEST);
    // A scissor clips blits as well as draws, and the other states could reach the draw in
    // resolveDepth or other code on a shared context. They are reset before the resolves for that
    // reason.
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindProgramPipeline(0);
    // At most the four colour attachments and depth: a fixed list keeps the pass free of allocations.
    std::array<GLenum, 5> discarded{};
    GLsizei discardedCount = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& color = descriptor.colorAttachments[i];
        if (!color.texture) {
            continue;
        }
        if (resolves(color.storeAction) && color.resolveTexture) {
            // Empty levels and slices mean level 0, slice 0 of the resolve texture.
            const RenderTarget resolved =
                framebufferFor({&color.resolveTexture, nullptr, nullptr, nullptr, nullptr}, {}, {});
            // A colour blit reads the framebuffer's selected read buffer, so it has to be chosen
            // again for each slot.
            glNamedFramebufferReadBuffer(target.framebuffer, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
            // Blitting from a multisampled to a single-sampled framebuffer is what performs the
            // resolve. GL rejects such a blit if the two rectangles differ in size, so the resolve
            // texture must match the target.
            glBlitNamedFramebuffer(target.framebuffer, resolved.framebuffer, 0, 0,
                                   static_cast<GLint>(target.width), static_cast<GLint>(target.height), 0, 0,
                                   static_cast<GLint>(resolved.width), static_cast<GLint>(resolved.height),
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (!keeps(color.storeAction)) {
            discarded[discardedCount++] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        }
    }
    if (hasDepth) {
        const auto& depth = descriptor.depthAttachment;
        if (resolves(depth.storeAction) && depth.resolveTexture) {
            resolveDepth(target, depth);
        }
        if (!keeps(depth.storeAction)) {
            discarded[discardedCount++] = GL_DEPTH_ATTACHMENT;
        }
    }
    // Invalidating leaves the contents undefined, so it has to come after every resolve that reads
    // them.
    if (discardedCount > 0) {
        glInvalidateNamedFramebufferData(target.framebuffer, discardedCount, discarded.data());
    }
}

// Takes one of two ways: a plain blit, or a draw that combines all samples in a shader. The draw
// changes the framebuffer binding, viewport and depth state, which is fine because it runs at the
// end of a pass and the next render pass sets them afresh.
void GlExecutor::resolveDepth(const RenderTarget& source, const RenderPassDescriptor::DepthAttachment& depth)
{
    const RenderTarget resolved =
        framebufferFor({nullptr, nullptr, nullptr, nullptr, &depth.resolveTexture}, {}, {});
    const auto& sourceTexture = glTexture(*depth.texture);
    const bool multisample = sourceTexture.descriptor().type == TextureDescriptor::Type::type2DMultisample;
    // A source with a single sample also takes the blit, since there is nothing to combine and the
    // shader reads only multisampled textures.
    if (depth.resolveFilter == RenderPassDescriptor::DepthResolveFilter::sample0 || !multisample) {
        glBlitNamedFramebuffer(source.framebuffer, resolved.framebuffer, 0, 0,
                               static_cast<GLint>(source.width), static_cast<GLint>(source.height), 0, 0,
                               static_cast<GLint>(resolved.width), static_cast<GLint>(resolved.height),
                               GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        return;
    }
    // GL's own resolve keeps one sample; the nearest (or farthest) of all samples needs a small program.
    if (depthResolveProgram_ == 0) {
        depthResolveProgram_ =
            linkBackendProgram(coveringTriangleVertex, depthResolveFragment, "The depth resolve program");
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
    glUseProgram(depthResolveProgram_);
    // Locations 0 and 1 are sampleCount and keepLargest in depthResolveFragment, and texture unit
    // 0 is its sampler.
    glProgramUniform1i(depthResolveProgram_, 0, static_cast<GLint>(sourceTexture.descriptor().sampleCount));
    glProgramUniform1i(depthResolveProgram_, 1,
                       depth.resolveFilter == RenderPassDescriptor::DepthResolveFilter::max ? 1 : 0);
    glBindTextureUnit(0, sourceTexture.name());
    glViewport(0, 0, static_cast<GLsizei>(resolved.width), static_cast<GLsizei>(resolved.height));
    // The test must be enabled for depth to be written at all; GL_ALWAYS then lets the shader's
    // value replace what was there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    // The three vertices come without any vertex attributes, as the empty vertex array is still
    // bound.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
}

// Dispatches within one pass are issued with no barrier between them. A kernel that needs the
// shader writes of another therefore belongs in a later pass, after the barrier at the end of this
// one.
void GlExecutor::computePass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass,
                             std::size_t& ringUsed, std::size_t region)
{
    glBindProgramPipeline(0);
    // Stays null until a pipeline is set, which is how a dispatch recorded too early is caught. It
    // is also needed later for the group size.
    const GlComputePipelineState* pipeline = nullptr;
    for (const GpuCommand* command = buffer.passBegin(pass); command != buffer.passEnd(pass); ++command) {
        std::visit(Overloaded{
                       [&](const GpuCommand::SetComputePipeline& set) {
                           pipeline = dynamic_cast<const GlComputePipelineState*>(set.pipeline.get());
                           if (pipeline == nullptr) {
                               throw GpuError("A compute pass was given no usable pipeline");
                           }
                           glUseProgram(pipeline->program());
                       },
                       [&](const GpuCommand::Dispatch& dispatch) {
                           if (pipeline == nullptr) {
                               throw GpuError("A dispatch was recorded before any pipeline");
                           }
                           Size3 groups = dispatch.grid;
                           if (dispatch.threadsPerGrid) {
                               // The kernel's declared group size counts; kernels check their own bounds.
                               const Size3 local = pipeline->threadgroupSize();
                               // Rounds up so that the grid is fully covered: 100 threads with a
                               // group width of 8 give 13 groups, or 104 threads, and the last 4
                               // lie outside the grid.
                               groups = {(dispatch.grid.width + local.width - 1) / local.width,
                                         (dispatch.grid.height + local.height - 1) / local.height,
                                         (dispatch.grid.depth + local.depth - 1) / local.depth};
                           }
                           // An empty grid in any direction is skipped without an error.
                           if (groups.width > 0 && groups.height > 0 && groups.depth > 0) {
                               glDispatchCompute(groups.width, groups.height, groups.depth);
                           }
                       },
                       [&](const auto&) { bindCommon(buffer, *command, ringUsed, region); },
                   },
                   command->call);
    }
    // Shader writes to buffers and images are not ordered by themselves; this makes them visible
    // to whatever the following passes read.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(0);
}

// Runs copies, mipmap generation and read-backs. Any other command throws, bindings included.
void GlExecutor::blitPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass)
{
    // A read-back into a pack buffer needs no barrier after it (see GlPixelPacker); anything else does.
    bool needsBarrier = false;
    for (const GpuCommand* command = buffer.passBegin(pass); command != buffer.passEnd(pass); ++command) {
        // Stays false only if issuing_ is set and every command is a read-back, the case in which
        // readBack goes to packReadBack. One other command is enough to turn it on for the pass.
        needsBarrier = needsBarrier || issuing_ == nullptr ||
                       !std::holds_alternative<GpuCommand::ReadBack>(command->call);
        std::visit(Overloaded{
                       [&](const GpuCommand::GenerateMipmaps& generate) {
                           glGenerateTextureMipmap(glTexture(*generate.texture).name());
                       },
                       [&](const GpuCommand::CopyBuffer& copy) {
                           const GlBuffer& source = glBuffer(*copy.source);
                           const GlBuffer& destination = glBuffer(*copy.destination);
                           if (copy.sourceOffset + copy.size > source.length() ||
                               copy.destinationOffset + copy.size > destination.length()) {
                               throw GpuError("A buffer copy runs past the end of a buffer");
                           }
                           glCopyNamedBufferSubData(source.name(), destination.name(),
                                                    static_cast<GLintptr>(copy.sourceOffset),
                                                    static_cast<GLintptr>(copy.destinationOffset),
                                                    static_cast<GLsizeiptr>(copy.size));
                       },
                       [&](const GpuCommand::CopyTextureToBuffer& copy) { copyTextureToBuffer(copy); },
                       [&](const GpuCommand::ReadBack& frame) { readBack(frame); },
                       [&](const auto&) { throw GpuError("A blit pass holds a command it cannot run"); },
                   },
                   command->call);
    }
    if (needsBarrier) {
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    }
}

// Both values at zero mean no bias, so the offset is switched off rather than applied with zeros.
void GlExecutor::applyDepthBias(const GpuCommand::SetDepthBias& bias)
{
    if (bias.depthBias == 0 && bias.slopeScale == 0) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The clamp arrived with GL 4.6; on 4.5 drivers it comes as an extension, and without one the offset
    // stays unclamped (the renderer's clamps only guard steep triangles against light leaks).
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp")) {
        // GL takes the slope factor first and the constant second, the reverse of the order in the
        // command's own name. A clamp of 0 means no clamping, the same as the plain call.
        glPolygonOffsetClamp(bias.slopeScale, bias.depthBias, bias.clamp);
    } else if (epoxy_has_gl_extension("GL_EXT_polygon_offset_clamp")) {
        glPolygonOffsetClampEXT(bias.slopeScale, bias.depthBias, bias.clamp);
    } else {
        glPolygonOffset(bias.slopeScale, bias.depthBias);
    }
}

// Checks the whole request before touching any pixel-store state or binding, so a rejected copy
// leaves GL as it was. The copy goes from GPU memory to GPU memory and does not wait for the CPU.
void GlExecutor::copyTextureToBuffer(const GpuCommand::CopyTextureToBuffer& copy)
{
    const GlTexture& source = glTexture(*copy.source);
    const GlBuffer& destination = glBuffer(*copy.destination);
    const TextureDescriptor& d = source.descriptor();
    if (d.type == TextureDescriptor::Type::type2DMultisample) {
        throw GpuError("A multisampled texture cannot be copied into a buffer");
    }
    // Shifting a 32-bit value by 32 or more is undefined in C++, so the level is capped at 31
    // here; whether the level exists is checked further down.
    const std::uint32_t levelWidth = std::max(d.width >> std::min(copy.level, 31u), 1u);
    const std::uint32_t levelHeight = std::max(d.height >> std::min(copy.level, 31u), 1u);
    // A volume loses depth with each mip level, while the slices of arrays and cubes stay the same
    // in number.
    const std::uint32_t slices = d.type == TextureDescriptor::Type::type3D
                                     ? std::max(d.depth >> std::min(copy.level, 31u), 1u)
                                     : d.sliceCount();
    // The origin is compared first, so the subtraction cannot wrap, and no sum is formed that
    // could overflow. With a level 64 wide and an origin of 60, a width of 8 exceeds the remaining
    // 4 and throws.
    if (copy.level >= d.mipmapLevelCount || copy.slice >= slices || copy.originX > levelWidth ||
        copy.width > levelWidth - copy.originX || copy.originY > levelHeight ||
        copy.height > levelHeight - copy.originY) {
        throw GpuError("A texture copy reaches outside the texture");
    }
    const std::size_t texelBytes = bytesPerPixel(d.pixelFormat);
    const std::size_t rowBytes = std::size_t{copy.width} * texelBytes;
    // GL takes the row length in texels, so the stride must be a whole number of them. The zero
    // test comes first because the remainder would otherwise divide by zero.
    if (texelBytes == 0 || copy.bytesPerRow < rowBytes || copy.bytesPerRow % texelBytes != 0) {
        throw GpuError("A texture copy's rows must hold a whole row of texels");
    }
    // The last row needs no padding after it: 4 rows of 200 bytes at a stride of 256 need 3 * 256
    // + 200 = 968 bytes, not 1024.
    const std::size_t needed = copy.bytesPerRow * (copy.height - 1) + rowBytes;
    if (copy.destinationOffset > destination.length() ||
        needed > destination.length() - copy.destinationOffset) {
        throw GpuError("A texture copy runs past the end of its buffer");
    }
    const auto format = GlFormats::of(d.pixelFormat);
    // While a pack buffer is bound, the pointer given to the read call is an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, destination.name());
    // An alignment of 1 stops GL from padding rows itself, so the row length alone decides the
    // stride.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(copy.bytesPerRow / texelBytes));
    // The slice is passed as the z offset with a depth of 1, which covers array layers, cube faces
    // and volume slices alike.
    glGetTextureSubImage(source.name(), static_cast<GLint>(copy.level), static_cast<GLint>(copy.originX),
                         static_cast<GLint>(copy.originY), static_cast<GLint>(copy.slice),
                         static_cast<GLsizei>(copy.width), static_cast<GLsizei>(copy.height), 1,
                         format.format, format.type,
                         static_cast<GLsizei>(destination.length() - copy.destinationOffset),
                         reinterpret_cast<void*>(copy.destinationOffset));
    // Goes back to GL's defaults, since pixel-store state belongs to the context and would change
    // other read-backs. Leaving the buffer bound would turn their memory pointers into offsets.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

// Chooses between two routes by issuing_, the same member that blitPass tests for its barrier; the
// two conditions have to stay in step.
void GlExecutor::readBack(const GpuCommand::ReadBack& frame)
{
    if (issuing_ != nullptr) {
        packReadBack(frame);
        return;
    }
    // Created at the first read-back that needs it. The destructor hands it to the deletion queue,
    // so it is destroyed on the context's thread.
    if (!presenter_) {
        presenter_ = std::make_unique<FramePresenter>();
    }
    presenter_->readBack(*frame.frame, frame.width, frame.height, frame.rgba, frame.bytesPerRow);
}

} // namespace kit
