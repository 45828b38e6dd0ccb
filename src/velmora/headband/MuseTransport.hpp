#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/foundation/ChildProcess.hpp"
#include "kit/foundation/Environment.hpp"
#include "velmora/headband/MuseTransporting.hpp"

namespace velmora {

// The bridge as a child process. One reader thread per child polls its standard output and error, splits
// and decodes the output into the event queue and throws the error output away; the pipe holds back a
// bridge that writes faster than that, so memory stays bounded. The bridge leads a process group of its own,
// so whatever it starts in turn goes with it: a stopped bridge is asked to quit, then after 2 s its group is
// sent SIGTERM and after 4 s SIGKILL. Those steps go to the live model's connection log, never to the
// system log. Releasing the transport (the program's exit, once its windows are gone) waits for that
// schedule instead of leaving a hung bridge holding the headband.
class MuseTransport final : public MuseTransporting {
  public:
    static constexpr double terminateAfter = 2.0;
    static constexpr double killAfter = 4.0;
    static constexpr const char* releasingText = "上一个采集桥尚在释放蓝牙连接";
    static constexpr const char* brokenPipeText = "采集桥通信已中断";
    static constexpr const char* terminateCode = "releaseTerminate";
    static constexpr const char* terminateText = "采集桥收到退出指令 2 秒后仍未退出，已发送终止信号";
    static constexpr const char* killCode = "releaseKill";
    static constexpr const char* killText = "采集桥收到退出指令 4 秒后仍未退出，已强制结束";

    // `environment` gives the home folder a bridge path starting with "~" is read against.
    explicit MuseTransport(kit::Environment environment);
    ~MuseTransport() override;
    MuseTransport(const MuseTransport&) = delete;
    MuseTransport& operator=(const MuseTransport&) = delete;

    std::optional<std::string> exitDescription() override;
    bool isRunning() override;
    bool isReleasing() override;
    void launch(const std::string& path) override;
    void send(const std::string& command, const std::optional<std::string>& id = std::nullopt,
              const std::optional<std::string>& preset = std::nullopt) override;
    tessavin::MuseDrainedEvents drain() override;
    void shutdown() override;
    void awaitRelease() override;
    std::vector<MuseReleaseNote> drainReleaseNotes() override;

  private:
    struct Stopper {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Written by the stop schedules' threads, taken by the main thread.
    struct Notes {
        std::mutex mutex;
        std::vector<MuseReleaseNote> pending;
        void add(MuseReleaseNote note);
    };

    void startReading();
    void stopReading();
    void stopOnSchedule(std::shared_ptr<kit::ChildProcess> child);
    void forgetFinishedStoppers();

    std::shared_ptr<kit::ChildProcess> process_;
    std::shared_ptr<kit::ChildProcess> retiring_;
    tessavin::MuseEventQueue queue_;
    std::thread reader_;
    int wake_[2] = {-1, -1}; // a byte on the write end ends the reader's poll
    std::vector<Stopper> stoppers_;
    std::shared_ptr<std::atomic<bool>> retiringDone_;
    std::shared_ptr<Notes> notes_ = std::make_shared<Notes>();
    kit::Environment environment_;
};

} // namespace velmora
