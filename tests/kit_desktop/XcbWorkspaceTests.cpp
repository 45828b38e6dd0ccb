// The X11 workspace against an Xvfb server of its own, a stand-in window manager and client windows in
// processes of their own: naming by desktop file ID, process and entry name; the activation event;
// iconifying with and without a window manager; malformed properties of other clients.
#include "helpers/PrivateXServer.hpp"
#include "helpers/XcbAtom.hpp"
#include "kit/desktop/xcb/XcbWorkspace.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include "TestPaths.hpp"

namespace {

using sorelle_test::ChildWithOutput;

// Members are destroyed in reverse order: the workspace first, then the clients and the window
// manager, then the folder, and the server they all connect to last.
struct XcbWorkspaceTest : testing::Test {
    sorelle_test::PrivateXServer server;
    testing_support::TemporaryFolder data;
    std::unique_ptr<ChildWithOutput> windowManager;
    std::vector<std::unique_ptr<ChildWithOutput>> clients;
    std::unique_ptr<kit::XcbWorkspace> workspace;

    void SetUp() override
    {
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // DesktopEntries::load is given the parent folder and looks in its "applications" folder
        // itself.
        std::filesystem::create_directories(data.path() / "applications");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded. The second Name, in an action's group, must not replace the first.
        std::ofstream(data.path() / "applications/org.gnome.Maps.desktop")
            << "[Desktop Entry]\nName=地图\nExec=gnome-maps\n[Desktop Action New]\nName=Other\n";
        std::ofstream(data.path() / "applications/firefox-esr.desktop")
            << "[Desktop Entry]\nName=Firefox ESR\nStartupWMClass=Firefox-esr\n";
        // A Name outside any group: loading has to get past this file and still find the others.
        std::ofstream(data.path() / "applications/broken.desktop") << "no group at all\nName=x\n";
        windowManager = start(SORELLE_FAKE_WINDOW_MANAGER, {});
        // The manager must be running before the workspace connects and before any client maps a
        // window.
        ASSERT_EQ(windowManager->readLine(), "ready");
        workspace = kit::XcbWorkspace::connect(server.display(), kit::DesktopEntries::load({data.path()}));
        ASSERT_NE(workspace, nullptr);
    }

