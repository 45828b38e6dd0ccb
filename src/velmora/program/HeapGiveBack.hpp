#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

/// After a large surface closes (the rest cover, the species preview, the collection sheet) the memory it
/// freed lies inside the allocator's one arena below blocks still in use, where the bound on a free top
/// never reaches it, and the process keeps it for the rest of the day. Once the program has been quiet for
/// a while after the last such close, the free pages go back to the system on a worker thread: at most one
/// give-back at a time, one for any number of closes close together, never per frame.
class HeapGiveBack {
  public:
    struct Services {
        /// Runs `fire` once on the main loop after `seconds`; returns what `cancel` takes.
        std::function<long(double seconds, std::function<void()> fire)> schedule;
        std::function<void(long)> cancel;
        /// Runs `job` on a worker thread, off the main thread's path.
        std::function<void(std::function<void()> job)> offMain;
        /// Runs `job` on the main thread on a later turn.
        std::function<void(std::function<void()> job)> toMain;
        /// Hands the free memory back; whether any went. The allocator's own when empty.
        std::function<bool()> giveBack;
        /// Main thread, just before each give-back: what the program keeps only to draw faster (the windows'
        /// offscreen layers, shadows, pictures of shapes) lets go, so the give-back finds it freed.
        std::function<void()> releaseCaches;
        /// The process's resident bytes, for the log line; none leaves the figure out.
        std::function<std::size_t()> residentBytes;
        /// The bytes the allocator has handed out and not had back, for the log line; none leaves it out.
        std::function<std::size_t()> bytesInUse;
        /// One line for the log.
        std::function<void(const std::string&)> log;
    };

    /// How long the program stays quiet after a close before its memory goes back: the close's own work
    /// (windows torn down, the world beneath drawing again) is done by then.
    static constexpr double quietSeconds = 4;
    /// How long after that give-back one more pass follows, once the world beneath has settled: after a rest
    /// cover it draws again in a new context and compiles its programs there anew, and a software
    /// rasteriser takes seconds at it, freeing what each compile used; that comes after the first pass.
    static constexpr double settleSeconds = 15;

    explicit HeapGiveBack(Services services);
    ~HeapGiveBack();
    HeapGiveBack(const HeapGiveBack&) = delete;
    HeapGiveBack& operator=(const HeapGiveBack&) = delete;

    /// Main thread: a large surface has just gone. Starts the quiet wait again.
    void surfaceClosed();
    /// Give-backs finished so far.
    int finished() const { return state_->finished; }
    /// Whether a give-back is on the worker or on its way back to the main thread.
    bool givingBack() const { return state_->running; }

  private:
    struct State {
        bool running = false;
        bool again = false; // a close came while the worker gave back
        int finished = 0;
    };
    // `settling`: the one pass that follows a give-back, without the caches' release (they were let go
    // just before the pass it follows) and without a pass after it.
    void quiet(bool settling = false);
    void wait(double seconds, bool settling);

    Services services_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    long timer_ = 0;
    bool waiting_ = false;
};

} // namespace velmora
