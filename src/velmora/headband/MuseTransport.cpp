/*
 * Runs the bridge as a child process: launch starts it with a reader thread, send writes command
 * lines to its input, and drain hands over what the reader queued. shutdown ends the reader first,
 * then gives a group that still runs to a stopper thread, and launch refuses while that schedule
 * is unfinished. The queue, the notes and the done flags pass between threads; the other members
 * have no lock, so calls on one transport must not overlap.
 */
#include "velmora/headband/MuseTransport.hpp"

#include <csignal>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tessavin/headband/RuriRirideCommand.hpp"
#include "velmora/headband/MuseBridgeExecutable.hpp"

namespace velmora {

namespace {

bool readable(const pollfd& entry)
{
    // A hang-up or error counts too, since only a read then shows whether data is left or the
    // stream has ended.
    return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Reads what is there; false at end of file or on an error, when the descriptor is done.
bool readChunk(int descriptor, std::vector<char>& chunk, ssize_t& count)
{
    do {
        count = ::read(descriptor, chunk.data(), chunk.size());
    } while (count < 0 && errno == EINTR);
    return count > 0;
}

void readUntilWoken(kit::ChildProcess& child, tessavin::MuseEventQueue& queue, int wake)
{
    // Both streams share this buffer, so output goes to the queue before the error stream is read
    // over it.
    std::vector<char> chunk(1 << 16);
    pollfd entries[3] = {
        {wake, POLLIN, 0}, {child.standardOutput(), POLLIN, 0}, {child.standardError(), POLLIN, 0}};
    // poll ignores negative descriptors, so setting one to -1 retires a finished stream while the
    // other is still read.
    while (entries[1].fd >= 0 || entries[2].fd >= 0) {
        if (::poll(entries, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake pipe is checked before the output, so a bridge that keeps writing cannot delay
        // the stop; output not yet read is dropped.
        if (readable(entries[0])) {
            return;
        }
        ssize_t count = 0;
        if (entries[1].fd >= 0 && readable(entries[1])) {
            if (readChunk(entries[1].fd, chunk, count)) {
                queue.receive(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
            } else {
                entries[1].fd = -1;
            }
        }
        if (entries[2].fd >= 0 && readable(entries[2]) && !readChunk(entries[2].fd, chunk, count)) {
            entries[2].fd = -1; // the bridge's error output is never shown or kept
        }
    }
}

// Waits on the child's pidfd and then on its group, so a bridge that leaves early, with everything it
// started, ends its schedule early too.
template <class Note> void runStopSchedule(kit::ChildProcess& child, Note note)
{
    // Both limits count from the start of the schedule, so the second wait lasts 4 - 2 = 2 s. A
    // group that leaves after 3 s has received SIGTERM and left one note, but never sees SIGKILL.
    if (child.waitForGroupExit(MuseTransport::terminateAfter)) {
        return;
    }
    note(MuseReleaseNote{MuseTransport::terminateCode, MuseTransport::terminateText});
    child.signalGroup(SIGTERM);
    if (child.waitForGroupExit(MuseTransport::killAfter - MuseTransport::terminateAfter)) {
        return;
    }
    note(MuseReleaseNote{MuseTransport::killCode, MuseTransport::killText});
    child.signalGroup(SIGKILL);
    child.waitForGroupExit(5.0);
}

} // namespace

MuseTransport::MuseTransport(kit::Environment environment) : environment_(std::move(environment))
{
}

MuseTransport::~MuseTransport()
{
    // shutdown may add one more stopper, so it has to come before the joins.
    shutdown();
    awaitRelease();
}

void MuseTransport::awaitRelease()
{
    for (auto& stopper : stoppers_) {
        stopper.thread.join();
    }
    stoppers_.clear();
    retiring_.reset();
    retiringDone_.reset();
}

bool MuseTransport::isRunning()
{
    return process_ && process_->isRunning();
}

bool MuseTransport::isReleasing()
{
    // Until its schedule has seen the whole group gone: what the bridge started may hold the headband too.
    return retiring_ && retiringDone_ && !retiringDone_->load();
}

std::vector<MuseReleaseNote> MuseTransport::drainReleaseNotes()
{
    // Taking the list and leaving an empty one under a single lock means a note added meanwhile is
    // neither lost nor delivered twice.
    std::lock_guard guard(notes_->mutex);
    return std::exchange(notes_->pending, {});
}

void MuseTransport::Notes::add(MuseReleaseNote note)
{
    std::lock_guard guard(mutex);
    pending.push_back(std::move(note));
}

std::optional<std::string> MuseTransport::exitDescription()
{
    if (!process_) {
        return std::nullopt;
    }
    auto end = process_->exit();
    if (!end) {
        return std::nullopt;
    }
    if (end->bySignal) {
        return "采集桥被信号 " + std::to_string(end->status) + " 终止";
    }
    return "采集桥已退出（状态 " + std::to_string(end->status) + "）";
}

void MuseTransport::launch(const std::string& path)
{
    if (isRunning()) {
        return;
    }
    if (isReleasing()) {
        throw MuseTransportError(1, releasingText);
    }
    retiring_.reset();
    retiringDone_.reset();
    // A bridge that ended by itself still has its reader thread and pipes here. They must be
    // cleared first, because assigning to a std::thread that is still joinable ends the program.
    if (process_) {
        shutdown();
    }
    queue_.reset();
    auto executable = MuseBridgeExecutable::expandingHome(path, environment_);
    if (auto problem = MuseBridgeExecutable::problem(executable)) {
        throw MuseTransportError(2, *problem);
    }
    try {
        process_ = kit::ChildProcess::start(executable.string(), {}, kit::ProcessGroup::own);
    } catch (const kit::ChildProcessError& error) {
        throw MuseTransportError(3, error.what());
    }
    startReading();
}

void MuseTransport::send(const std::string& command, const std::optional<std::string>& id,
                         const std::optional<std::string>& preset)
{
    // Without a running bridge the command is silently dropped, which lets shutdown send "quit"
    // unconditionally.
    if (!isRunning()) {
        return;
    }
    std::string line;
    try {
        line = tessavin::RuriRirideCommand{command, id, preset}.line();
    } catch (const std::exception&) {
        return; // a text that is not UTF-8 never reaches the bridge
    }
    // A failed write is reported through the queue instead of thrown, so callers of send need no
    // error handling.
    if (!process_->writeInput(line)) {
        queue_.report(brokenPipeText);
    }
}

tessavin::MuseDrainedEvents MuseTransport::drain()
{
    return queue_.drain();
}

void MuseTransport::shutdown()
{
    send("quit");
    // The reader is joined before the queue is reset, so nothing the old bridge wrote arrives afterwards.
    stopReading();
    queue_.reset();
    if (!process_) {
        return;
    }
    process_->closeInput();
    // A bridge that ended by itself may still have left something of its group running.
    if (process_->groupIsRunning()) {
        // The stopper holds its own share of the child, so resetting process_ below does not
        // destroy it in mid-schedule.
        retiring_ = process_;
        stopOnSchedule(process_);
    }
    // Safe for the reader only because it was joined above; it would otherwise poll descriptors
    // that are being closed.
    process_->closeOutputs();
    process_.reset();
}

void MuseTransport::startReading()
{
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        wake_[0] = wake_[1] = -1;
    }
    // The thread shares ownership of the child but reaches the queue through this, so it must be
    // joined before the transport is destroyed.
    reader_ =
        std::thread([child = process_, this, wake = wake_[0]] { readUntilWoken(*child, queue_, wake); });
}

void MuseTransport::stopReading()
{
    if (!reader_.joinable()) {
        return;
    }
    if (wake_[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto ignored = ::write(wake_[1], &byte, 1);
    }
    // The wake ends are closed only after the join, so the reader never polls a closed or reused
    // descriptor.
    reader_.join();
    for (int& end : wake_) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void MuseTransport::stopOnSchedule(std::shared_ptr<kit::ChildProcess> child)
{
    forgetFinishedStoppers();
    // One flag is shared by the thread, its Stopper entry and retiringDone_. The thread captures
    // the notes by shared pointer and sets the flag last, once its schedule is over.
    auto done = std::make_shared<std::atomic<bool>>(false);
    retiringDone_ = done;
    std::thread thread([child = std::move(child), done, notes = notes_] {
        runStopSchedule(*child, [&notes](MuseReleaseNote note) { notes->add(std::move(note)); });
        done->store(true);
    });
    stoppers_.push_back({std::move(thread), std::move(done)});
}

void MuseTransport::forgetFinishedStoppers()
{
    std::erase_if(stoppers_, [](Stopper& stopper) {
        if (!stopper.done->load()) {
            return false;
        }
        // The flag is the thread's last step, so this join hardly waits; erasing the entry
        // unjoined would end the program.
        stopper.thread.join();
        return true;
    });
}

} // namespace velmora
