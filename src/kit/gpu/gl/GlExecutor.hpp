#pragma once

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandExecutor.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"
#include "kit/gpu/gl/GlDrawHandOver.hpp"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Replays recorded command buffers into GL on the context's thread.
//
// Conventions fixed here for every pass: clip-space depth runs 0 … 1 and the window origin is the upper left
// (glClipControl), so row 0 of every target is the top, as the renderer's shaders expect; front faces follow
// the recorded winding as seen with y up (the renderer's default is clockwise); per-stage binding indices go
// through BindingTable. Inline bytes are copied into a ring of `framesInFlight` regions of one persistently
// mapped buffer; a region is reused only after the fence of the buffer that last used it has signalled, which
// is what bounds the frames in flight. Each buffer is fenced and bracketed by timestamp queries; its
// completion handlers run from `poll` or `waitUntilCompleted` on the context's thread once its fence has
// signalled.
class FramePresenter;

class GlExecutor final : public CommandExecutor {
  public:
    struct Outcome {
        double gpuStartTime = 0;
        double gpuEndTime = 0;
        std::string error; // empty when the buffer ran whole
    };

    static constexpr std::size_t framesInFlight = 3;
    static constexpr std::size_t ringRegionBytes = 1u << 20;

    // `handOverStep`: on a software rasteriser, the vertices a pass draws between hand-overs to its
    // rasteriser threads (see GlDrawHandOver); 0 on a GPU.
    explicit GlExecutor(std::shared_ptr<GlDeletionQueue> deletions, std::uint64_t handOverStep = 0);
    ~GlExecutor() override;

    void submit(CommandBuffer& buffer) override;
    void poll() override;
    void waitUntilCompleted(CommandBuffer& buffer) override;

    // Replays `buffer` and waits until the GPU has finished it, timing every pass into its
    // `backendPassTimes`, but leaves its status alone: the caller completes it (and so runs its handlers) on
    // whichever thread they belong to. `cancel` is read between passes; once set, the passes left are not
    // run and the outcome names the cancellation.
    Outcome run(CommandBuffer& buffer, const std::atomic<bool>* cancel = nullptr);

    // `run` in two halves, for a software rasteriser whose threads shade one buffer while this thread sets up
    // the next: `issue` replays `buffer` into `into` and fences it without waiting for any pass to finish (a
    // pass's CPU time is then the time to set it up); `finish` waits for the fence, copies the read-backs out
    // into their memory (only when the buffer ran whole, so a caller never sees part of a picture) and times
    // the passes. A read-back is drawn into a buffer of this executor (GlPixelPacker), and not at once: a
    // software rasteriser would first finish the frame it reads, so it waits until the next buffer's first
    // passes have been set up, up to the first pass that draws into the frame read or samples a drawn
    // texture (where the rasteriser waits anyway), or until `packDeferred`. The buffer's fence follows it.
    // Issued buffers are finished in the order they were issued, and stay where they are until finished or
    // `abandon`ed (an abandoned one's memory is left untouched).
    struct PackedReadBack {
        GLuint buffer = 0;
        std::size_t capacity = 0; // the pack buffer's own size
        void* rgba = nullptr;
        std::size_t bytes = 0; // from the first row's start to the last row's end
        std::size_t rowBytes = 0, bytesPerRow = 0;
    };
    struct Issued {
        GLsync fence = nullptr;      // none while read-backs of it wait to be drawn
        std::vector<GLuint> queries; // a timestamp per pass boundary
        std::size_t ran = 0;
        std::vector<PackedReadBack> readBacks;
        std::size_t unpacked = 0;
        std::string error;
    };
    // `betweenPasses`, when given, runs after each pass (on this thread): a place to finish earlier buffers.
    void issue(CommandBuffer& buffer, Issued& into, const std::atomic<bool>* cancel = nullptr,
               const std::function<void()>* betweenPasses = nullptr);
    // Whether the GPU has finished `issued`, waiting up to `nanoseconds` for it.
    bool hasFinished(const Issued& issued, std::uint64_t nanoseconds);
    Outcome finish(CommandBuffer& buffer, Issued& issued);
    void abandon(Issued& issued);
    // Draws every read-back left waiting (but those of `keep`) and fences the buffers they belong to.
    void packDeferred(const Issued* keep = nullptr);
    // Pixel-pack buffers of read-backs still outstanding (issued, not yet finished or abandoned).
    std::size_t packBuffersInUse() const { return packBuffersInUse_; }

