#pragma once
// The program on the real Qt backend, with the desktop's window commands and its menu bar, driven by real
// Qt input events sent to the main window; its clocks and record are the test's own, and the desktop's
// other applications a scripted workspace.
#include "kit/desktop/qt/QtInputDriver.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit_desktop/QtStage.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/program/RunningProgram.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace program_test {

struct QtProgram : RunningProgram {
    std::shared_ptr<kit::ScriptedWorkspace> workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    std::unique_ptr<kit::QtInputDriver> input;

    QtProgram() : RunningProgram("zh_CN.UTF-8")
    {
        app = kit_stage::makeQtApplication();
        velmora::SorelleServices s =
            services(std::make_shared<kit::Defaults>("shortcut-tests", folder / "config"));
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
