// The run: once the main window has appeared, every listed scene in turn — set up, settled, photographed
// and logged — then the ordinary quit, or the last scene held on screen for a person.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"

#include <algorithm>

namespace velmora::ShellAcceptance {

namespace {

std::string word(bool value)
{
    return value ? "true" : "false";
}

struct Run {
    AcceptanceHarness* harness;
    std::vector<std::string> scenes;
    std::filesystem::path directory;
    std::string prefix;
    std::size_t next = 0;
};

void finish(const Run& run)
{
    AcceptanceHarness& h = *run.harness;
    if (h.environment.value("VELMORA_ACCEPTANCE_HOLD") == "1") {
        h.print("ShellAcceptance: holding isolated scene for interactive inspection");
        return;
    }
    h.after(0, [alive = std::weak_ptr<bool>(h.alive), &h] {
        if (alive.lock() && h.requestQuit) {
            h.requestQuit();
        }
    });
    if (h.startQuitFallback) {
        h.startQuitFallback();
    }
}

// Runs `then` once `ready` says so, looking every quarter second, or at the latest `limit` seconds on: on a
// software rasteriser under load what is waited for may take long, and a run must still end.
void whenReady(const std::shared_ptr<Run>& run, std::function<bool()> ready, double waited,
               std::function<void()> then, double limit = 120)
{
    AcceptanceHarness& h = *run->harness;
    if (!ready || ready() || waited >= limit) {
        then();
        return;
    }
    h.after(0.25, [run, ready = std::move(ready), waited, then = std::move(then), limit,
                   alive = std::weak_ptr<bool>(h.alive)] {
        if (alive.lock()) {
            whenReady(run, ready, waited + 0.25, then, limit);
        }
    });
}

// What a scene waits for before it is set up: a scene that sends the world content of its own (the keepsake
// gallery) waits for the keepsake controller's first load, which would otherwise land after it and replace
// it. None: the scene begins at once.
std::function<bool()> readyFor(const std::string& scene, AcceptanceHarness& h)
{
    if (withoutHover(scene).starts_with("keepsake-gallery")) {
        return h.keepsakesSettled;
    }
    return {};
}

void playNext(const std::shared_ptr<Run>& run)
{
    AcceptanceHarness& h = *run->harness;
    if (run->next == run->scenes.size()) {
        // A watch's last poll comes a little after the scene's own wait of the same length (each poll is
        // a second after the one before, plus the picture it took): the run ends once the watch has.
        whenReady(
            run, [&h] { return h.watchesRunning == 0; }, 0, [run] { finish(*run); });
        return;
    }
    const std::string scene = run->scenes[run->next++];
    if (scene == "resize-burst") {
        resizeBurst(run->directory, run->prefix, h, [run] { playNext(run); });
        return;
    }
    whenReady(run, readyFor(scene, h), 0, [run, scene] {
        AcceptanceHarness& h = *run->harness;
        const double wait = std::max(apply(scene, h), 0.0);
        h.after(wait, [run, scene, alive = std::weak_ptr<bool>(h.alive)] {
            if (!alive.lock()) {
                return;
            }
            // The world the picture shows is waited for until it has drawn (a rest cover's may take
            // seconds to open and draw its first frame on a software rasteriser), so the picture is never
            // of the ground a world fades in from. A window that shows no world is taken at once.
            AcceptanceHarness& harness = *run->harness;
            whenReady(run,
                      harness.worldDrawn ? std::function<bool()>([&harness, scene] {
                          const auto drawn =
                              harness.worldDrawn(photographsCover(scene, *harness.application));
                          return !drawn || *drawn;
                      })
                                         : std::function<bool()>(),
                      0, [run, scene] {
                          AcceptanceHarness& harness = *run->harness;
                          capture(scene, run->directory / (run->prefix + scene + ".png"), harness);
                          const AppModel& model = *harness.model;
                          harness.print("ShellAcceptance: after " + scene +
                                        " hideInterface=" + word(model.hideInterface) + " phase=" +
                                        std::string(tessavin::toString(model.snapshot.get().phase)));
                          playNext(run);
                      });
        });
    });
}

} // namespace

void runIfRequested(AcceptanceHarness& harness)
{
    if (harness.started || !(harness.gateOpen && harness.gateOpen())) {
        return;
    }
    harness.started = true;
    auto run = std::make_shared<Run>(Run{
        &harness, sceneList(harness.environment.value("VELMORA_ACCEPTANCE_SCENES").value_or("")),
        harness.environment.value("VELMORA_ACCEPTANCE_DIR").value_or(""), outputPrefix(harness.environment)});
    harness.print("ShellAcceptance: launch hideInterface=" + word(harness.model->hideInterface));
    harness.after(4, [run, alive = std::weak_ptr<bool>(harness.alive)] {
        if (!alive.lock()) {
            return;
        }
        // The settle wait ends once the world has shown its first picture, so the first scenes show the
        // world and not the ground it fades in from. Several programs starting side by side on a busy
        // software rasteriser have taken past two minutes for it; the list's own time limit is twenty.
        whenReady(
            run, run->harness->worldShown, 0,
            [run] {
                run->harness->print("ShellAcceptance: before scenes hideInterface=" +
                                    word(run->harness->model->hideInterface));
                playNext(run);
            },
            600);
    });
}

} // namespace velmora::ShellAcceptance
