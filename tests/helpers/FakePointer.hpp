#pragma once

// The pointer of a private X server moved and pressed through XTEST, so clients hear it as a real device
// (core events sent to a window are marked as sent and reach no XInput 2 client).
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace sorelle_test {

class FakePointer {
  public:
    explicit FakePointer(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~FakePointer() { xcb_disconnect(c_); }
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    /// Whether the server fakes input devices.
    bool ok()
    {
        if (xcb_connection_has_error(c_) != 0)
            return false;
        auto* version = xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr);
        const bool present = version != nullptr;
        std::free(version);
        return present;
    }
    /// Moves the pointer to `x`, `y` on the screen.
    void moveTo(int x, int y)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0 /* absolute */, XCB_CURRENT_TIME, root_, std::int16_t(x),
                            std::int16_t(y), 0);
        sync();
    }
    /// Moves there in a few steps, as a hand does (so the client hears it enter and hover), then presses
    /// and releases the primary button. The pauses are the hand's pace, not a wait for the client: the
    /// server delivers the events in order whatever the client is doing, and a client that compresses
    /// motion arriving all at once would never see the pointer enter.
    void clickAt(int x, int y)
    {
        for (int step = 3; step >= 0; --step) {
            moveTo(x - 2 * step, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        button(XCB_BUTTON_PRESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        button(XCB_BUTTON_RELEASE);
    }

  private:
    void button(std::uint8_t type)
    {
        xcb_test_fake_input(c_, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // Waits until the server has taken the request, so the next one follows it.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

} // namespace sorelle_test
