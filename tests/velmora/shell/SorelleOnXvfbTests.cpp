// The program on a real X server (Xvfb): its main window shows where the kept frame says, or in the
// middle of the screen when no screen shows that frame; it follows being minimised and restored the way a
// window manager does it; a close from the window manager is honoured; and its menu bar is pictured in
// Chinese and in English under the build folder's test-output. Skipped where Xvfb is missing.
#include "velmora/PngWriter.hpp"
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/SorelleChild.hpp"
#include "helpers/XvfbProgram.hpp"
#include "helpers/XvfbTest.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using sorelle_test::eventually;
using sorelle_test::ProgramOnX;
using sorelle_test::slowFrames;

struct SorelleOnXvfb : sorelle_test::XvfbTest<> {};

TEST_F(SorelleOnXvfb, AKeptFrameNoScreenShowsIsCentredAndMinimiseAndCloseAreFollowed)
{
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{5000, 5000, 800, 600});
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
        << program.log();
    // The screen is 1280 × 800: the kept frame (the content, under the menu bar the window adds on top)
    // comes back to its middle, at its own size; the window shows with its bar from the first.
    const auto centred = [](const kit::Rect& frame) {
        return frame.x == 240 && frame.width == 800 && frame.y + frame.height == 700 && frame.height > 600;
    };
    EXPECT_TRUE(eventually([&] { return centred(x->frame(*window)); }))
        << x->frame(*window).x << "," << x->frame(*window).y << " " << x->frame(*window).width << "×"
        << x->frame(*window).height;

    // What the program says from here on, once it said `text`.
    const auto saysAfter = [&program](std::size_t from, const char* text) {
        return eventually([&] { return program.log().find(text, from) != std::string::npos; }, slowFrames);
    };
    std::size_t from = program.log().size();
    x->iconify(*window);
    EXPECT_TRUE(saysAfter(from, "main window hidden")) << program.log();
    from = program.log().size();
    x->restore(*window);
    EXPECT_TRUE(saysAfter(from, "main window visible")) << program.log();

    // Closing from the window manager: the window goes; a program that quits on it saves and ends well.
    x->askToClose(*window);
    EXPECT_TRUE(eventually([&] { return !x->isViewable(*window); }, slowFrames)) << program.log();
    const int status = program.child->waitForEnd(slowFrames);
    if (status != -1) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.log();
    } else {
        EXPECT_TRUE(saysAfter(from, "main window hidden")) << "runs on, hidden";
    }
}

// Another client destroys the main window (xdotool windowclose, a compositor killing it). Here no tray
// shows, so it goes the way a close goes there: a saved quit, not a process left running with no window.
TEST_F(SorelleOnXvfb, AWindowDestroyedFromOutsideEndsInASavedQuitWithoutATray)
{
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{100, 60, 800, 600});
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
        << program.log();
    x->destroy(*window);
    const int status = program.child->waitForEnd(slowFrames);
    ASSERT_NE(status, -1) << "runs on with no window: " << program.log();
    // The quit controller ends the process only once the record is saved.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.log();
}

// A panel that ends while the program runs takes the tray watcher's name along (xfce4-panel -q): from then
// on the planet shows nowhere, so closing the window is a saved quit, as on a desktop with no tray at all,
// not a hidden process nobody can reach. A panel that starts again gets the planet registered anew.
TEST_F(SorelleOnXvfb, ATrayHostThatEndsMakesACloseQuitAndOneThatReturnsGetsThePlanetAgain)
{
    sorelle_test::ChildWithOutput bus("dbus-daemon", {"--session", "--print-address=1", "--nofork"});
    const std::string address = bus.readLine();
    if (address.empty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    const std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + address;
    const auto startPanel = [&busVariable] {
        auto panel = std::make_unique<sorelle_test::ChildWithOutput>(
            "/usr/bin/python3",
            std::vector<std::string>{std::string(SORELLE_SOURCE_DIR) +
                                     "/tests/helpers/status_notifier_watcher.py"},
            std::vector<std::string>{busVariable});
        return panel;
    };
    auto panel = startPanel();
    if (panel->readLine() != "ready") {
        GTEST_SKIP() << "no watcher on the private bus (python3 with gi missing)";
    }
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{100, 60, 800, 600}, {busVariable});
    const auto registered = [](sorelle_test::ChildWithOutput& watcher) {
        const auto line = watcher.readLineWithin(slowFrames);
        return line && line->starts_with("registered ");
    };
    ASSERT_TRUE(registered(*panel)) << "the planet never registered with the tray: " << program.log();
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(
        eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }, slowFrames))
        << program.log();
    const auto saysAfter = [&program](std::size_t from, const char* text) {
        return eventually([&] { return program.log().find(text, from) != std::string::npos; }, slowFrames);
    };

    // The panel ends and starts again: the planet is registered with the new watcher.
    std::size_t from = program.log().size();
    panel.reset();
    ASSERT_TRUE(saysAfter(from, "tray host gone")) << program.log();
    from = program.log().size();
    panel = startPanel();
    ASSERT_EQ(panel->readLine(), "ready");
    EXPECT_TRUE(registered(*panel)) << "the planet was not registered with the returning tray: "
                                    << program.log();
    EXPECT_TRUE(saysAfter(from, "tray host back")) << program.log();

    // The panel ends for good: a close from the window manager saves and ends the program.
    from = program.log().size();
    panel.reset();
    ASSERT_TRUE(saysAfter(from, "tray host gone")) << program.log();
    x->askToClose(*window);
    const int status = program.child->waitForEnd(slowFrames);
    ASSERT_NE(status, -1) << "runs on with no window and no tray: " << program.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.log();
}

TEST_F(SorelleOnXvfb, TheMenuBarIsPicturedInChineseAndEnglish)
{
    const fs::path folder = fs::path(SORELLE_TEST_OUTPUT) / "main-window";
    fs::create_directories(folder);
    std::vector<std::vector<std::uint8_t>> menuStrips;
    for (const std::string language : {"zh_CN", "en_US"}) {
        ProgramOnX program(server.display(), language, kit::Rect{100, 60, 1080, 680});
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); }))
            << program.log();
        // The bar along the window's top edge, once it shows titles (the first frames come before it).
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> strip;
        const auto barShowsTitles = [&] {
            pixels = x->screenshot(width, height);
            if (pixels.size() != std::size_t{width} * height * 3) {
                return false;
            }
            const kit::Rect frame = x->frame(*window);
            strip.clear();
            for (std::uint32_t y = std::uint32_t(frame.y); y < std::uint32_t(frame.y) + 20 && y < height;
                 ++y) {
                const auto* row = pixels.data() + (std::size_t{y} * width + std::size_t(frame.x)) * 3;
                strip.insert(strip.end(), row, row + std::size_t(std::min<double>(frame.width, 400)) * 3);
            }
            return !strip.empty() &&
                   std::count(strip.begin(), strip.end(), strip.front()) != std::ptrdiff_t(strip.size());
        };
        EXPECT_TRUE(eventually(barShowsTitles, slowFrames)) << "the bar shows titles";
        std::ofstream(folder / ("sorelle-xvfb-" + language + ".png"), std::ios::binary)
            << png::encode(width, height, pixels, 3);
        menuStrips.push_back(strip);
        program.child->terminate(SIGTERM);
    }
    EXPECT_NE(menuStrips[0], menuStrips[1]) << "the titles follow the language";
}

} // namespace
