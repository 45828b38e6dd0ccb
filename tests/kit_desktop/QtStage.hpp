#pragma once

#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtInputDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kit_stage {

// Starts the process's one widget application before any test, so text
// shaping and every Qt backend a test makes share it.
class QtWidgetEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override { kit::startQtWidgetApplication(); }
};

// A desktop application on the real Qt backend (offscreen platform), for a
// test that shows its own windows; one at a time.
inline std::unique_ptr<kit::Application> makeQtApplication()
{
    static int argc = 1;
    static char name[] = "kit_tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<kit::Application>(kit::makeQtDesktopBackend(argc, argv));
}

// A window of the real Qt backend (offscreen platform) with a driver that
// sends it real Qt input events.
struct QtStage {
    std::unique_ptr<kit::Application> app;
    kit::Window* window = nullptr;
    std::unique_ptr<kit::QtInputDriver> input;

    QtStage(std::function<kit::View()> root, kit::Size size, kit::Color background = kit::Color::black())
    {
        app = makeQtApplication();
        kit::WindowDescriptor d;
        d.identifier = "stage";
        d.contentSize = size;
        d.origin = kit::Point{0, 0};
        d.background = background;
        window = &app->makeWindow(d, std::move(root));
        window->show();
        input = std::make_unique<kit::QtInputDriver>(*window);
        host().update();
    }
    kit::ViewHost& host() { return window->host(); }
    kit::ViewInfo byId(const std::string& id)
    {
        host().update();
        auto v = host().find(kit::ViewQuery::byIdentifier(id));
        if (!v)
            throw std::runtime_error("no view " + id);
        return *v;
    }
    kit::Point centre(const std::string& id) { return byId(id).frame.center(); }
    void click(const std::string& id) { input->click(centre(id)); }
    // Brings the tree up to date, as the next frame would.
    void settle() { host().update(); }
};

} // namespace kit_stage
