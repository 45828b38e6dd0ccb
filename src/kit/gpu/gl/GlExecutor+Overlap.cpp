// The executor's overlapped way to run a buffer: issued now, finished once its fence has signalled, so a
// software rasteriser's threads shade one buffer while the context's thread sets up the next.
#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/Texture.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "kit/gpu/gl/GlExecutor.hpp"
#include "kit/gpu/gl/GlPassDebugGroup.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace kit {

// Runs the buffer's passes without waiting for the GPU; `finish` collects the result later.
// Deferred read-backs keep a pointer to `issued`, so it must stay at its address until `finish` or
// `abandon` has been called. Errors thrown by passes are stored in `issued`, not passed on.
void GlExecutor::issue(CommandBuffer& buffer, Issued& issued, const std::atomic<bool>* cancel,
                       const std::function<void()>* betweenPasses)
{
    using Clock = std::chrono::steady_clock;
    const std::size_t region = beginBuffer();
    const std::size_t passCount = buffer.passes().size();
    // Lists given back by `recycle` are used first; the query list still holds its GL names, so
    // those are not created again.
    if (!spareQueryLists_.empty()) {
        issued.queries = std::move(spareQueryLists_.back());
        spareQueryLists_.pop_back();
    }
    if (!spareReadBackLists_.empty()) {
        issued.readBacks = std::move(spareReadBackLists_.back());
        spareReadBackLists_.pop_back();
    }
    // Each pass lies between two timestamps, so n passes need n + 1. With 3 passes and a recycled
    // list of 2, the list grows to 4 and only the 2 new names are created.
    if (issued.queries.size() < passCount + 1) {
        const std::size_t had = issued.queries.size();
        issued.queries.resize(passCount + 1);
        glCreateQueries(GL_TIMESTAMP, static_cast<GLsizei>(passCount + 1 - had), issued.queries.data() + had);
    }
    std::vector<CommandBuffer::PassTime>& times = buffer.backendPassTimes();
    times.assign(passCount, {});
    glBindVertexArray(emptyVertexArray_);
    std::size_t ringUsed = 0;
    Clock::time_point passStart = Clock::now();
    // Tells `packReadBack`, during the passes, which buffer its read-backs belong to. It is
    // cleared again after the loop, whether or not a pass threw.
    issuing_ = &issued;
    try {
        for (const CommandBuffer::Pass& pass : buffer.passes()) {
            // Checked between passes only: a pass that has started is issued whole, and those
            // already issued still run on the GPU.
            if (cancel != nullptr && cancel->load()) {
                issued.error = "The command buffer was cancelled before it finished";
                break;
            }
            if (!deferredPacks_.empty() && mustPackBefore(buffer, pass)) {
                packDeferred(&issued);
            }
            // Marks the start of this pass and so also the end of the one before.
            glQueryCounter(issued.queries[issued.ran], GL_TIMESTAMP);
            const GlPassDebugGroup group(pass.label);
            runPass(buffer, pass, ringUsed, region);
            const Clock::time_point passEnd = Clock::now();
            times[issued.ran].cpuMilliseconds =
                std::chrono::duration<double, std::milli>(passEnd - passStart).count();
            passStart = passEnd;
            // Counted only after the pass returned, so a pass that throws is left out and its
            // starting query is issued again below as the closing one.
            ++issued.ran;
            if (betweenPasses != nullptr && *betweenPasses) {
                (*betweenPasses)();
            }
        }
    } catch (const std::exception& error) {
        issued.error = error.what();
    }
    issuing_ = nullptr;
    // The closing timestamp, at index `ran`; `finish` reads exactly the stamps from 0 to `ran`.
    glQueryCounter(issued.queries[issued.ran], GL_TIMESTAMP);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Guards this buffer's ring region, apart from `issued.fence`, which may come later and is
    // deleted by `recycle`.
    regionFences_[region] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // With read-backs still to be drawn a fence here would signal too early; `packDeferred` makes
    // it after the last of them.
    if (issued.unpacked == 0) {
        issued.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    // Read-backs of earlier buffers go no later than the end of this one; its own wait for the next.
    packDeferred(&issued);
    // Hands the buffer's last work to the rasteriser now rather than when the next buffer starts.
    glFlush();
}

// Tells whether the waiting read-backs must be drawn before `pass` runs, because it could change
// their frames or will make the rasteriser wait anyway. The commands are looked at first, then a
// render pass's attachments.
bool GlExecutor::mustPackBefore(const CommandBuffer& buffer, const CommandBuffer::Pass& pass) const
{
    const auto isRead = [&](const std::shared_ptr<Texture>& texture) {
        return texture && std::any_of(deferredPacks_.begin(), deferredPacks_.end(),
                                      [&](const DeferredPack& pack) { return pack.frame == texture; });
    };
    for (const GpuCommand* command = buffer.passBegin(pass); command != buffer.passEnd(pass); ++command) {
        if (const auto* set = std::get_if<GpuCommand::SetTexture>(&command->call)) {
            // Any texture with render target usage counts here, not only a frame that is waiting.
            if (set->texture && (set->texture->descriptor().usage & TextureDescriptor::renderTarget) != 0) {
                return true; // the rasteriser waits for what it drew before it samples it
            }
        } else if (pass.kind != CommandBuffer::PassKind::render &&
                   !std::holds_alternative<GpuCommand::ReadBack>(command->call)) {
            return true; // a copy or a dispatch may touch the frame
        }
    }
    if (pass.kind != CommandBuffer::PassKind::render) {
        return false;
    }
    const RenderPassDescriptor& d = pass.renderPass;
    // Drawing or resolving into a waiting frame would replace the picture before it was read.
    for (const auto& color : d.colorAttachments) {
        if (isRead(color.texture) || isRead(color.resolveTexture)) {
            return true;
        }
    }
    return isRead(d.depthAttachment.texture) || isRead(d.depthAttachment.resolveTexture);
}

// Draws the waiting read-backs into their pack buffers, except those of `keep`, which move to the
// front of the list in their old order.
void GlExecutor::packDeferred(const Issued* keep)
{
    std::size_t kept = 0;
    for (DeferredPack& pack : deferredPacks_) {
        if (pack.owner == keep) {
            deferredPacks_[kept++] = std::move(pack);
            continue;
        }
        try {
            presenter_->readBackInto(*pack.frame, pack.width, pack.height, pack.buffer, pack.bytesPerRow);
        } catch (const std::exception& error) {
            // A failure goes to the buffer that asked for the read-back, not to the one being
            // issued, and does not hide an earlier error.
            if (pack.owner->error.empty()) {
                pack.owner->error = error.what();
            }
        }
        // Counted down after a failure too, so the owner still gets its fence and `finish` can
        // end.
        if (--pack.owner->unpacked == 0) {
            pack.owner->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
    }
    // Sizes differ only if something was drawn; otherwise there is nothing to flush.
    if (kept != deferredPacks_.size()) {
        deferredPacks_.resize(kept);
        glFlush();
    }
}

// Waits at most `nanoseconds`; 0 just polls. It does not draw read-backs itself, so a buffer
// without a fence stays unfinished until `packDeferred` reaches it.
bool GlExecutor::hasFinished(const Issued& issued, std::uint64_t nanoseconds)
{
    checkThread();
    if (issued.fence == nullptr) {
        return false; // its read-backs are still to be drawn
    }
    const GLenum state = glClientWaitSync(issued.fence, GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds);
    // A failed wait counts as finished, since repeating it would keep the loop in `finish` going
    // for ever.
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED;
}

// Blocks until the GPU is done, then gathers the error, the times and the pictures, and recycles
// what `issued` held. The order matters: recycling earlier would give away the queries and pack
// buffers still to be read.
GlExecutor::Outcome GlExecutor::finish(CommandBuffer& buffer, Issued& issued)
{
    // No fence means its own read-backs are still waiting; drawing them creates it, and the loop
    // below depends on that.
    if (issued.fence == nullptr) {
        packDeferred();
    }
    while (!hasFinished(issued, 1'000'000'000)) {
    }
    Outcome outcome;
    outcome.error = std::move(issued.error);
    std::vector<CommandBuffer::PassTime>& times = buffer.backendPassTimes();
    GLuint64 start = 0;
    GLuint64 previous = 0;
    // Stamps of 1,000,000, 3,000,000 and 3,500,000 ns give passes of 2 ms and 0.5 ms, and a buffer
    // running from 0.001 s to 0.0035 s. Passes that did not run keep the zero times set by
    // `issue`.
    for (std::size_t i = 0; i <= issued.ran && i < issued.queries.size(); ++i) {
        GLuint64 stamp = 0;
        glGetQueryObjectui64v(issued.queries[i], GL_QUERY_RESULT, &stamp);
        if (i == 0) {
            start = stamp;
        } else if (i - 1 < times.size()) {
            // The signed cast turns a stamp earlier than the previous one into a small negative
            // time, not a huge one.
            times[i - 1].gpuMilliseconds =
                static_cast<double>(static_cast<std::int64_t>(stamp - previous)) * 1e-6;
        }
        previous = stamp;
    }
    outcome.gpuStartTime = static_cast<double>(start) * 1e-9;
    outcome.gpuEndTime = static_cast<double>(previous) * 1e-9;
    // A picture reaches its memory only whole: a buffer that failed part way leaves the memory as it was.
    if (outcome.error.empty()) {
        for (const PackedReadBack& readBack : issued.readBacks) {
            copyOut(readBack);
        }
    }
    recycle(issued);
    return outcome;
}

void GlExecutor::copyOut(const PackedReadBack& readBack)
{
    auto* rgba = static_cast<std::byte*>(readBack.rgba);
    // Without padding the whole picture is one block and takes a single copy.
    if (readBack.rowBytes == readBack.bytesPerRow) {
        glGetNamedBufferSubData(readBack.buffer, 0, static_cast<GLsizeiptr>(readBack.bytes), rgba);
        return;
    }
    // Padded rows: the padding of the caller's memory is left as it was, as a read straight into it does.
    for (std::size_t offset = 0; offset < readBack.bytes; offset += readBack.bytesPerRow) {
        // For 3 × 2 pixels in rows of 16 bytes, `rowBytes` is 12 and `bytes` is 16 + 12 = 28: rows
        // are copied at offsets 0 and 16, and 32 ends the loop.
        glGetNamedBufferSubData(readBack.buffer, static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(readBack.rowBytes), rgba + offset);
    }
}

// Drops a buffer without waiting for it or copying its pictures out.
void GlExecutor::abandon(Issued& issued)
{
    checkThread();
    // Must come before recycling: these entries point at `issued` and name pack buffers about to
    // be free for others.
    std::erase_if(deferredPacks_, [&](const DeferredPack& pack) { return pack.owner == &issued; });
    issued.unpacked = 0;
    recycle(issued);
}

// Returns the pack buffers, queries and list storage for later buffers, and deletes the fence.
// Used by both `finish` and `abandon`.
void GlExecutor::recycle(Issued& issued)
{
    if (issued.fence != nullptr) {
        glDeleteSync(issued.fence);
        issued.fence = nullptr;
    }
    for (PackedReadBack& readBack : issued.readBacks) {
        // The caller's pointer is forgotten, while the GL name and capacity stay with the free
        // buffer.
        readBack.rgba = nullptr;
        readBack.bytes = 0;
        freePackBuffers_.push_back(readBack);
        --packBuffersInUse_;
    }
    // Clearing keeps the list's allocated storage, which then moves to the spare lists.
    issued.readBacks.clear();
    issued.ran = 0;
    spareQueryLists_.push_back(std::move(issued.queries));
    spareReadBackLists_.push_back(std::move(issued.readBacks));
}

GlExecutor::PackedReadBack GlExecutor::takePackBuffer(std::size_t bytes)
{
    PackedReadBack taken;
    if (!freePackBuffers_.empty()) {
        taken = freePackBuffers_.back();
        freePackBuffers_.pop_back();
    } else {
        glCreateBuffers(1, &taken.buffer);
        glObjectLabel(GL_BUFFER, taken.buffer, -1, "Read-back pack buffer");
    }
    // Storage is replaced only when too small: a buffer of 4,000 bytes serves a request for 3,000
    // as it is, and one for 5,000 reallocates it.
    if (taken.capacity < bytes) {
        glNamedBufferData(taken.buffer, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        taken.capacity = bytes;
    }
    ++packBuffersInUse_;
    return taken;
}

// Only records the read-back; `packDeferred` draws it and `finish` copies it to the caller's
// memory, which must therefore last until then. It needs `issuing_`, so it works only while
// `issue` runs the passes.
void GlExecutor::packReadBack(const GpuCommand::ReadBack& frame)
{
    // A frame 100 pixels wide needs rows of at least 400 bytes: 404 is accepted, 402 is not a
    // multiple of four.
    if (frame.width == 0 || frame.height == 0 || frame.bytesPerRow % 4 != 0 ||
        frame.bytesPerRow < std::size_t{frame.width} * 4) {
        throw GpuError("A read-back needs a non-empty size and rows of at least four bytes a pixel");
    }
    if (!presenter_) {
        presenter_ = std::make_unique<FramePresenter>();
    }
    // The last row needs only its pixels, as a read into memory writes them.
    const std::size_t bytes = frame.bytesPerRow * (frame.height - 1) + std::size_t{frame.width} * 4;
    PackedReadBack packed = takePackBuffer(bytes);
    packed.rgba = frame.rgba;
    packed.bytes = bytes;
    packed.rowBytes = std::size_t{frame.width} * 4;
    packed.bytesPerRow = frame.bytesPerRow;
    issuing_->readBacks.push_back(packed);
    // Holds the texture itself as well as its size, for drawing after this pass has ended.
    deferredPacks_.push_back(
        {frame.frame, frame.width, frame.height, frame.bytesPerRow, packed.buffer, issuing_});
    // Keeps `issue` from making the buffer's fence until this read-back has been drawn.
    ++issuing_->unpacked;
}

} // namespace kit
