#pragma once

#include "kit/gpu/CommandExecutor.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kit {

class GlExecutor;
class GpuShareGroup;
class MainQueue;

// Runs committed command buffers on a thread of its own, with a context of its own in a share group, so the
// thread that records them (the main thread) neither waits on the GPU nor makes a GL call for them. Buffers
// run whole and complete in commit order. On a GPU the render thread waits for each one to finish before it
// takes the next; on a software rasteriser, whose threads shade a buffer while the render thread sets up the
// next, it issues the next first (up to three are left to the rasteriser) and finishes each, read-backs
// copied out only when it ran whole, once the rasteriser is done with it. Once one
// has finished, a `poll` is posted to `queue` (at most one waits there at a time); `poll`, on the recording
// thread, completes finished buffers there, so their completion handlers run on the thread that added them.
// At most `capacity` buffers are committed and not yet completed: one committed beyond that, or after
// `stop`, fails at once. Every member function belongs to the recording thread.
class RenderThread final : public CommandExecutor {
  public:
    static constexpr std::size_t capacity = 8;

    // Starts the thread, which makes its context in `group` and its device there.
    RenderThread(std::shared_ptr<GpuShareGroup> group, MainQueue& queue);
    // `stop` without a bound: waits for the render thread's current pass at most.
    ~RenderThread() override;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    void submit(CommandBuffer& buffer) override;
    void poll() override;
    // Blocks until the render thread has finished `buffer`, then completes it (and those before it).
    void waitUntilCompleted(CommandBuffer& buffer) override;

    // Tells the render thread to end after the pass it is running: the rest of that buffer and every buffer
    // still queued are left out and fail. Waits up to `seconds` for the thread to end, then completes what
    // is left here. Returns whether the thread ended in time; one that did not is left to end by itself
    // (it touches nothing of this object's owner when it does).
    bool stop(double seconds);
    // For an owner that shares the thread with another and ends first: every buffer committed so far ends
    // after the pass it is at (the rest of it left out, so it fails), and one the rasteriser is still shading
    // is let go unfinished, its read-backs never copied out; the thread goes on with what is committed after.
    // Waits up to `seconds` for the thread to have let go of them all and returns whether it had; until it
    // has, the thread keeps cutting them short, so none writes into memory its owner has freed since.
    bool withdrawCommitted(double seconds);
    // Once every buffer committed so far has finished, the thread lets its context go, with all the driver
    // made in it for those buffers (a software rasteriser keeps every program it compiled, for every state
    // it was drawn in, until its context goes), and goes on in a new context of the group: the group's
    // objects stay, and what later buffers need is made again as they run. Buffers committed after the
    // call run in the new context. For an owner whose drawing has just changed for good (a second world
    // that drew on the thread has gone).
    void renewContext();
    // Renewals the thread has done (from any thread).
    std::size_t contextRenewals() const;
    // Whether the thread runs (false once it has ended, or when its context could not be made).
    bool isRunning() const;
    // Whether `stop` has been asked for (from any thread).
    bool isStopping() const;
    // Whether buffers a withdrawal asked for are still being let go (from any thread).
    bool isWithdrawing() const;
    std::thread::id threadID() const;

    // Runs on the render thread as it takes up each buffer, before the buffer's first pass (what Metal calls
    // a scheduled handler, here one for the whole thread): a place to trace or pace the thread's work. Set
    // before the first commit; the handler may block, which holds the buffer and those behind it.
    void setScheduledHandler(std::function<void()> handler);

  private:
    struct State;
    struct Mailbox;
    void failUnrun(bool threadEnded);
    // What the render thread does next.
    struct Turn {
        enum class Kind { stop, renew, see, run } kind;
        CommandBuffer* buffer = nullptr; // `run`'s
    };
    // The render thread's next turn once there is a buffer to take up, something outstanding to finish
    // (`see`: nothing to issue, or no room for more) or a renewal due (nothing before it outstanding).
    static Turn takeNext(State& state, std::size_t outstanding, std::size_t mostOutstanding);
    // The render thread's side: takes buffers up and runs them until stopped, or until a renewal is due;
    // returns whether it is.
    static bool serve(const std::shared_ptr<State>& state, GlExecutor& executor, bool overlaps);
    // Makes the thread's context, device and queue in `group`, serves there, and lets them go; returns
    // whether a renewal is due.
    static bool serveInNewContext(const std::shared_ptr<State>& state, GpuShareGroup& group);
    // Hands the outcome of the oldest buffer the thread holds to the owner's `poll`.
    static void publish(State& state, double gpuStartTime, double gpuEndTime, std::string error);

    std::shared_ptr<State> state_;
    Mailbox* mailbox_;
    std::thread thread_;
    std::thread::id threadID_;
};

} // namespace kit
