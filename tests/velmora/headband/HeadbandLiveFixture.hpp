#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeMuseTransport.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "support/doubles/ManualClock.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/HeadbandSynthetic.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

namespace testing_support {

inline tessavin::RuriRirideEvent bridgeStatus(const std::string& state,
                                              std::optional<std::string> message = std::nullopt)
{
    tessavin::RuriRirideEvent event("status");
    event.state = state;
    event.message = std::move(message);
    return event;
}

inline tessavin::RuriRirideEvent bridgeDevices(std::vector<tessavin::MuseDevice> devices)
{
    tessavin::RuriRirideEvent event("devices");
    event.devices = std::move(devices);
    return event;
}

inline tessavin::RuriRirideEvent bridgeError(std::optional<std::string> code,
                                             std::optional<std::string> message)
{
    tessavin::RuriRirideEvent event("error");
    event.code = std::move(code);
    event.message = std::move(message);
    return event;
}

// A live headband model on a manual clock with a fake transport, its files in a fresh folder and its
// preferences in their own suite there. Ticks are the application's half-second ticks, made by hand.
class HeadbandLiveFixture : public ::testing::Test {
  protected:
    HeadbandLiveFixture() { makeModel(); }

    // With no variables given, HOME is the test folder and the bridge variable names /usr/bin/true.
    void makeModel(kit::Environment::Variables variables = {})
    {
        if (variables.empty()) {
            variables = {{"HOME", folder.path().string()}, {"VELMORA_MUSE_BRIDGE", "/usr/bin/true"}};
        }
        model.reset();
        auto owned = std::make_unique<FakeMuseTransport>();
        transport = owned.get();
        velmora::HeadbandLiveEnvironment environment;
        environment.dataDirectory = folder.path() / "data";
        environment.defaults = defaults;
        environment.processEnvironment = kit::Environment(std::move(variables));
        environment.wallClock = clock;
        environment.fileSystem = files;
        environment.filePanels = panels;
        environment.bridgeUsable = bridgeUsable;
        environment.revealFile = [this](const std::filesystem::path& path) {
            revealed.push_back(path);
            if (revealWith) {
                revealWith(path);
            }
        };
        model = std::make_unique<velmora::HeadbandLiveModel>(std::move(owned), clock, std::move(environment));
        announcements = 0;
        announcing = model->willChange.subscribe([this] { ++announcements; });
    }

    // Ticks come back to back here, not half a second apart: the recording's writer is given the time it
    // would have between them, so a loaded machine does not find it eight batches behind.
    void tick()
    {
        model->tick(clock->uptime());
        model->waitForRecordingWrites();
    }
    void advance(double seconds)
    {
        clock->advance(seconds);
        tick();
    }
    void deliver(std::vector<tessavin::RuriRirideEvent> events)
    {
        for (auto& event : events) {
            transport->queued.push_back(std::move(event));
        }
        advance(0.5);
    }

    // Scans and connects the headband named "Muse-0A1F" with id "A1", up to a "connected" status.
    void connectHeadband(std::vector<tessavin::MuseDevice> found = {{"A1", "Muse-0A1F", -60, std::nullopt}})
    {
        model->scan();
        ASSERT_TRUE(transport->running);
        deliver({bridgeStatus("scanning"), bridgeDevices(found)});
        model->connect(found.front());
        deliver(
            {bridgeStatus("connecting"), bridgeStatus("connected"), synthetic::deviceInfo("Muse S", "51")});
        ASSERT_EQ(model->state(), "connected");
    }

    // Streams a classic headband's EEG (256 Hz) and motion (52 Hz) for `seconds`, ticking every 0.5 s; each
    // sample arrives at its own time and the tick drains what arrived since the last one.
    void stream(double seconds)
    {
        const double end = clock->uptime() + seconds;
        while (clock->uptime() + 0.5 <= end + 1e-9) {
            const double from = clock->uptime();
            for (; eegTime_ < from + 0.5; eegTime_ += 1.0 / 256) {
                if (eegTime_ >= from) {
                    transport->queued.push_back(
                        synthetic::eegSample(eeg.at(eegTime_), ++eegSequence_, eegTime_));
                }
            }
            for (; motionTime_ < from + 0.5; motionTime_ += 1.0 / 52) {
                if (motionTime_ >= from) {
                    ++motionSequence_;
                    transport->queued.push_back(
                        synthetic::motionSample("accel", acceleration, motionSequence_, motionTime_));
                    transport->queued.push_back(
                        synthetic::motionSample("gyro", rotation, motionSequence_, motionTime_));
                }
            }
            advance(0.5);
        }
    }
    void restartStreamClock()
    {
        eegTime_ = clock->uptime();
        motionTime_ = clock->uptime();
    }

    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::ManualClock> clock =
        std::make_shared<kit::ManualClock>(kit::Date{800'000'000}, 1000);
    std::shared_ptr<kit::Defaults> defaults =
        std::make_shared<kit::Defaults>("headband-tests", folder.path() / "prefs");
    std::shared_ptr<kit::FaultyFileSystem> files = std::make_shared<kit::FaultyFileSystem>();
    std::shared_ptr<kit::ScriptedFilePanels> panels = std::make_shared<kit::ScriptedFilePanels>();
    std::vector<std::filesystem::path> revealed;
    // Also shows each revealed file this way (the desktop's file manager), when set before makeModel.
    std::function<void(const std::filesystem::path&)> revealWith;
    // Stands for the look at the bridge file when set before makeModel (the real check when empty).
    std::function<bool(std::string_view)> bridgeUsable;
    std::unique_ptr<velmora::HeadbandLiveModel> model;
    FakeMuseTransport* transport = nullptr;
    int announcements = 0;
    kit::Subscription announcing;
    synthetic::EEGSignal eeg;
    std::array<double, 3> acceleration{0, 0, 1};
    std::array<double, 3> rotation{0.5, -0.3, 0.2};

  private:
    double eegTime_ = 1000;
    double motionTime_ = 1000;
    std::uint64_t eegSequence_ = 0;
    std::uint64_t motionSequence_ = 0;
};

} // namespace testing_support
