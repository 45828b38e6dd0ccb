#pragma once
// The program on the real Qt backend, with the desktop's window commands and its menu bar, driven by real
// Qt input events sent to the main window; its clocks and record are the test's own, and the desktop's
// other applications a scripted workspace.
#include "kit/desktop/Application.hpp"
#include "support/doubles/ManualClock.hpp"
#include "support/doubles/HeadlessSystemEvents.hpp"
#include "kit/desktop/qt/QtInputDriver.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_desktop/QtStage.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/program/SorelleProgram.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace program_test {

struct QtProgram {
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::ManualClock> clock;
    std::shared_ptr<kit::ScriptedWorkspace> workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    std::unique_ptr<kit::Application> app = kit_stage::makeQtApplication();
    std::unique_ptr<velmora::SorelleProgram> program;
    std::unique_ptr<kit::QtInputDriver> input;

    QtProgram()
    {
        const kit::Calendar calendar = records_test::calendarIn("Europe/Berlin");
        clock = std::make_shared<kit::ManualClock>(records_test::local(calendar, 2025, 3, 1, 10), 100);
        kit::MainQueue::shared().drain();
        velmora::SorelleServices s;
        s.application = app.get();
        // The test run's own variables, as the program started from this shell would see them.
        s.environment = kit::Environment::process();
        s.wallClock = clock;
        s.uptimeClock = clock;
        s.calendar = calendar;
        s.defaults = std::make_shared<kit::Defaults>("shortcut-tests", folder / "config");
        s.recordURL = folder / "data/session.json";
        s.randomWord = [] { return std::uint64_t{41}; };
        s.writer.now = [c = clock] { return c->now(); };
        s.writer.calendar = calendar;
        s.writer.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        s.systemEvents = std::make_shared<kit::HeadlessSystemEvents>();
        s.notifications = std::make_shared<kit::InMemoryNotificationCenter>(*clock);
        s.workspace = workspace;
        // A desktop with a tray: closing hides the window.
        s.trayShown = true;
        s.raiseWindow = kit::QtWindowCommands::raise;
        s.windowAction = kit::QtWindowCommands::perform;
        s.isFullScreen = kit::QtWindowCommands::isFullScreen;
        s.showMainMenu = [](kit::MainMenu& menu, int window) -> std::shared_ptr<void> {
            return kit::showQtMainMenu(menu, window);
        };
        program = std::make_unique<velmora::SorelleProgram>(std::move(s));
        workspace->launch({"org.other.Editor", 2000, "Editor"});
        window().show();
        input = std::make_unique<kit::QtInputDriver>(window());
        update();
    }
    ~QtProgram()
    {
        input.reset();
        program->stop();
        program.reset();
        kit::MainQueue::shared().drain();
    }

    velmora::AppModel& model() { return program->model(); }
    kit::Window& window() { return program->mainWindow().window(); }
    kit::ViewHost& host() { return window().host(); }
    void update()
    {
        kit::MainQueue::shared().drain();
        host().update();
        host().update();
    }
    // The task list's entry field, clicked into after the status line opens today's panel, with `text`
    // typed.
    void typeIntoTaskField(const std::string& text)
    {
        update();
        const auto status = host().find(kit::ViewQuery::byIdentifier("shellStatusLine"));
        ASSERT_TRUE(status) << "the idle window shows its status line";
        input->move(status->frame.center());
        input->click(status->frame.center());
        update();
        const auto field = host().find(kit::ViewQuery::byRole(kit::Role::textField));
        ASSERT_TRUE(field) << "the idle window shows the task list's entry field";
        input->move(field->frame.center());
        input->click(field->frame.center());
        input->type(text);
        update();
    }
    std::string taskField()
    {
        update();
        const auto field = host().find(kit::ViewQuery::byRole(kit::Role::textField));
        return field ? field->value : "(no field)";
    }
};

} // namespace program_test
