#pragma once
// The main window with a launched model on a headless desktop: slots filled by small stand-ins that
// record their clicks, so the window is used the way a person uses it, through pointer and key events.
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/KitHarness.hpp"
#include "kit/desktop/Application.hpp"
#include "kit/desktop/HeadlessBackend.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/shell/MainWindowScene.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell_test {

struct DashboardHarness {
    // The interface language is pinned: the tests read the window's Chinese texts.
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    kit::HeadlessBackend* backend = nullptr;
    std::unique_ptr<kit::Application> app;
    std::unique_ptr<velmora::MainWindowScene> scene;
    std::vector<std::string> clicks;
    std::vector<velmora::RestOverlayConfiguration> restConfigurations;

    explicit DashboardHarness(velmora::QuitController* quit = nullptr) : DashboardHarness(quit, std::nullopt)
    {
    }

    /// `given` replaces the stand-ins: the window fills what it leaves empty with the round panels; the
    /// settings sheet's light preview plays on `menuBarLight`.
    DashboardHarness(velmora::QuitController* quit, std::optional<velmora::DashboardSlots> given,
                     std::shared_ptr<velmora::MenuBarPreviewLight> menuBarLight = nullptr)
    {
        auto made = std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}});
        backend = made.get();
        app = std::make_unique<kit::Application>(std::move(made));
        velmora::MainWindowScene::Parts parts;
        parts.slots = given ? std::move(*given) : slots();
        parts.quit = quit;
        parts.menuBarLight = std::move(menuBarLight);
        parts.wallNow = [clock = fixture.clock] { return clock->now(); };
        parts.uptime = [clock = fixture.clock] { return clock->uptime(); };
        scene = std::make_unique<velmora::MainWindowScene>(*app, *model, std::move(parts));
        update();
    }

    kit::View tappable(const std::string& name, kit::Color color)
    {
        return kit::Shape::rectangle()
            .fill(color)
            .onTapGesture([this, name] { clicks.push_back(name); })
            .accessibilityIdentifier(name);
    }

    velmora::DashboardSlots slots()
    {
        velmora::DashboardSlots s;
        s.world = [this](const velmora::DashboardSlotContext&) {
            return tappable("world", kit::Color::rgb(0.05, 0.2, 0.3));
        };
        s.header = [](const velmora::DashboardSlotContext&) {
            return kit::Text("Sorelle").accessibilityIdentifier("header");
        };
        s.bottomBar = [](const velmora::DashboardSlotContext& c) {
            return kit::Text(c.chrome.workLine ? "work line" : "status line")
                .accessibilityIdentifier("bottomBar");
        };
        s.sessionPanel = [](const velmora::DashboardSlotContext&) {
            return kit::Text("phase panel").accessibilityIdentifier("phasePanel");
        };
        s.directionCheck = [](const velmora::DashboardSlotContext&) {
            return kit::Text("direction check").accessibilityIdentifier("directionCheck");
        };
        s.eegButton = [this](const velmora::DashboardSlotContext&) {
            return tappable("eegButton", kit::Color::rgb(0.5, 0.5, 0.2)).frame(40, 40);
        };
        s.labPanel = [](const velmora::DashboardSlotContext&) {
            return kit::Text("lab").frame(300, 200).accessibilityIdentifier("labPanel");
        };
        s.toolsPanel = [this](const velmora::DashboardSlotContext&) {
            return tappable("toolsPanel", kit::Color::rgb(0.2, 0.2, 0.2)).frame(300, 300);
        };
        s.restImmersion = [this](const velmora::RestOverlayConfiguration& c) {
            restConfigurations.push_back(c);
            return kit::Text("rest").accessibilityIdentifier("restImmersion");
        };
        s.intentSheet = [](const velmora::DashboardSlotContext&) {
            return kit::Text("intent").frame(554, 520).accessibilityIdentifier("intentSheet");
        };
        return s;
    }

    kit::Window& window() { return scene->window(); }
    kit::ViewHost& host() { return window().host(); }
    velmora::DashboardView& dashboard() { return scene->dashboard(); }
    void update()
    {
        kit::MainQueue::shared().drain();
        host().update();
        // The appearance and change reactions run after a build; bring their changes in.
        host().update();
    }
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        update();
        return host().find(kit::ViewQuery::byIdentifier(id));
    }
    void click(kit::Point p)
    {
        update();
        host().pointerPressed(p);
        host().pointerReleased(p);
        update();
    }
    // Moves both the desktop's clock (timers) and the model's clocks.
    void advance(double seconds)
    {
        fixture.clock->advance(seconds);
        backend->advance(seconds);
        update();
    }
    void resize(kit::Size size)
    {
        window().setContentSize(size);
        update();
    }
};

// Puts the model's snapshot in a phase, as the engine would after a command.
inline void setPhase(velmora::AppModel& model, tessavin::SessionPhase phase)
{
    tessavin::SessionSnapshot s = model.snapshot.get();
    s.phase = phase;
    model.snapshot = s;
}

} // namespace shell_test
