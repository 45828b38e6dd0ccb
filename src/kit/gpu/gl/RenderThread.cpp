#include "kit/gpu/RenderThread.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/gl/GlExecutor.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace kit {

namespace {

// Waits on `changed` until `done`, or at most `seconds` (without end when infinite).
template <typename Done>
void waitAtMost(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, double seconds,
                Done done)
{
    if (std::isinf(seconds)) {
        changed.wait(lock, done);
    } else {
        changed.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), done);
    }
}

} // namespace

// What the render thread shares with its owner. Held by both, so a thread that outlives a bounded stop
// still finds it.
struct RenderThread::State {
    struct Slot {
        std::shared_ptr<CommandBuffer> buffer;
        double gpuStartTime = 0;
        double gpuEndTime = 0;
        std::string error;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::array<Slot, capacity> slots;
    // Slots [head, finished) are finished and wait for `poll`; [finished, tail) are queued, the first `taken`
    // of them in the render thread's hands (being issued, or issued and not yet finished by the GPU).
    std::size_t head = 0, finished = 0, tail = 0;
    std::size_t taken = 0;
    bool stopping = false;
    bool ended = false;
    std::atomic<bool> cancel{false};
    // While `cancel` is set by a withdrawal rather than a stop: the buffers before this one are cut short.
    std::size_t withdrawnBefore = 0;
    // A renewal asked for: once the buffers before `renewAt` have all finished, the thread makes its
    // context again; it takes none from `renewAt` on until it has.
    bool renew = false;
    std::size_t renewAt = 0;
    std::size_t renewals = 0;
    std::string startError;
    std::function<void()> scheduledHandler;
    MainQueue* queue = nullptr;
    Mailbox* mailbox = nullptr; // none once the owner has gone
};

// The poll job posted to the main queue holds only this pointer, which keeps the job small enough for the
// queue to carry without allocating. The owner's thread frees it: at once when no job is waiting, or through
// the waiting job once the owner has gone.
struct RenderThread::Mailbox {
    std::atomic<bool> posted{false};
    RenderThread* owner = nullptr; // main thread only
};

RenderThread::RenderThread(std::shared_ptr<GpuShareGroup> group, MainQueue& queue)
    : state_(std::make_shared<State>()), mailbox_(new Mailbox)
{
    mailbox_->owner = this;
    state_->queue = &queue;
    state_->mailbox = mailbox_;
    thread_ = std::thread([state = state_, group = std::move(group)]() mutable {
        for (bool renewing = true; renewing;) {
            renewing = serveInNewContext(state, *group);
            if (renewing) {
                std::lock_guard lock(state->mutex);
                state->renew = false;
                ++state->renewals;
                state->changed.notify_all();
                renewing = !state->stopping; // no context made only to be let go at once
            }
        }
        group.reset();
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->taken = 0;
        state->changed.notify_all();
    });
    threadID_ = thread_.get_id();
}

bool RenderThread::serveInNewContext(const std::shared_ptr<State>& state, GpuShareGroup& group)
{
    std::shared_ptr<GpuContext> context;
    std::shared_ptr<Device> device;
    std::shared_ptr<CommandQueue> commands;
    GlExecutor* executor = nullptr;
    try {
        context = group.makeContext();
        device = Device::makeOpenGL(context);
        commands = device->makeCommandQueue();
        executor = dynamic_cast<GlExecutor*>(&commands->executor());
    } catch (const std::exception& error) {
        std::lock_guard lock(state->mutex);
        state->startError = error.what();
    }
    if (executor == nullptr) {
        std::lock_guard lock(state->mutex);
        if (state->startError.empty()) {
            state->startError = "The render thread has no OpenGL executor";
        }
    }
    const bool renewing = executor != nullptr && serve(state, *executor, device->isSoftwareRasterizer());
    // The context's objects go on the thread that owns them, then the context itself.
    commands.reset();
    device.reset();
    context.reset();
    return renewing;
}

void RenderThread::publish(State& state, double gpuStartTime, double gpuEndTime, std::string error)
{
    std::lock_guard lock(state.mutex);
    State::Slot& slot = state.slots[state.finished % capacity];
    slot.gpuStartTime = gpuStartTime;
    slot.gpuEndTime = gpuEndTime;
    slot.error = std::move(error);
    ++state.finished;
    --state.taken;
    if (!state.stopping && state.finished >= state.withdrawnBefore) {
        state.cancel.store(false); // what a withdrawal was for has all been let go
    }
    state.changed.notify_all();
    Mailbox* mailbox = state.mailbox;
    if (mailbox != nullptr && !state.stopping && !mailbox->posted.exchange(true)) {
        state.queue->post([mailbox] {
            if (mailbox->owner == nullptr) {
                delete mailbox;
                return;
            }
            mailbox->posted.store(false);
            mailbox->owner->poll();
        });
    }
}

RenderThread::Turn RenderThread::takeNext(State& state, std::size_t outstanding, std::size_t mostOutstanding)
{
    std::unique_lock lock(state.mutex);
    const auto next = [&] { return state.finished + state.taken; };
    const auto takeable = [&] { return next() < state.tail && (!state.renew || next() < state.renewAt); };
    const auto renewDue = [&] { return state.renew && outstanding == 0 && state.finished >= state.renewAt; };
    state.changed.wait(lock, [&] { return state.stopping || takeable() || outstanding > 0 || renewDue(); });
    if (state.stopping) {
        return {Turn::Kind::stop};
    }
    if (renewDue()) {
        return {Turn::Kind::renew};
    }
    if (takeable() && outstanding < mostOutstanding) {
        CommandBuffer* buffer = state.slots[next() % capacity].buffer.get();
        ++state.taken;
        return {Turn::Kind::run, buffer};
    }
    return {Turn::Kind::see};
}

bool RenderThread::serve(const std::shared_ptr<State>& state, GlExecutor& executor, bool overlaps)
{
    // On a software rasteriser a buffer is issued while the one before is still being shaded, and finished
    // (its read-backs copied out, its handlers let run) once the GPU is done with it: checked after each
    // pass it issues, and waited for only when there is nothing to issue. A frame and its read-back stay
    // with the GPU while the next frame is issued; a fourth buffer waits for the oldest.
    constexpr std::size_t mostOutstanding = 3;
    // A ring: an issued buffer stays where it is (the executor keeps its place) until it is finished, and a
    // steady frame loop allocates nothing here.
    std::array<GlExecutor::Issued, mostOutstanding> ring;
    std::size_t oldest = 0, outstanding = 0;
    const auto front = [&]() -> GlExecutor::Issued& { return ring[oldest]; };
    const auto publishOutcome = [&](GlExecutor::Outcome outcome) {
        publish(*state, outcome.gpuStartTime, outcome.gpuEndTime, std::move(outcome.error));
    };
    const auto finishFront = [&] {
        CommandBuffer* buffer = nullptr;
        {
            std::lock_guard lock(state->mutex);
            buffer = state->slots[state->finished % capacity].buffer.get();
        }
        GlExecutor::Outcome outcome = executor.finish(*buffer, front());
        oldest = (oldest + 1) % mostOutstanding;
        --outstanding;
        publishOutcome(std::move(outcome));
    };
    const std::function<void()> finishSignalled = [&] {
        while (outstanding > 0 && executor.hasFinished(front(), 0)) {
            finishFront();
        }
    };
    // Buffers left to the GPU fail, and their memory is left as it was.
    const auto abandonOutstanding = [&](const char* reason) {
        for (; outstanding > 0; --outstanding) {
            executor.abandon(front());
            oldest = (oldest + 1) % mostOutstanding;
            publish(*state, 0, 0, reason);
        }
    };
    for (;;) {
        const Turn turn = takeNext(*state, outstanding, mostOutstanding);
        if (turn.kind == Turn::Kind::stop) {
            break;
        }
        if (turn.kind == Turn::Kind::renew) {
            return true; // nothing is outstanding
        }
        CommandBuffer* buffer = turn.buffer;
        if (turn.kind == Turn::Kind::see) {
            if (state->cancel.load()) {
                // Withdrawn while the rasteriser still shades them: let go unfinished, as a stop does.
                abandonOutstanding("The buffer was withdrawn before the GPU finished it");
                continue;
            }
            // Nothing to issue: read-backs left for the next buffer are drawn now, and the oldest waited for
            // a moment before another look for new work.
            executor.packDeferred();
            if (executor.hasFinished(front(), 2'000'000)) {
                finishFront();
            }
            continue;
        }
        if (state->scheduledHandler) {
            state->scheduledHandler();
        }
        if (!overlaps) {
            GlExecutor::Outcome outcome;
            try {
                outcome = executor.run(*buffer, &state->cancel);
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            publishOutcome(std::move(outcome));
            continue;
        }
        GlExecutor::Issued& issued = ring[(oldest + outstanding) % mostOutstanding];
        issued = GlExecutor::Issued{};
        ++outstanding;
        try {
            executor.issue(*buffer, issued, &state->cancel, &finishSignalled);
        } catch (const std::exception& error) {
            // Completes in its turn, as a failure, behind the buffers issued before it.
            issued.error = error.what();
            if (issued.fence == nullptr && issued.unpacked == 0) {
                issued.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            }
        }
        finishSignalled();
    }
    abandonOutstanding("The render thread stopped before the GPU finished the buffer");
    return false;
}

RenderThread::~RenderThread()
{
    if (thread_.joinable()) {
        stop(std::numeric_limits<double>::infinity());
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->mailbox = nullptr;
    }
    // A poll job still waiting in the main queue frees the mailbox when it runs; otherwise it goes now.
    if (mailbox_->posted.load()) {
        mailbox_->owner = nullptr;
    } else {
        delete mailbox_;
    }
}

void RenderThread::setScheduledHandler(std::function<void()> handler)
{
    std::lock_guard lock(state_->mutex);
    state_->scheduledHandler = std::move(handler);
}

std::thread::id RenderThread::threadID() const
{
    return threadID_;
}

bool RenderThread::isRunning() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->ended && state_->startError.empty();
}

bool RenderThread::isStopping() const
{
    std::lock_guard lock(state_->mutex);
    return state_->stopping;
}

bool RenderThread::isWithdrawing() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->stopping && state_->cancel.load();
}