    // The child reaches the private server through DISPLAY, not the desktop the tests are run
    // from.
    std::unique_ptr<ChildWithOutput> start(const char* program, std::vector<std::string> arguments)
    {
        return std::make_unique<ChildWithOutput>(program, arguments,
                                                 std::vector<std::string>{"DISPLAY=" + server.display()});
    }
    // A client whose window the window manager has taken in: the client is ready once its window is
    // mapped, but the window manager lists it only when it gets to the map request, later on a busy
    // machine.
    int client(std::vector<std::string> arguments)
    {
        clients.push_back(start(SORELLE_FAKE_CLIENT_WINDOW, std::move(arguments)));
        EXPECT_TRUE(clients.back()->readLine().starts_with("ready"));
        // Counts one window for each client started so far. Because each client is listed before
        // the next one starts, the windows enter the list in the order of the calls.
        EXPECT_TRUE(waitFor([&] { return listedWindows() >= clients.size(); }));
        return clients.back()->pid();
    }
    // Asks the server over a connection of its own, so the count does not depend on the workspace
    // under test. A missing property or reply counts as no windows.
    std::size_t listedWindows() const
    {
        xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
        const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* list = xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, root, sorelle_test::atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 64),
            nullptr);
        // The length is in bytes and a window takes four: two windows are 8 bytes, so 8 / 4 = 2.
        const std::size_t count = list != nullptr ? std::size_t(xcb_get_property_value_length(list)) / 4 : 0;
        std::free(list);
        xcb_disconnect(c);
        return count;
    }
    // Waits for the event, for up to two minutes: no bound that a loaded machine can outrun.
    template <class Predicate> bool waitFor(Predicate done)
    {
        // 12000 turns of 10 ms make the two minutes. `done` is asked once more after the loop,
        // even when it has just held, so a predicate must bear being called again after success.
        for (int i = 0; i < 12000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Takes a fresh list on each call; empty when no listed application has this process id.
    std::optional<kit::RunningApplication> find(int pid) const
    {
        for (const auto& application : workspace->runningApplications()) {
            if (application.processID == pid) {
                return application;
            }
        }
        return std::nullopt;
    }
};

TEST_F(XcbWorkspaceTest, NamesApplicationsByDesktopFileIDProcessAndEntryName)
{
    // The class matches no entry in the folder, so the identifier can come just from the
    // application ID.
    const int maps = client({"gtk=org.gnome.Maps", "class=gnome-maps,Gnome-maps"});
    // Without an application ID the window class has to lead to the entry. The file is called
    // firefox-esr, but the match is on "Firefox-esr", the second half of the class pair.
    const int firefox = client({"class=Navigator,Firefox-esr"});
    const int plain = client({"class=xterm,XTerm"});
    const auto mapsApp = find(maps);
    ASSERT_TRUE(mapsApp);
    EXPECT_EQ(mapsApp->identifier, "org.gnome.Maps.desktop");
    EXPECT_EQ(mapsApp->name, "地图");
    const auto firefoxApp = find(firefox);
    ASSERT_TRUE(firefoxApp);
    EXPECT_EQ(firefoxApp->identifier, "firefox-esr.desktop") << "by the entry's StartupWMClass";
    EXPECT_EQ(firefoxApp->name, "Firefox ESR");
    const auto plainApp = find(plain);
    ASSERT_TRUE(plainApp);
    EXPECT_EQ(plainApp->identifier, "XTerm") << "no entry: the class itself";
    EXPECT_EQ(plainApp->name, "");
    // The workspace lives in the test's own process, unlike the clients, which are children.
    EXPECT_EQ(workspace->ownProcessID(), static_cast<int>(::getpid()));
    EXPECT_TRUE(workspace->isRunning(maps));
}

TEST_F(XcbWorkspaceTest, AnActivationIsReportedAndNamesTheFrontApplication)
{
    const int maps = client({"gtk=org.gnome.Maps"});
    // A client that has been mapped and listed is not yet at the front; this gives the state the
    // activation has to change.
    EXPECT_FALSE(workspace->frontmostApplication());
    int activations = 0;
    // The subscription is kept in a variable for the rest of the test, so the handler stays
    // connected while events are awaited.
    auto subscription = workspace->activated.subscribe([&] { ++activations; });
    workspace->activate(maps);
    ASSERT_TRUE(waitFor([&] {
        // The count rises while processEvents handles what the server has sent, so the predicate
        // has to call it on each turn; sleeping alone would not deliver the activation.
        workspace->processEvents();
        return activations > 0;
    }));
    const auto front = workspace->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processID, maps);
    EXPECT_EQ(front->identifier, "org.gnome.Maps.desktop");
}

TEST_F(XcbWorkspaceTest, HidingIconifiesEveryWindowOfTheProcessOnlyUnderAWindowManager)
{
    const int maps = client({"gtk=org.gnome.Maps"});
    // A second process with a window of its own, to show that hiding the first leaves others
    // alone.
    client({"gtk=org.gnome.TextEditor"});
    ASSERT_TRUE(workspace->windowManagerRuns());
    EXPECT_TRUE(workspace->hide(maps));
    EXPECT_FALSE(workspace->hide(999999)) << "a process without windows";

    // Read WM_STATE as the window manager set it.
    xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
    auto atom = [&](const char* name) { return sorelle_test::atom(c, name); };
    const auto wmState = atom("WM_STATE");
    // WM_STATE holds two 32-bit words, the state and the icon window, hence the 8 bytes; a first
    // word of 3 is IconicState. A window without the property counts as not iconic.
    auto iconic = [&](unsigned window) {
        auto* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 2), nullptr);
        const bool result = reply != nullptr && xcb_get_property_value_length(reply) == 8 &&
                            static_cast<const std::uint32_t*>(xcb_get_property_value(reply))[0] == 3;
        std::free(reply);
        return result;
    };
    auto* list =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                                                atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 16),
                               nullptr);
    ASSERT_NE(list, nullptr);
    const auto* windows = static_cast<const std::uint32_t*>(xcb_get_property_value(list));
    // The first client started is the first in the list. Both ids are copied out because `windows`
    // points into the reply, which is freed next.
    const unsigned mapsWindow = windows[0];
    const unsigned editorWindow = windows[1];
    std::free(list);
    // The manager acts in its own process some time after hide() returns, so this is waited for.
    // The other window is checked afterwards, when the request is known to have been carried out.
    EXPECT_TRUE(waitFor([&] { return iconic(mapsWindow); }));
    EXPECT_FALSE(iconic(editorWindow));

    // Without a window manager nothing would carry the request out: refused.
    windowManager->stop();
    // The manager's end is noticed with some delay, so the workspace is asked until it says that
    // none runs.
    EXPECT_TRUE(waitFor([&] { return !workspace->windowManagerRuns(); }));
    // The same process id was accepted above; the missing manager is the one thing that differs.
    EXPECT_FALSE(workspace->hide(maps));
    xcb_disconnect(c);
}

