#pragma once
// The main window as the program shows it: the program assembled on headless services, every slot
// filled by the program's own views, used the way a person uses it, through pointer and key events.
#include "velmora/program/ProgramHarness.hpp"
#include "support/doubles/ManualClock.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <memory>
#include <optional>
#include <string>

namespace shell_test {

struct DashboardHarness {
    program_test::ProgramHarness program;
    std::shared_ptr<velmora::AppModel> model = program.model().shared_from_this();
    std::unique_ptr<kit::Application>& app = program.app;
    kit::HeadlessBackend* backend = program.backend;
    velmora::MainWindowScene* scene = &program.program->mainWindow();
    /// The clock the model and the window read, and the preferences suite.
    struct {
        std::shared_ptr<kit::ManualClock> clock;
        std::shared_ptr<kit::Defaults> defaults;
    } fixture{program.clock, program.defaults};

    kit::Window& window() { return scene->window(); }
    kit::ViewHost& host() { return window().host(); }
    velmora::DashboardView& dashboard() { return scene->dashboard(); }
    void update() { program.update(); }
    std::optional<kit::ViewInfo> find(const std::string& id) { return program.find(id); }
    std::optional<kit::ViewInfo> findText(const std::string& text) { return program.findText(text); }
    void click(kit::Point p)
    {
        update();
        host().pointerPressed(p);
        host().pointerReleased(p);
        update();
    }
    /// Moves the pointer over the view first (the chrome shows on pointer activity).
    void click(const kit::ViewInfo& view) { program.click(view); }
    void advance(double seconds) { program.advance(seconds); }
    void resize(kit::Size size) { program.resize(size); }
};

// Puts the model's snapshot in a phase, as the engine would after a command.
inline void setPhase(velmora::AppModel& model, tessavin::SessionPhase phase)
{
    tessavin::SessionSnapshot s = model.snapshot.get();
    s.phase = phase;
    model.snapshot = s;
}

} // namespace shell_test
