/*
 * Plays the bridge's side of the transport interface in memory, with no process behind it. A
 * launch turns `running` on, and a shutdown or crash turns it off; that flag decides whether a
 * command is recorded and whether an exit text is shown. Events go the other way: the test fills
 * `queued` and `issue`, and one drain hands both over and leaves them empty.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "velmora/headband/MuseTransporting.hpp"

namespace testing_support {

// A bridge transport driven by hand: the test queues what the bridge "wrote", says whether a bridge runs or
// is being released, and reads back every command the model sent.
class FakeMuseTransport final : public velmora::MuseTransporting {
  public:
    struct Sent {
        std::string command;
        std::optional<std::string> id;
        std::optional<std::string> preset;
    };

    std::vector<tessavin::RuriRirideEvent> queued;
    std::optional<std::string> issue;
    bool running = false;
    bool releasing = false;
    std::optional<std::string> exitText;
    std::optional<velmora::MuseTransportError> launchFailure;
    std::vector<Sent> sent;
    int launches = 0;
    int shutdowns = 0;
    std::vector<velmora::MuseReleaseNote> releaseNotes; // what the stop schedule "did"
    std::function<void()> onAwaitRelease;               // runs where the real transport would wait

    std::optional<std::string> exitDescription() override { return running ? std::nullopt : exitText; }
    bool isRunning() override { return running; }
    bool isReleasing() override { return releasing; }
    void launch(const std::string&) override
    {
        // Checked first, so a launch while running changes nothing, not even the count;
        // `releasing` and `launchFailure` matter only when the bridge is down.
        if (running) {
            return;
        }
        if (releasing) {
            throw velmora::MuseTransportError(1, "上一个采集桥尚在释放蓝牙连接");
        }
        if (launchFailure) {
            throw *launchFailure;
        }
        ++launches;
        running = true;
        exitText.reset();
    }
    void send(const std::string& command, const std::optional<std::string>& id,
              const std::optional<std::string>& preset) override
    {
        if (running) {
            sent.push_back({command, id, preset});
        }
    }
    tessavin::MuseDrainedEvents drain() override
    {
        tessavin::MuseDrainedEvents drained{std::move(queued), std::move(issue)};
        queued.clear();
        // A moved-from optional still holds a value, so without this reset the next drain would
        // report an issue again.
        issue.reset();
        return drained;
    }
    std::vector<velmora::MuseReleaseNote> drainReleaseNotes() override
    {
        return std::exchange(releaseNotes, {});
    }
    void awaitRelease() override
    {
        if (onAwaitRelease) {
            onAwaitRelease();
        }
    }
    void shutdown() override
    {
        ++shutdowns;
        // Must come before `running` goes false, because send() drops commands once the bridge is
        // down. A shutdown with no bridge running is counted but records no quit.
        send("quit", std::nullopt, std::nullopt);
        running = false;
        queued.clear();
    }

    // The bridge ends by itself.
    void crash(std::string text)
    {
        // Events already queued stay for the next drain, unlike after shutdown().
        running = false;
        exitText = std::move(text);
    }
    bool sentCommand(const std::string& command) const
    {
        for (const auto& entry : sent) {
            if (entry.command == command) {
                return true;
            }
        }
        return false;
    }
};

} // namespace testing_support
