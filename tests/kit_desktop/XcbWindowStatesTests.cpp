// The window states a panel asks of an X11 window manager, read back from the window's _NET_WM_STATE on an
// Xvfb server of the test's own: written on the unmapped window (kept with what is there, never twice),
// asked of a running window manager once the window shows.
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/XcbAtom.hpp"
#include "kit/desktop/xcb/XcbWindowStates.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include "TestPaths.hpp"

namespace {

using sorelle_test::atom;

// Each test gets a server, a connection and a window of its own, so no state or event carries over
// from one test to the next. The connection belongs to the fixture and is closed in TearDown,
// ahead of the server member's destruction.
struct XcbWindowStatesTest : testing::Test {
    sorelle_test::PrivateXServer server;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;

    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs, with `c` null.
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        c = xcb_connect(server.display().c_str(), nullptr);
        // xcb_connect does not return null on failure; the error is kept in the connection object
        // and has to be asked for.
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        // Created but not mapped, which is the case the first tests need, and with an empty value
        // mask, so it selects no events yet.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // Requests wait in xcb's buffer until they are flushed or a reply is asked for.
        xcb_flush(c);
    }
    void TearDown() override
    {
        if (c != nullptr) {
            xcb_disconnect(c);
        }
    }

    // Names come back sorted, so tests need not care in which order the atoms were written. They
    // are kept in a vector rather than a set so that a state written twice shows up twice.
    std::vector<std::string> states() const
    {
        std::vector<std::string> names;
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        // A property that was never set gives a reply of format 0, and the result is then an empty
        // list.
        if (reply != nullptr && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value's length is in bytes and an atom takes four: three states are 12 bytes, so
            // 12 / 4 = 3 names.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
                // The name in the reply is not null-terminated, hence the explicit length.
                names.emplace_back(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                std::free(name);
            }
        }
        std::free(reply);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Waits for a change of the window's _NET_WM_STATE (the window selects property changes); false when
    // none comes before `giveUp`, a guard against a window manager that never answers, not a measure.
    bool stateChangedBefore(std::chrono::steady_clock::time_point giveUp) const
    {
        const xcb_atom_t property = atom(c, "_NET_WM_STATE");
        for (;;) {
            // Events already read off the socket sit in xcb's queue, for instance after waiting
            // for the reply in states(). They are drained before poll, which watches just the
            // socket and would sleep through them.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // The top bit marks an event sent by another client and is masked off before
                // comparing the type. The result is worked out before the free, because `notify`
                // points into `event`.
                const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                     notify->window == window && notify->atom == property;
                std::free(event);
                if (changed) {
                    // Later events stay queued for the next call. At worst they cause one more
                    // reading of the states.
                    return true;
                }
            }
            // The time left is worked out anew on each turn, so unrelated events cannot stretch
            // the wait past `giveUp`.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(c) != 0) {
                return false;
            }
            pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&readable, 1, int(left.count()));
        }
    }
};

// `onEveryWorkspace` is read back as _NET_WM_STATE_STICKY, the other two as ABOVE and FULLSCREEN.
const kit::WindowStates everyState{.above = true, .onEveryWorkspace = true, .fullScreen = true};

TEST_F(XcbWindowStatesTest, AnUnmappedWindowCarriesTheStatesBesideTheOnesAlreadyThere)
{
    // A state that is not among those requested, put there first: a request that replaced the
    // whole property would lose it.
    const xcb_atom_t modal = atom(c, "_NET_WM_STATE_MODAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                        &modal);
    ASSERT_TRUE(kit::requestWindowStates(c, window, everyState));
    ASSERT_TRUE(kit::requestWindowStates(c, window, everyState)) << "a second show asks again";
    // Four names after two requests: a second request that simply appended would give seven.
    EXPECT_EQ(states(), (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN",
                                                  "_NET_WM_STATE_MODAL", "_NET_WM_STATE_STICKY"}));
}

TEST_F(XcbWindowStatesTest, OnlyTheStatesAskedForAreWritten)
{
    ASSERT_TRUE(kit::requestWindowStates(c, window, {.above = true}));
    EXPECT_EQ(states(), std::vector<std::string>{"_NET_WM_STATE_ABOVE"});
    // An empty request succeeds and does not clear: ABOVE from the call before stays.
    ASSERT_TRUE(kit::requestWindowStates(c, window, {}));
    EXPECT_EQ(states(), std::vector<std::string>{"_NET_WM_STATE_ABOVE"}) << "no state asked: nothing changes";
}

TEST_F(XcbWindowStatesTest, AShownWindowAsksTheWindowManager)
{
    sorelle_test::ChildWithOutput manager(SORELLE_FAKE_WINDOW_MANAGER, {},
                                          std::vector<std::string>{"DISPLAY=" + server.display()});
    // Waits until the manager says it is ready, so that the window is mapped and the request made
    // with it already running.
    ASSERT_EQ(manager.readLine(), "ready");
    xcb_map_window(c, window);
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_NE(attributes->map_state, XCB_MAP_STATE_UNMAPPED) << "the message path, not the property";
    std::free(attributes);
    // Told of each change the window manager makes, selected before the request so none goes by unseen.
    const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &propertyChanges);
    ASSERT_TRUE(kit::requestWindowStates(c, window, everyState));
    // Must be in alphabetical order, since it is compared as a whole with the sorted list from
    // states().
    const std::vector<std::string> expected{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN",
                                            "_NET_WM_STATE_STICKY"};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The property is read before each wait, so a change that has already arrived needs no further
    // event. The states may come one at a time; all the waits share the one deadline, and the
    // check below decides the outcome.
    while (states() != expected && stateChangedBefore(giveUp)) {
    }
    EXPECT_EQ(states(), expected);
}

TEST_F(XcbWindowStatesTest, ABrokenConnectionIsReported)
{
    EXPECT_FALSE(kit::requestWindowStates(nullptr, window, everyState));
    // No server is expected at this display, which gives a connection object in the error state
    // rather than null: a different case from the call above. Such an object must still be
    // disconnected to free it.
    xcb_connection_t* broken = xcb_connect(":999", nullptr);
    EXPECT_FALSE(kit::requestWindowStates(broken, window, everyState));
    xcb_disconnect(broken);
}

} // namespace
