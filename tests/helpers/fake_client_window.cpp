// A client window for the workspace tests under Xvfb, with the properties its arguments ask for:
//   class=Instance,Class   gtk=org.example.App   pid=self|none|text   (each optional)
// It adds itself to the root's _NET_CLIENT_LIST, maps, prints "ready <window>" and waits to be killed.
#include "helpers/XcbAtom.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using sorelle_test::atom;

// Properties that need no default are written while the arguments are parsed; the pid waits until
// the loop is done. The process never returns after "ready", because the server destroys the
// window once its connection closes.
int main(int argc, char** argv)
{
    // A null display name makes xcb read DISPLAY. The result is never null, so failure shows only
    // through the error check below.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    std::string pid = "self";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        const std::string key = argument.substr(0, equals);
        // Splits at the first '=', so a value may hold more of them; an argument without one is
        // all key, with an empty value.
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (key == "class") {
            std::string both = value;
            // WM_CLASS holds two NUL-terminated strings: "a,B" becomes a, NUL, B, NUL, 4 bytes in
            // all.
            std::replace(both.begin(), both.end(), ',', '\0');
            both.push_back('\0');
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                both.size(), both.data());
        } else if (key == "gtk") {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_GTK_APPLICATION_ID"),
                                atom(c, "UTF8_STRING"), 8, value.size(), value.data());
        } else if (key == "pid") {
            // The last pid= wins; a value other than self or text leaves _NET_WM_PID unset.
            pid = value;
        }
    }
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    if (pid == "self") {
        const std::uint32_t own = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmPid, XCB_ATOM_CARDINAL, 32, 1, &own);
    } else if (pid == "text") {
        // Malformed: a number written as text.
        const std::string text = std::to_string(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmPid, XCB_ATOM_STRING, 8, text.size(),
                            text.data());
    }
    // Appending keeps the entries of other clients already listed on the root.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                        32, 1, &window);
    xcb_map_window(c, window);
    // Requests sit in xcb's buffer until flushed, so this comes before "ready".
    xcb_flush(c);
    std::printf("ready %u\n", window);
    // Into a pipe stdout is block-buffered; unflushed, the line would stay here while the process
    // sleeps.
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
