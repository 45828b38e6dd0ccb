#pragma once

// The program under test on a private X server, and the test's own connection to that server looking
// at the program's windows as a window manager would and moving the server's pointer over them.
#include "helpers/FileContents.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/SorelleChild.hpp"
#include "helpers/XcbAtom.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "TestPaths.hpp"

namespace sorelle_test {

inline constexpr const char* xvfbSuiteName = "org.sorelle.velmora.xvfb-test";

/// How long a program on the server may take to answer: it answers only between ocean frames, and on a
/// software rasteriser under the sanitizer one frame takes many seconds.
constexpr std::chrono::seconds slowFrames{90};

/// Checks `done` every 20 ms for up to `limit`.
template <class Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

/// The test's own connection to the X server, looking at the program's windows as a window manager would.
class XSide {
  public:
    explicit XSide(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XSide() { xcb_disconnect(c_); }
    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    /// The viewable top-level window of process `pid` titled "Sorelle", if any.
    std::optional<xcb_window_t> mainWindow(int pid, bool viewable = true)
    {
        return titled(
            pid, [](const std::string& title) { return title == "Sorelle"; }, viewable);
    }
    /// The top-level window of process `pid` whose title `matches`, viewable or not as asked, if any.
    template <class Match> std::optional<xcb_window_t> titled(int pid, Match matches, bool viewable)
    {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (cardinal(children[i], "_NET_WM_PID") == static_cast<std::uint32_t>(pid) &&
                matches(text(children[i], "_NET_WM_NAME")) && isViewable(children[i]) == viewable) {
                found = children[i];
            }
        }
        std::free(tree);
        return found;
    }
    bool isViewable(xcb_window_t window)
    {
        auto* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    /// The window's frame in root coordinates.
    kit::Rect frame(xcb_window_t window)
    {
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* at =
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        const kit::Rect rect{at ? double(at->dst_x) : 0, at ? double(at->dst_y) : 0,
                             geometry ? double(geometry->width) : 0, geometry ? double(geometry->height) : 0};
        std::free(geometry);
        std::free(at);
        return rect;
    }
    /// What a window manager does on a minimise: unmap the window and mark it iconic.
    void iconify(xcb_window_t window) { setState(window, 3, false); }
    void restore(xcb_window_t window) { setState(window, 1, true); }
    /// The close button of a window manager: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c_, "WM_PROTOCOLS");
        message.data.data32[0] = atom(c_, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }
    /// What `xdotool windowclose` and a compositor that kills a window do: the window is destroyed from
    /// outside, with no word to its client first.
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(c_, window);
        xcb_flush(c_);
    }
    /// Gives `window` the keyboard focus, as a window manager does for the window the user picks: only
    /// then is the program's application active.
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    /// Gives `window` the keyboard, and gives it back whenever it falls to nowhere, until `done` holds or
    /// `limit` passes; returns whether `done` held. A window manager keeps the keyboard on the window the
    /// user picked; under load the keyboard was seen to fall back to the root before the program settled.
    template <class Predicate>
    bool keepFocus(xcb_window_t window, Predicate done, std::chrono::milliseconds limit)
    {
        focus(window);
        return eventually(
            [&] {
                if (done()) {
                    return true;
                }
                if (!focused()) {
                    focus(window);
                }
                return false;
            },
            limit);
    }
    /// The window that has the keyboard; none when the focus is nowhere or follows the pointer.
    std::optional<xcb_window_t> focused()
    {
        auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        std::optional<xcb_window_t> window;
        if (reply != nullptr && reply->focus != XCB_NONE && reply->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
            reply->focus != root_) {
            window = reply->focus;
        }
        std::free(reply);
        return window;
    }
    /// Whether the server fakes input devices (XTEST). Core events sent to a window are marked as sent
    /// and reach no XInput 2 client, so real pointer input to Qt needs it.
    bool hasFakeInput()
    {
        auto* version = xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr);
        const bool present = version != nullptr;
        std::free(version);
        return present;
    }
    /// A pointer button (1 primary) pressed, moved through `path` and released over `window`, as the
    /// server's own pointer does; points in the window's own pixels.
    void drag(xcb_window_t window, const std::vector<std::pair<int, int>>& path, std::uint8_t button = 1)
    {
        moveTo(window, path.front());
        fakeButton(XCB_BUTTON_PRESS, button);
        for (const auto& at : path) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            moveTo(window, at);
        }
        fakeButton(XCB_BUTTON_RELEASE, button);
    }
    /// `notches` turns of the wheel (button 4 up, 5 down) over `at`, each a press and a release.
    void wheel(xcb_window_t window, std::pair<int, int> at, bool up, int notches = 1)
    {
        moveTo(window, at);
        const std::uint8_t button = up ? 4 : 5;
        for (int notch = 0; notch < notches; ++notch) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            fakeButton(XCB_BUTTON_PRESS, button);
            fakeButton(XCB_BUTTON_RELEASE, button);
        }
    }
    /// Keys pressed in order and released in reverse, as a person plays a shortcut; X key codes of the
    /// server's default keyboard (37 Control, 50 Shift, 43 H, 9 Escape).
    void chord(const std::vector<std::uint8_t>& keycodes)
    {
        for (const std::uint8_t key : keycodes) {
            xcb_test_fake_input(c_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        for (auto key = keycodes.rbegin(); key != keycodes.rend(); ++key) {
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(c_);
    }
    /// The whole screen as RGB rows.
    std::vector<std::uint8_t> screenshot(std::uint32_t& width, std::uint32_t& height)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
        std::vector<std::uint8_t> rgb;
        auto* image = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, width, height, ~0u), nullptr);
        if (image == nullptr || xcb_get_image_data_length(image) < int(width * height * 4)) {
            std::free(image);
            return rgb;
        }
        const std::uint8_t* bgrx = xcb_get_image_data(image);
        rgb.reserve(std::size_t{width} * height * 3);
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            rgb.push_back(bgrx[i * 4 + 2]);
            rgb.push_back(bgrx[i * 4 + 1]);
            rgb.push_back(bgrx[i * 4]);
        }
        std::free(image);
        return rgb;
    }

  private:
    void moveTo(xcb_window_t window, std::pair<int, int> at)
    {
        const kit::Rect where = frame(window);
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0 /* absolute */, XCB_CURRENT_TIME, root_,
                            std::int16_t(where.x + at.first), std::int16_t(where.y + at.second), 0);
        xcb_flush(c_);
    }
    void fakeButton(std::uint8_t type, std::uint8_t button)
    {
        xcb_test_fake_input(c_, type, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }
    std::uint32_t cardinal(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(c_, name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t value = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return value;
    }
    std::string text(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(c_, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string value;
        if (reply != nullptr) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        }
        std::free(reply);
        return value;
    }
    void setState(xcb_window_t window, std::uint32_t state, bool mapped)
    {
        const xcb_atom_t wmState = atom(c_, "WM_STATE");
        const std::uint32_t value[2] = {state, XCB_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
        mapped ? xcb_map_window(c_, window) : xcb_unmap_window(c_, window);
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

/// The program on the private X server with a home of its own, in `language`; a frame kept beforehand. The
/// first launch's gift card counts as seen, so it does not lie over the window the tests work in.
struct ProgramOnX {
    testing_support::TemporaryFolder home;
    std::optional<sorelle_test::SorelleChild> child;

    ProgramOnX(const std::string& display, const std::string& language, std::optional<kit::Rect> keptFrame,
               std::vector<std::string> more = {})
    {
        kit::Defaults suite(xvfbSuiteName,
                            kit::Environment({{"HOME", home.path().string()},
                                              {"XDG_CONFIG_HOME", (home / "config").string()}}));
        suite.setBool(velmora::AppGiftCardPresenter::seenKey, true);
        if (keptFrame) {
            velmora::WindowFrameKeeper::keep(suite, *keptFrame);
        }
        // The caller's variables come first, so they win over these (the first of a name wins).
        std::vector<std::string> variables = more;
        variables.insert(variables.end(),
                         {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display,
                          std::string("VELMORA_DEFAULTS_SUITE=") + xvfbSuiteName, "LANGUAGE=" + language,
                          "LC_ALL=" + language + ".UTF-8", "LANG=" + language + ".UTF-8",
                          sorelle_test::PrivateXServer::clientSanitizerOptions()});
        child.emplace(SORELLE_PROGRAM, home.path(), home / "log.txt", std::move(variables));
    }
    std::string log() const { return contents(home / "log.txt"); }
};

} // namespace sorelle_test
