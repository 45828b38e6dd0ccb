// A window destroyed by another X client (xdotool windowclose, a compositor that kills it) while Qt still
// counts it as there: the close reaches the window's own handler, as a close from the window manager
// does, and a window that stays or shows again gets a new native window the user can see. Runs the
// probe on a private X server; skipped where Xvfb is missing.
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/XcbAtom.hpp"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include "TestPaths.hpp"

namespace {

// The viewable top-level window titled "loss-probe" on the server, if any.
std::optional<xcb_window_t> probeWindow(xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr)
        return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        auto* name =
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, children[i], sorelle_test::atom(c, "_NET_WM_NAME"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                   nullptr);
        if (viewable && name != nullptr &&
            std::string(static_cast<const char*>(xcb_get_property_value(name)),
                        xcb_get_property_value_length(name)) == "loss-probe")
            found = children[i];
        std::free(name);
    }
    std::free(tree);
    return found;
}

std::optional<xcb_window_t> waitForProbeWindow(xcb_connection_t* c, std::optional<xcb_window_t> other = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (auto window = probeWindow(c); window && window != other)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

TEST(NativeWindowLoss, TheCloseReachesTheWindowAndAWindowThatStaysShowsAgain)
{
    for (const std::string mode : {"refuse", "hide"}) {
        SCOPED_TRACE(mode);
        sorelle_test::PrivateXServer server;
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        sorelle_test::ChildWithOutput probe(SORELLE_WINDOW_LOSS_PROBE, {mode},
                                            {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb",
                                             sorelle_test::PrivateXServer::clientSanitizerOptions()});
        ASSERT_EQ(probe.readLine(), "ready");
        xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
        const auto window = waitForProbeWindow(c);
        ASSERT_TRUE(window);
        xcb_destroy_window(c, *window);
        xcb_flush(c);
        EXPECT_EQ(probe.readLine(), "close asked");
        if (mode == "hide") {
            EXPECT_EQ(probe.readLine(), "shown again");
        }
        EXPECT_TRUE(waitForProbeWindow(c, window)) << "a new window shows";
        xcb_disconnect(c);
    }
}

} // namespace
