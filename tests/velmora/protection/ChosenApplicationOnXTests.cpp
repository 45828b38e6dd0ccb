// An application chosen for blocking through the chooser, then brought to the front during a round on a
// private X server: the real model, the real focus protection over the X11 workspace, a stand-in window
// manager and the tests' own client window, whose desktop entry sits in a sub-folder of the user's
// applications folder as distributions install them.
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/protection/ProtectionDoubles.hpp"

#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/XcbAtom.hpp"
#include "kit/desktop/services/DesktopApplications.hpp"
#include "kit/desktop/xcb/XcbWorkspace.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/protection/FocusProtectionController.hpp"

#include <xcb/xcb.h>

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include "TestPaths.hpp"

namespace {

using namespace protection_test;
using sorelle_test::ChildWithOutput;

// Whether the window manager marked the client's window iconic (WM_STATE Iconic).
bool iconic(const std::string& display, unsigned window)
{
    // Each call opens and closes its own connection, so the answer comes from the server and not
    // from state held by the workspace under test.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_atom_t wmState = sorelle_test::atom(c, "WM_STATE");
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 2), nullptr);
    // The request asks for at most two 32-bit units, so a full WM_STATE is 8 bytes: the state,
    // then the icon window. A missing or shorter property counts as not iconic.
    const bool result = reply != nullptr && xcb_get_property_value_length(reply) == 8 &&
                        static_cast<const std::uint32_t*>(xcb_get_property_value(reply))[0] == 3;
    // The reply is allocated by xcb and belongs to the caller; freeing a null one does nothing.
    std::free(reply);
    xcb_disconnect(c);
    return result;
}

TEST(ChosenApplicationOnX, AnApplicationPickedInTheChooserIsHiddenWhenItComesToTheFrontDuringWork)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    const std::vector<std::string> onServer{"DISPLAY=" + server.display()};
    ChildWithOutput windowManager(SORELLE_FAKE_WINDOW_MANAGER, {}, onServer);
    // Waiting for this line keeps the client from being started before the window manager reports
    // that it is running.
    ASSERT_EQ(windowManager.readLine(), "ready");
    ChildWithOutput client(SORELLE_FAKE_CLIENT_WINDOW, {"class=xterm,XTerm"}, onServer);
    const std::string ready = client.readLine();
    ASSERT_TRUE(ready.starts_with("ready ")) << ready;
    // Skips the six characters of "ready ", so "ready 4194305" gives window 4194305.
    const unsigned clientWindow = unsigned(std::stoul(ready.substr(6)));

    testing_support::TemporaryFolder data;
    // The sub-folder matters: a desktop entry's identifier joins the path below the applications
    // folder with dashes, so debian/xterm.desktop becomes debian-xterm.desktop, the identifier
    // expected further down.
    const auto entry = data.path() / "applications" / "debian" / "xterm.desktop";
    std::filesystem::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=XTerm\nStartupWMClass=XTerm\n";
    // The home and the system data folders point to paths that are not created here, so entries
    // installed on the machine running the test cannot get in.
    const kit::Environment environment(
        kit::Environment::Variables{{"HOME", (data.path() / "home").string()},
                                    {"XDG_DATA_HOME", data.path().string()},
                                    {"XDG_DATA_DIRS", (data.path() / "none").string()}});
    // The entry must be on disk by now, since the workspace is handed the entries loaded at this
    // point. Its StartupWMClass equals the class given to the client.
    std::shared_ptr<kit::XcbWorkspace> workspace = kit::XcbWorkspace::connect(
        server.display(), kit::DesktopEntries::load(kit::DesktopEntries::standardDataFolders(environment)));
    ASSERT_NE(workspace, nullptr);

    app_test::ModelFixture fixture;
    ManualRunLoop runLoop;
    auto panels = std::make_shared<RecordingPanels>();
    auto controller = velmora::FocusProtectionController::make(
        {workspace, std::make_shared<SetReader>(), panels, runLoop.loop()}, *fixture.clock);
    velmora::FocusProtectionRules rules;
    rules.enabled = true;
    // Stored before the model is made, so protection is already enabled in the defaults the model
    // starts from.
    fixture.defaults->setData("protectionRules", rules.encode());
    auto made = fixture.environment();
    made.subsystems.protection = controller;
    made.subsystems.applications = std::make_shared<kit::DesktopApplications>(environment);
    auto model = velmora::AppModel::make(made);

    // The answer is queued first because choosing asks the panel for a file straight away.
    fixture.panels->answerOpen({entry});
    model->chooseBlockedApplications();
    ASSERT_EQ(model->protectionRules.get().blockedBundleIDs,
              std::vector<std::string>{"debian-xterm.desktop"});

    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    runLoop.settle();
    workspace->activate(client.pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Hiding passes through the X server and two other processes, so the test polls. Each turn
    // handles workspace events first and then lets the run loop do the work they caused; the
    // deadline ends a run in which the window is not iconified.
    while (!iconic(server.display(), clientWindow) && std::chrono::steady_clock::now() < end) {
        workspace->processEvents();
        runLoop.settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(iconic(server.display(), clientWindow)) << "the chosen application stayed in front";
    EXPECT_TRUE(panels->isOpen());
    EXPECT_NE(controller->presentation().blockedReason.find("XTerm"), std::string::npos)
        << controller->presentation().blockedReason;
}

} // namespace
