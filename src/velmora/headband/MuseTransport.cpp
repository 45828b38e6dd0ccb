#include "velmora/headband/MuseTransport.hpp"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "kit/foundation/Log.hpp"
#include "velmora/AppIdentity.hpp"
#include "tessavin/headband/RuriRirideCommand.hpp"
#include "velmora/headband/MuseBridgeExecutable.hpp"

namespace velmora {

namespace {

const kit::Log& log()
{
    static const kit::Log instance(std::string(AppIdentity::bundleIdentifier()), "headband.transport");
    return instance;
}

bool readable(const pollfd& entry)
{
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
    std::vector<char> chunk(1 << 16);
    pollfd entries[3] = {
        {wake, POLLIN, 0}, {child.standardOutput(), POLLIN, 0}, {child.standardError(), POLLIN, 0}};
    while (entries[1].fd >= 0 || entries[2].fd >= 0) {
        if (::poll(entries, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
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

// Waits on the child's pidfd, so a bridge that leaves early ends its schedule early too.
void runStopSchedule(kit::ChildProcess& child)
{
    if (child.waitForExit(MuseTransport::terminateAfter)) {
        return;
    }
    log().notice("bridge still running 2 s after quit; sending SIGTERM");
    child.signal(SIGTERM);
    if (child.waitForExit(MuseTransport::killAfter - MuseTransport::terminateAfter)) {
        return;
    }
    log().error("bridge still running 4 s after quit; killing it");
    child.signal(SIGKILL);
    child.waitForExit(5.0);
}

} // namespace

MuseTransport::MuseTransport() = default;

MuseTransport::~MuseTransport()
{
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
}

bool MuseTransport::isRunning()
{
    return process_ && process_->isRunning();
}

bool MuseTransport::isReleasing()
{
    return retiring_ && retiring_->isRunning();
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
    if (process_) {
        shutdown();
    }
    queue_.reset();
    auto executable = MuseBridgeExecutable::expandingHome(path, kit::Environment::process());
    if (auto problem = MuseBridgeExecutable::problem(executable)) {
        throw MuseTransportError(2, *problem);
    }
    try {
        process_ = kit::ChildProcess::start(executable.string());
    } catch (const kit::ChildProcessError& error) {
        throw MuseTransportError(3, error.what());
    }
    startReading();
}

void MuseTransport::send(const std::string& command, const std::optional<std::string>& id,
                         const std::optional<std::string>& preset)
{
    if (!isRunning()) {
        return;
    }
    std::string line;
    try {
        line = tessavin::RuriRirideCommand{command, id, preset}.line();
    } catch (const std::exception&) {
        return; // a text that is not UTF-8 never reaches the bridge
    }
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
    if (process_->isRunning()) {
        retiring_ = process_;
        stopOnSchedule(process_);
    }
    process_->closeOutputs();
    process_.reset();
}

void MuseTransport::startReading()
{
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        wake_[0] = wake_[1] = -1;
    }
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
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([child = std::move(child), done] {
        runStopSchedule(*child);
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
        stopper.thread.join();
        return true;
    });
}

} // namespace velmora
