#pragma once
// The main window's own layering, checked with marker views: the window with a launched model on a
// headless desktop, its round panels and sheets real, and a marker that records its clicks in each place
// the program leaves empty for now (the EEG button, the lab, the tools panel) and in the world's place,
// so the layers' order, blocking and placement can be seen before those views exist. Tests of what the
// user sees use `DashboardHarness`, the program itself.
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/shell/DashboardHarness.hpp"
#include "velmora/KitHarness.hpp"
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/lab/LabPanel.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell_test {

struct SlotMarkersWindow {
    // The interface language is pinned: the tests read the window's Chinese texts.
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    kit::HeadlessBackend* backend = nullptr;
    std::unique_ptr<kit::Application> app;
    std::unique_ptr<velmora::MainWindowScene> scene;
    std::vector<std::string> clicks;

    explicit SlotMarkersWindow(velmora::QuitController* quit = nullptr)
        : SlotMarkersWindow(quit, std::nullopt)
    {
    }

    /// `given` replaces the markers: the window fills what it leaves empty with the round panels; the
    /// settings sheet's light preview plays on `menuBarLight`.
    SlotMarkersWindow(velmora::QuitController* quit, std::optional<velmora::DashboardSlots> given,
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
        s.eegButton = [this](const velmora::DashboardSlotContext&) {
            return tappable("eegButton", kit::Color::rgb(0.5, 0.5, 0.2)).frame(40, 40);
        };
        // Like the lab, it wears the close button the window gives it at its top-trailing corner.
        s.labPanel = [](const velmora::DashboardSlotContext&) {
            return kit::Component("lab", [](kit::ViewContext& ctx) {
                const auto& close = ctx.environment().get(velmora::labCloseButton);
                const kit::View lab = kit::Text("lab").frame(300, 200);
                return (close ? lab.overlay(close(), kit::Alignment::topTrailing()) : lab)
                    .accessibilityIdentifier("labPanel");
            });
        };
        s.toolsPanel = [this](const velmora::DashboardSlotContext&) {
            return tappable("toolsPanel", kit::Color::rgb(0.2, 0.2, 0.2)).frame(300, 300);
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

} // namespace shell_test
