/*
 * Turns wanted window states into atoms and applies them by one of two routes, chosen by whether
 * the window is mapped. The atoms are resolved first, each by a round trip to the server; then
 * either the window's own property is rewritten or the root gets one message per atom. Both routes
 * only add states, and neither takes one away. The requests wait in the connection's buffer until
 * the flush at the end, and nothing is remembered between calls.
 */
#include "kit/desktop/xcb/XcbWindowStates.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kit {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free() and not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The 0 asks the server to create an atom it does not know yet, so XCB_ATOM_NONE means that the
// request failed, not that the name is new.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // Without a geometry reply the first screen's root stands in, which is the right one on a
    // display with a single screen.
    return geometry != nullptr ? geometry->root
                               : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A window without a reply counts as unmapped and takes the property route. One that is mapped
    // but hidden by an unmapped parent counts as mapped.
    return attributes != nullptr && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::vector<xcb_atom_t> currentStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (reply == nullptr || reply->format != 32 || reply->type != XCB_ATOM_ATOM) {
        return {};
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four, so 12 bytes give three atoms.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void writeStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 const std::vector<xcb_atom_t>& wanted)
{
    // The write replaces the whole property, so the atoms already there are read first and the
    // missing ones appended: {A} with wanted {A, B} is written as {A, B}.
    auto states = currentStates(connection, window, property);
    for (xcb_atom_t atom : wanted) {
        if (std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                      const std::vector<xcb_atom_t>& wanted)
{
    constexpr std::uint32_t add = 1;
    constexpr std::uint32_t fromApplication = 1;
    const xcb_window_t root = rootOf(connection, window);
    for (xcb_atom_t atom : wanted) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = property;
        message.data.data32[0] = add;
        message.data.data32[1] = atom;
        message.data.data32[3] = fromApplication;
        // Window managers select these two masks on the root; an event sent with other masks would
        // not reach them.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
}

} // namespace

std::vector<std::uint32_t> netWindowStateAtoms(xcb_connection_t* connection, WindowStates states)
{
    std::vector<std::uint32_t> atoms;
    const auto addIf = [&](bool wanted, const char* name) {
        if (wanted) {
            if (const xcb_atom_t atom = internAtom(connection, name); atom != XCB_ATOM_NONE) {
                atoms.push_back(atom);
            }
        }
    };
    addIf(states.above, "_NET_WM_STATE_ABOVE");
    addIf(states.onEveryWorkspace, "_NET_WM_STATE_STICKY");
    addIf(states.fullScreen, "_NET_WM_STATE_FULLSCREEN");
    return atoms;
}

bool requestWindowStates(xcb_connection_t* connection, std::uint32_t window, WindowStates states)
{
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return false;
    }
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    const auto wanted = netWindowStateAtoms(connection, states);
    // With nothing to send, the call succeeds only if no state was asked for; unresolved atoms
    // make it fail.
    if (property == XCB_ATOM_NONE || wanted.empty()) {
        return !states.any();
    }
    if (isMapped(connection, window)) {
        askWindowManager(connection, window, property, wanted);
    } else {
        writeStates(connection, window, property, wanted);
    }
    // A positive result means the requests were written out, not that the window manager granted
    // them.
    return xcb_flush(connection) > 0;
}

} // namespace kit
