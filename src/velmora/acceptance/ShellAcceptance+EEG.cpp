// The EEG mode scenes: the same actions the EEG glyph, its panel and the headband's controls send, the panel
// opened by the centre's open request and photographed with every window over it, and the long watch of
// the status that photographs each change.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/acceptance/EEGAcceptance.hpp"

#include <algorithm>
#include <map>

namespace velmora::ShellAcceptance {

namespace {

constexpr double watchInterval = 30;

std::string eegFlag(bool value)
{
    return value ? "true" : "false";
}

std::filesystem::path eegOutputFolder(const AcceptanceHarness& h)
{
    return h.environment.value("VELMORA_ACCEPTANCE_DIR").value_or("");
}

// The panel and the glyph as the main window's accessible tree has them when the composite is taken:
// what a reader checks the picture against.
std::string viewFacts(AcceptanceHarness& h)
{
    for (kit::Window* window : h.application->registry().all()) {
        if (window->kind() != kit::WindowKind::window || !window->isVisible()) {
            continue;
        }
        const auto frame = [](const std::optional<kit::ViewInfo>& view) {
            if (!view || view->opacity <= 0) {
                return std::string("none");
            }
            const kit::Rect& f = view->frame;
            return std::to_string(int(f.x)) + "," + std::to_string(int(f.y)) + "," +
                   std::to_string(int(f.width)) + "," + std::to_string(int(f.height));
        };
        kit::ViewHost& host = window->host();
        const auto panel = host.find(kit::ViewQuery::byIdentifier("eegPanel"));
        const auto glyph = host.find(kit::ViewQuery::byIdentifier("eegModeButton"));
        return "panel=" + frame(panel) + " glyph=" + frame(glyph) +
               " glyphWord=" + (glyph ? glyph->value : std::string());
    }
    return "panel=none glyph=none glyphWord=";
}

// Two seconds after the open request, when the panel has come in: the composite, numbered on from the
// last one of this process, and what the model and the centre said then.
void popoverComposite(AcceptanceHarness& h)
{
    EEGModeCenter* center = h.eegMode ? h.eegMode() : nullptr;
    const std::string name =
        EEGAcceptance::compositeName(outputPrefix(h.environment), EEGAcceptance::countComposite());
    if (h.files) {
        EEGAcceptance::captureComposite(*h.application, eegOutputFolder(h) / name, false, *h.files);
    }
    const AppModel& model = *h.model;
    h.print("ShellAcceptance: " + name + " eeg=" + (center ? EEGModeCopy::word(center->status.get()) : "") +
            " muse=" + (center ? center->headbandState() : "none") +
            " policy=" + std::string(tessavin::toString(model.worldInputPolicy.get())) +
            " router=" + std::string(tessavin::toString(model.worldInput.get().source)) +
            " presence=" + eegFlag(model.eegPresence.get().visible) +
            " windowVisible=" + eegFlag(model.isWindowVisible.get()));
    h.print("EEGAcceptance: " + name + " " + viewFacts(h));
}

// Runs `action` on the centre when the program has one; the centre itself leaves it when it has no model
// yet or the program is quitting.
double onCentre(AcceptanceHarness& h, double wait, const std::function<void(EEGModeCenter&)>& action)
{
    if (EEGModeCenter* center = h.eegMode ? h.eegMode() : nullptr) {
        action(*center);
    }
    return wait;
}

using EEGScene = std::function<double(AcceptanceHarness&)>;

const std::map<std::string, EEGScene, std::less<>>& eegScenes()
{
    using Kind = EEGModeAction::Kind;
    static const std::map<std::string, EEGScene, std::less<>> table{
        {"eeg-off",
         [](AcceptanceHarness& h) {
             h.model->showSettings = false;
             h.model->showLab = false;
             h.model->hideInterface = false;
             resize(1360, 860, h);
             return 6.0;
         }},
        {"eeg-synthetic",
         [](AcceptanceHarness& h) {
             return onCentre(h, 17, [](EEGModeCenter& c) {
                 c.perform(EEGModeAction::plain(Kind::startSynthetic));
                 c.perform(EEGModeAction::syntheticTrend(0.65));
             });
         }},
        {"eeg-synthetic-end",
         [](AcceptanceHarness& h) {
             return onCentre(h, 6,
                             [](EEGModeCenter& c) { c.perform(EEGModeAction::plain(Kind::endSynthetic)); });
         }},
        {"eeg-popover",
         [](AcceptanceHarness& h) {
             onCentre(h, 3, [](EEGModeCenter& c) { c.openRequest = c.openRequest.get() + 1; });
             h.after(2, [&h, alive = std::weak_ptr<bool>(h.alive)] {
                 if (alive.lock()) {
                     popoverComposite(h);
                 }
             });
             return 3.0;
         }},
        // Starting and stopping go through the model's own EEG mode commands, then the centre updates.
        {"eeg-start",
         [](AcceptanceHarness& h) {
             return onCentre(h, 2, [](EEGModeCenter& c) { c.perform(EEGModeAction::plain(Kind::start)); });
         }},
        {"eeg-connect",
         [](AcceptanceHarness& h) {
             return onCentre(h, 2, [](EEGModeCenter& c) {
                 if (!c.devices.get().empty()) {
                     c.perform(EEGModeAction::connect(c.devices.get().front().id));
                 }
             });
         }},
        {"eeg-calibrate",
         [](AcceptanceHarness& h) {
             return onCentre(h, 2,
                             [](EEGModeCenter& c) { c.perform(EEGModeAction::plain(Kind::calibrate)); });
         }},
        {"eeg-stop",
         [](AcceptanceHarness& h) {
             return onCentre(h, 2, [](EEGModeCenter& c) { c.perform(EEGModeAction::plain(Kind::stop)); });
         }},
    };
    return table;
}

// "eeg-watch-" and a number of minutes (30 when it is none); the scene waits the whole watch.
double watchScene(const std::string& name, AcceptanceHarness& h)
{
    const auto minutes = waitSeconds(std::string_view(name).substr(10));
    const double seconds = std::clamp(minutes ? *minutes * 60 : 1800.0, 0.0, longestWait);
    EEGModeCenter* center = h.eegMode ? h.eegMode() : nullptr;
    EEGAcceptance::watch(seconds, watchInterval, eegOutputFolder(h), outputPrefix(h.environment), h,
                         [center] { return center ? EEGAcceptance::stateWord(center->status.get()) : ""; });
    return seconds;
}

} // namespace

std::optional<double> applyEEGScene(const std::string& name, AcceptanceHarness& harness)
{
    const auto& table = eegScenes();
    if (const auto found = table.find(name); found != table.end()) {
        const double wait = found->second(harness);
        // Just before the picture: which of EEG mode's views the window shows, for readers of the picture.
        harness.after(std::max(wait - 0.1, 0.0),
                      [&harness, name, alive = std::weak_ptr<bool>(harness.alive)] {
                          if (alive.lock()) {
                              harness.print("EEGAcceptance: " + name + " " + viewFacts(harness));
                          }
                      });
        return wait;
    }
    if (name.starts_with("eeg-watch-")) {
        return watchScene(name, harness);
    }
    return std::nullopt;
}

} // namespace velmora::ShellAcceptance
