#pragma once
// A real application model over a temporary record folder and suite, on a manual clock, with the live
// headband model on the fake bridge and EEG mode's centre ticked by the model once a second.
#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/headband/HeadbandSynthetic.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModeCommands.hpp"
#include "velmora/eegmode/HeadbandEEGLink.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace eeg_test {

inline tessavin::RuriRirideEvent bridgeEvent(const std::string& type, const std::string& state = {})
{
    tessavin::RuriRirideEvent event(type);
    if (!state.empty()) {
        event.state = state;
    }
    return event;
}

struct CenterFixture : app_test::ModelFixture {
    testing_support::FakeMuseTransport* transport = nullptr;
    std::shared_ptr<velmora::HeadbandLiveModel> headband;
    std::shared_ptr<velmora::HeadbandEEGLink> link;
    std::shared_ptr<velmora::EEGModeCenter> center;
    std::shared_ptr<velmora::AppModel> model;
    int announcements = 0;
    kit::Subscription counting;
    std::uint64_t eegSequence = 0;

    explicit CenterFixture(bool bridge = true) { start(bridge); }

    /// A new launch on the same record folder and suite: the program quit and came back.
    void start(bool bridge = true, velmora::EEGModeCenter::Environment centre = {})
    {
        model.reset();
        center.reset();
        link.reset();
        headband.reset();
        auto owned = std::make_unique<testing_support::FakeMuseTransport>();
        transport = owned.get();
        velmora::HeadbandLiveEnvironment environment;
        environment.dataDirectory = folder / "data";
        environment.defaults = defaults;
        kit::Environment::Variables variables{{"HOME", folder.path().string()}};
        variables["VELMORA_MUSE_BRIDGE"] = bridge ? "/usr/bin/true" : (folder / "no-bridge").string();
        environment.processEnvironment = kit::Environment(std::move(variables));
        environment.wallClock = clock;
        environment.fileSystem = std::make_shared<kit::FaultyFileSystem>();
        environment.filePanels = panels;
        headband =
            std::make_shared<velmora::HeadbandLiveModel>(std::move(owned), clock, std::move(environment));
        link = std::make_shared<velmora::HeadbandEEGLink>(headband);
        if (!centre.store && !storeUnavailable) {
            centre.store = defaults;
        }
        centre.headband = link;
        centre.uptimeClock = clock;
        center = std::make_shared<velmora::EEGModeCenter>(std::move(centre));
        auto made = ModelFixture::environment();
        made.subsystems.muse = headband;
        model = velmora::AppModel::make(std::move(made));
        center->follow(*model);
        counting = center->willChange.subscribe([this] { ++announcements; });
    }

    /// Two half-second ticks: the centre is updated once.
    void second()
    {
        for (int i = 0; i < 2; ++i) {
            clock->advance(0.5);
            model->tick();
        }
    }
    void perform(const velmora::EEGModeAction& action) { center->perform(action); }
    void perform(velmora::EEGModeAction::Kind kind) { center->perform(velmora::EEGModeAction::plain(kind)); }

    /// What the suite's file holds under the key, read from disk.
    std::optional<std::string> storedOnDisk(const std::string& key) const
    {
        std::ifstream in(defaults->filePath());
        if (!in) {
            return std::nullopt;
        }
        const auto json = nlohmann::json::parse(in, nullptr, false);
        if (!json.is_object() || !json.contains(key) || !json[key].is_string()) {
            return std::nullopt;
        }
        return json[key].get<std::string>();
    }

    /// Scan, find one headband "A1" and connect it, all through the fake bridge.
    void startEEGMode() { velmora::EEGModeCommands::startEEGMode(*model, *link); }
    void stopEEGMode() { velmora::EEGModeCommands::stopEEGMode(*model, *link); }

    void connect()
    {
        startEEGMode();
        transport->queued.push_back(bridgeEvent("status", "scanning"));
        second();
        tessavin::RuriRirideEvent found("devices");
        found.devices = {{"A1", "Muse-0A1F", -60, std::nullopt}};
        transport->queued.push_back(found);
        second();
        perform(velmora::EEGModeAction::connect("A1"));
        transport->queued.push_back(bridgeEvent("status", "connecting"));
        transport->queued.push_back(bridgeEvent("status", "connected"));
        transport->queued.push_back(synthetic::deviceInfo("Muse S", "51"));
        second();
    }

    /// Half a second of EEG samples arriving up to now, then one tick.
    void streamHalfSecond(synthetic::EEGSignal& eeg)
    {
        const double from = clock->uptime();
        for (double t = from; t < from + 0.5; t += 1.0 / 256) {
            transport->queued.push_back(synthetic::eegSample(eeg.at(t), ++eegSequence, t));
        }
        clock->advance(0.5);
        model->tick();
    }

    bool storeUnavailable = false;
};

} // namespace eeg_test
