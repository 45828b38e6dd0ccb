// A stand-in EWMH window manager for the workspace tests under Xvfb: it announces itself on the root
// (_NET_SUPPORTING_WM_CHECK), makes the window a _NET_ACTIVE_WINDOW request names the active one and gives
// it the keyboard, marks the window a WM_CHANGE_STATE request iconifies with WM_STATE Iconic, and adds the
// state a _NET_WM_STATE add request names to the window's _NET_WM_STATE; it lists the two requests in
// _NET_SUPPORTED. Prints "ready" once set up.
#include "helpers/XcbAtom.hpp"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using sorelle_test::atom;

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t changeState = atom(c, "WM_CHANGE_STATE");
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");

    const xcb_window_t self = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, self, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, self, check, XCB_ATOM_WINDOW, 32, 1, &self);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1, &self);
    // What it carries out, so clients ask it rather than set the focus themselves.
    const xcb_atom_t supported[] = {active, netState};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 2,
                        supported);
    // Qt sends its activation requests to the root with the structure masks only (no substructure-notify).
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Ready only once the server has taken the mask, not once it is written to the socket: the server may
    // serve the client that read "ready" first, and a request sent to the root before the mask holds goes
    // to no one.
    if (auto* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == active) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1,
                                    &message->window);
                // As a window manager that honours the request: the window gets the keyboard too.
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, message->window, XCB_CURRENT_TIME);
            } else if (message->type == changeState && message->data.data32[0] == 3) {
                const std::uint32_t state[2] = {3, 0};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, message->window, wmState, wmState, 32, 2,
                                    state);
            } else if (message->type == netState && message->data.data32[0] == 1) {
                const std::uint32_t added = message->data.data32[1];
                xcb_change_property(c, XCB_PROP_MODE_APPEND, message->window, netState, XCB_ATOM_ATOM, 32, 1,
                                    &added);
            }
            xcb_flush(c);
        }
        std::free(event);
    }
    return 0;
}
