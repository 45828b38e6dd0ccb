// The acceptance run inside the real program: made only when the gate is open at launch, it plays its
// scenes once the main window has appeared, on the program's own model, windows, timers and quit.
#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/InProcessNotifications.hpp"
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Resources.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/program/FirstWorldPictureWatch.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/acceptance/AcceptanceQuitFallback.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <cstdio>

namespace velmora {

// The gate the gift card, the collection's sample and the pinned sea word read: over the environment the
// program was started with, so every part of one program agrees whether it is an acceptance run.
std::function<bool()> SorelleProgram::acceptanceGate() const
{
    return [environment = services_.acceptanceEnvironment.value_or(services_.environment),
            formal = instance().isFormal()] { return ShellAcceptance::isActive(environment, formal); };
}

void SorelleProgram::makeAcceptance()
{
    // The harness's request to open the tools panel reaches the main window's open flag, as the tools
    // button's press does; nothing else posts it.
    subscriptions_.push_back(
        kit::InProcessNotifications::shared().observe(ShellAcceptance::openToolsNotification, [this] {
            if (scene_) {
                scene_->dashboard().setToolsOpen(true);
            }
        }));
    subscriptions_.push_back(
        kit::InProcessNotifications::shared().observe(ShellAcceptance::closeToolsNotification, [this] {
            if (scene_) {
                scene_->dashboard().setToolsOpen(false);
            }
        }));
    const kit::Environment environment = services_.acceptanceEnvironment.value_or(services_.environment);
    const bool formal = instance().isFormal();
    if (!ShellAcceptance::isActive(environment, formal)) {
        return;
    }
    kit::Application& application = *services_.application;
    acceptance_ = std::make_unique<AcceptanceHarness>();
    AcceptanceHarness& h = *acceptance_;
    h.environment = environment;
    h.gateOpen = [environment, formal] { return ShellAcceptance::isActive(environment, formal); };
    h.model = model_.get();
    h.application = &application;
    h.after = [&application](double seconds, std::function<void()> job) {
        application.schedule(seconds, false, std::move(job));
    };
    h.wallNow = [clock = services_.wallClock] { return clock->now(); };
    h.uptime = [clock = services_.uptimeClock] { return clock->uptime(); };
    if (services_.acceptanceOutput) {
        h.print = services_.acceptanceOutput;
    } else {
        // Each line reaches a reader (a test following the output) as soon as it is printed.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        h.print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    }
    h.files = kit::LocalFileSystem::shared();
    // On a software rasteriser the world's first picture may take longer than the settle wait: the run
    // waits for it, so the first scenes show the world and not the ground it fades in from.
    if (services_.underlayPresenter) {
        auto shown = std::make_shared<std::atomic<bool>>(false);
        services_.underlayPresenter = [make = services_.underlayPresenter, shown](
                                          kit::Window& window) -> std::shared_ptr<kit::UnderlayPresenter> {
            auto inner = make(window);
            return inner ? std::make_shared<FirstWorldPictureWatch>(std::move(inner), shown) : nullptr;
        };
        h.worldShown = [shown] { return shown->load(); };
    }
    h.worldDrawn = [this, main = h.worldShown](bool cover) -> std::optional<bool> {
        if (cover) {
            // A cover that gets no world cannot be waited for; one that does may not be open yet.
            if (!ocean_ || !ocean_->showsRestWorlds()) {
                return std::nullopt;
            }
            return ocean_->restWorldShown();
        }
        return main ? std::optional<bool>(main()) : std::nullopt;
    };
    h.shownPlanet = [this](bool cover) -> std::optional<DrawnPlanet> {
        if (!ocean_) {
            return std::nullopt;
        }
        return cover ? ocean_->restWorldPlanet() : ocean_->world().shownPlanet();
    };
    h.keepsakes = [this] { return keepsakes_.get(); };
    h.keepsakesSettled = [this] { return !keepsakes_ || keepsakes_->settled(); };
    h.worldFeed = [this] { return worldFeed_.get(); };
    h.collection = [this] { return collection_.get(); };
    h.seaWords = [this] { return seaWordsStage_.get(); };
    h.eegMode = [this] { return eegMode_.get(); };
    h.resources = services_.resources ? services_.resources : &kit::Resources::main();
    h.calendar = [calendar = services_.calendar] {
        return calendar.value_or(kit::Calendar(kit::TimeZone::current()));
    };
    h.requestQuit = [this] { quit_->requestQuit(); };
    h.startQuitFallback = [fallback = services_.acceptanceQuitFallback, completed = quitCompleted_] {
        std::function<bool()> quitCompleted = [completed] { return completed->load(); };
        if (fallback) {
            fallback(std::move(quitCompleted));
        } else {
            AcceptanceQuitFallback::process(std::move(quitCompleted)).start();
        }
    };
}

} // namespace velmora