    // Framebuffers kept for the render targets passes drew into (each keeps its attachments' storage).
    std::size_t keptFramebuffers() const { return framebuffers_.size(); }
    // How often a pass was handed to a software rasteriser's threads before its end (GlDrawHandOver).
    std::uint64_t handOvers() const { return handOver_.handOvers(); }

  private:
    void applyDepthBias(const GpuCommand::SetDepthBias& bias);
    void copyTextureToBuffer(const GpuCommand::CopyTextureToBuffer& copy);
    void readBack(const GpuCommand::ReadBack& readBack);
    void packReadBack(const GpuCommand::ReadBack& readBack);
    PackedReadBack takePackBuffer(std::size_t bytes);
    void recycle(Issued& issued);
    bool mustPackBefore(const CommandBuffer& buffer, const CommandBuffer::Pass& pass) const;
    void copyOut(const PackedReadBack& readBack);
    void runPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass, std::size_t& ringUsed,
                 std::size_t region);
    // The start of every buffer: this thread checked, deletions run, conventions set, a ring region taken.
    std::size_t beginBuffer();
    std::size_t takeRegion();
    struct Pending {
        std::shared_ptr<CommandBuffer> buffer;
        GLsync fence = nullptr;
        GLuint queries[2] = {0, 0};
        std::string error;
    };
    struct RenderTarget {
        GLuint framebuffer = 0;
        std::uint32_t width = 0, height = 0;
        // A framebuffer keeps its attachments' storage alive after their names are deleted, so it is let
        // go as soon as any of them is gone.
        std::array<std::weak_ptr<Texture>, 5> attached;
    };

    void checkThread() const;
    Pending takeFront();
    void completeFront();
    void replay(const CommandBuffer& buffer, std::size_t region);
    void renderPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass, std::size_t& ringUsed,
                    std::size_t region);
    void computePass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass, std::size_t& ringUsed,
                     std::size_t region);
    void blitPass(const CommandBuffer& buffer, const CommandBuffer::Pass& pass);
    void bindCommon(const CommandBuffer& buffer, const GpuCommand& command, std::size_t& ringUsed,
                    std::size_t region);
    RenderTarget framebufferFor(const std::array<const std::shared_ptr<Texture>*, 5>& textures,
                                const std::array<std::uint32_t, 5>& levels,
                                const std::array<std::uint32_t, 5>& slices);
    void dropTargetsOfDeletedTextures();
    void resolveDepth(const RenderTarget& source, const RenderPassDescriptor::DepthAttachment& depth);
    GLuint queryPair();

    std::shared_ptr<GlDeletionQueue> deletions_;
    GLuint ring_ = 0;
    std::byte* ringMemory_ = nullptr;
    std::size_t ringAlignment_ = 256;
    std::array<GLsync, framesInFlight> regionFences_{};
    std::size_t nextRegion_ = 0;
    GLuint emptyVertexArray_ = 0;
    // Container objects are not shared between contexts: render pipelines made on another context of the
    // share group (a worker's) are staged into this context's own program pipeline at every bind.
    GLuint programPipeline_ = 0;
    GLuint depthResolveProgram_ = 0;
    std::vector<Pending> pending_;
    std::vector<GLuint> freeQueries_;
    std::map<std::array<std::uint64_t, 15>, RenderTarget> framebuffers_;
    // Frames read back into memory go through it; made on first use.
    std::unique_ptr<FramePresenter> presenter_;
    std::vector<GLuint> passQueries_; // `run`'s timestamp per pass boundary
    // `issue`'s state: the read-backs of the buffer being issued go into pack buffers while it is set.
    Issued* issuing_ = nullptr;
    std::vector<PackedReadBack> freePackBuffers_;
    struct DeferredPack {
        std::shared_ptr<Texture> frame;
        std::uint32_t width = 0, height = 0;
        std::size_t bytesPerRow = 0;
        GLuint buffer = 0;
        Issued* owner = nullptr;
    };
    std::vector<DeferredPack> deferredPacks_;
    std::size_t packBuffersInUse_ = 0;
    // Emptied lists of finished issues, kept so a steady frame loop allocates nothing.
    std::vector<std::vector<GLuint>> spareQueryLists_;
    std::vector<std::vector<PackedReadBack>> spareReadBackLists_;
    GlDrawHandOver handOver_;
};

} // namespace kit