void RenderThread::submit(CommandBuffer& buffer)
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->stopping && state_->startError.empty() && state_->tail - state_->head < capacity) {
            state_->slots[state_->tail % capacity].buffer = buffer.shared_from_this();
            ++state_->tail;
            state_->changed.notify_all();
            return;
        }
    }
    std::string reason;
    {
        std::lock_guard lock(state_->mutex);
        reason = state_->stopping              ? "The render thread has stopped"
                 : !state_->startError.empty() ? state_->startError
                                               : "The render thread has no room for another buffer";
    }
    buffer.markFailed(std::move(reason));
}

void RenderThread::poll()
{
    // At most `capacity` buffers finish between polls: a fixed array keeps the poll free of allocations.
    std::array<State::Slot, capacity> done;
    std::size_t count = 0;
    {
        std::lock_guard lock(state_->mutex);
        while (state_->head < state_->finished) {
            State::Slot& slot = state_->slots[state_->head % capacity];
            done[count].buffer = std::move(slot.buffer);
            done[count].gpuStartTime = slot.gpuStartTime;
            done[count].gpuEndTime = slot.gpuEndTime;
            done[count].error.swap(slot.error);
            ++count;
            ++state_->head;
        }
        if (!state_->startError.empty() && state_->head < state_->tail) {
            failUnrun(true);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (done[i].error.empty()) {
            done[i].buffer->markCompleted(done[i].gpuStartTime, done[i].gpuEndTime);
        } else {
            done[i].buffer->markFailed(std::move(done[i].error));
        }
    }
}

void RenderThread::failUnrun(bool threadEnded)
{
    // Called with the lock held; completes the buffers the thread will never run, with an error. Those it
    // may still hold (a thread that outlived a bounded stop) keep their slots.
    std::size_t first = state_->finished + (threadEnded ? 0 : state_->taken);
    std::array<std::shared_ptr<CommandBuffer>, capacity> unrun;
    std::size_t count = 0;
    for (std::size_t i = first; i < state_->tail; ++i) {
        unrun[count++] = std::move(state_->slots[i % capacity].buffer);
    }
    state_->tail = first;
    const std::string reason = state_->startError.empty()
                                   ? "The render thread stopped before it ran the buffer"
                                   : state_->startError;
    state_->mutex.unlock();
    for (std::size_t i = 0; i < count; ++i) {
        unrun[i]->markFailed(reason);
    }
    state_->mutex.lock();
}

void RenderThread::waitUntilCompleted(CommandBuffer& buffer)
{
    while (buffer.status() == CommandBuffer::Status::committed) {
        poll();
        if (buffer.status() != CommandBuffer::Status::committed) {
            return;
        }
        std::unique_lock lock(state_->mutex);
        if (state_->ended || !state_->startError.empty()) {
            failUnrun(true);
            lock.unlock();
            poll();
            return;
        }
        state_->changed.wait(lock, [&] {
            return state_->head < state_->finished || state_->ended || !state_->startError.empty();
        });
    }
}

void RenderThread::renewContext()
{
    std::lock_guard lock(state_->mutex);
    state_->renew = true;
    state_->renewAt = state_->tail;
    state_->changed.notify_all();
}

std::size_t RenderThread::contextRenewals() const
{
    std::lock_guard lock(state_->mutex);
    return state_->renewals;
}

bool RenderThread::withdrawCommitted(double seconds)
{
    bool letGo = false;
    {
        std::unique_lock lock(state_->mutex);
        const std::size_t committed = state_->tail;
        const auto done = [&] { return state_->finished >= committed || state_->ended; };
        if (!done() && !state_->stopping) {
            state_->withdrawnBefore = committed;
            state_->cancel.store(true);
            state_->changed.notify_all();
            waitAtMost(state_->changed, lock, seconds, done);
        }
        letGo = done() || state_->stopping;
    }
    poll();
    return letGo;
}

bool RenderThread::stop(double seconds)
{
    if (!thread_.joinable()) {
        std::lock_guard lock(state_->mutex);
        return state_->ended;
    }
    bool ended = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->cancel.store(true);
        state_->changed.notify_all();
        const auto done = [&] { return state_->ended; };
        waitAtMost(state_->changed, lock, seconds, done);
        ended = state_->ended;
    }
    if (thread_.joinable()) {
        if (ended) {
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    poll();
    std::lock_guard lock(state_->mutex);
    failUnrun(ended);
    return ended;
}

} // namespace kit