TEST_F(XcbWorkspaceTest, MalformedPropertiesOfOtherClientsNameNothing)
{
    // The returned id is the child's real one, so finding it in the list would mean that the text
    // had been taken for a number.
    const int textPid = client({"class=xterm,XTerm", "pid=text"});
    // An application ID shaped like a path. Identifiers are matched to file names, so one with a
    // slash must not come through as a name.
    client({"gtk=../../etc/passwd", "pid=none"});
    client({"pid=none"});
    const auto applications = workspace->runningApplications();
    for (const auto& application : applications) {
        EXPECT_NE(application.processID, textPid) << "a process id written as text is no process id";
        EXPECT_EQ(application.identifier.find('/'), std::string::npos);
    }
    // The first client still has its class; the one with a bad id and no process is not listed by a path.
    EXPECT_TRUE(std::any_of(applications.begin(), applications.end(),
                            [](const kit::RunningApplication& a) { return a.identifier == "XTerm"; }));
    // Two of the windows carry no process id at all. If that were held as 0, this call would match
    // them and iconify them.
    EXPECT_FALSE(workspace->hide(0));
}

TEST(DesktopEntries, ReadsTheEntryGroupOnly)
{
    // Several cases in one text: a comment before the group, a CRLF line end, spaces around the
    // equals sign and after the value, and a later group whose Name must not win.
    const auto entry = kit::DesktopEntries::parse(
        "a.desktop",
        "# comment\n[Desktop Entry]\r\nName = 甲 \nStartupWMClass=A\n[Desktop Action x]\nName=乙\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "甲");
    EXPECT_EQ(entry->startupWMClass, "A");
    EXPECT_FALSE(kit::DesktopEntries::parse("b.desktop", "Name=x\n"));
    // The length is given because the text begins with a null byte; without it the string would be
    // empty and the other two bytes would go untested.
    EXPECT_FALSE(kit::DesktopEntries::parse("c.desktop", std::string("\0\xff[", 3)));
}

// Entries in sub-folders of the applications folders count, named by their desktop file ID; the folder
// named first wins.
TEST(DesktopEntries, ReadsSubFoldersAndNamesEntriesByTheirDesktopFileID)
{
    // Both folders hold an entry whose ID comes to debian-xterm.desktop, by different paths:
    // debian/xterm.desktop in the first, debian-xterm.desktop directly in the second.
    testing_support::TemporaryFolder first, second;
    std::filesystem::create_directories(first.path() / "applications/debian");
    std::filesystem::create_directories(second.path() / "applications/kde/tools");
    std::ofstream(first.path() / "applications/debian/xterm.desktop")
        << "[Desktop Entry]\nName=XTerm\nStartupWMClass=XTerm\n";
    std::ofstream(second.path() / "applications/debian-xterm.desktop") << "[Desktop Entry]\nName=Shadowed\n";
    std::ofstream(second.path() / "applications/kde/tools/org.kde.Ruler.desktop")
        << "[Desktop Entry]\nName=尺\n";
    const auto entries = kit::DesktopEntries::load({first.path(), second.path()});
    // An ID is found with or without its ".desktop" ending. The name XTerm, not Shadowed, shows
    // which folder the entry came from.
    for (const char* id : {"debian-xterm.desktop", "debian-xterm"}) {
        const auto* entry = entries.byFileID(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->name, "XTerm");
    }
    // Each folder level becomes a prefix joined by a hyphen: kde/tools/org.kde.Ruler.desktop gives
    // kde-tools-org.kde.Ruler.desktop, with the dots left as they are.
    ASSERT_NE(entries.byFileID("kde-tools-org.kde.Ruler.desktop"), nullptr);
    EXPECT_EQ(entries.byFileID("kde-tools-org.kde.Ruler.desktop")->name, "尺");
    const auto* byClass = entries.byWindowClass("xterm", "XTerm");
    ASSERT_NE(byClass, nullptr);
    // An entry found by its window class carries the same full ID, sub-folder included, as one
    // found by file.
    EXPECT_EQ(byClass->fileID, "debian-xterm.desktop");
}

} // namespace
