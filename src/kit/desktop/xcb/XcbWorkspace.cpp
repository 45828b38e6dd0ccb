/*
 * Answers questions about other applications from the properties of the root and of client
 * windows, and acts on them by sending messages to the root, all over one X connection. connect()
 * opens it, resolves the atoms once and selects property changes on the root, which
 * processEvents() later turns into a signal. Queries start from the active window or the client
 * list and pass each window through describe(), which gathers process ID, identifier and name.
 * Windows are not cached, so each query asks the server again.
 */
#include "kit/desktop/xcb/XcbWorkspace.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kit {
namespace {

constexpr std::uint32_t iconicState = 3;
// EWMH's source indication for a pager, which stands for a direct action of the user; window
// managers may be stricter with requests marked as coming from an ordinary application.
constexpr std::uint32_t sourcePager = 2;
constexpr std::uint32_t longestProperty = 4096; // in 32-bit units; a class or an id is far shorter

// A property as the server returned it. Type and format are kept because the owning client chooses
// them, so readers check both before using the bytes.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string bytes;
};

} // namespace

// Owns the X connection and the atoms that connect() resolves on it. An atom is XCB_ATOM_NONE if
// its request failed.
struct XcbWorkspace::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = 0;
    xcb_atom_t clientList = 0;
    xcb_atom_t wmPid = 0;
    xcb_atom_t gtkApplicationID = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t changeState = 0;
    xcb_atom_t supportingCheck = 0;

    ~Connection()
    {
        // xcb_connect returns an object even when it fails, and that too must be disconnected; the
        // early returns in connect() rely on this destructor for it.
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    xcb_atom_t atom(const char* name) const
    {
        auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    // Gives nullopt both when the request fails, as for a window destroyed in the meantime, and
    // when the window lacks the property. A property that exists but is empty gives a result with
    // no bytes.
    std::optional<Property> property(xcb_window_t window, xcb_atom_t name) const
    {
        auto cookie =
            xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, longestProperty);
        auto* reply = xcb_get_property_reply(connection, cookie, nullptr);
        if (reply == nullptr) {
            return std::nullopt;
        }
        std::optional<Property> result;
        // The server reports an absent property as a successful reply with type none.
        if (reply->type != XCB_ATOM_NONE) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            const int length = xcb_get_property_value_length(reply);
            result = Property{reply->type, reply->format, std::string(data, data + std::max(length, 0))};
        }
        std::free(reply);
        return result;
    }

    /// A property of 32-bit values of the given type; none when absent or of another shape.
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t name,
                                                        xcb_atom_t type) const
    {
        const auto value = property(window, name);
        if (!value || value->type != type || value->format != 32 || value->bytes.size() % 4 != 0) {
            return std::nullopt;
        }
        std::vector<std::uint32_t> numbers(value->bytes.size() / 4);
        // Copied rather than cast, since a string's buffer need not be aligned for 32-bit values.
        // Eight bytes give two numbers.
        std::memcpy(numbers.data(), value->bytes.data(), value->bytes.size());
        return numbers;
    }

    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // Flushed here because the callers wait for no reply, and the message could otherwise stay
        // in the buffer.
        xcb_flush(connection);
    }
};

namespace {

/// Text that can name an application: printable, no path separator, not empty.
bool plausibleName(std::string_view text)
{
    // Bytes from 0x80 up pass, so UTF-8 names are accepted; without the cast they could compare as
    // negative and be refused as control characters.
    return !text.empty() && text.size() <= 255 && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != '/' && c != 0x7f;
    });
}

} // namespace

std::unique_ptr<XcbWorkspace> XcbWorkspace::connect(const std::string& display, DesktopEntries entries)
{
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection->connection) != 0) {
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection->connection));
    // Steps to the screen the display string selects: ":0.1" gives screen number 1 and so one
    // step.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return nullptr;
    }
    connection->root = screens.data->root;
    connection->activeWindow = connection->atom("_NET_ACTIVE_WINDOW");
    connection->clientList = connection->atom("_NET_CLIENT_LIST");
    connection->wmPid = connection->atom("_NET_WM_PID");
    connection->gtkApplicationID = connection->atom("_GTK_APPLICATION_ID");
    connection->utf8String = connection->atom("UTF8_STRING");
    connection->changeState = connection->atom("WM_CHANGE_STATE");
    connection->supportingCheck = connection->atom("_NET_SUPPORTING_WM_CHECK");
    // Without this mask the server sends no property changes for the root, and `activated` would
    // not be emitted.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->connection, connection->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection->connection);
    return std::unique_ptr<XcbWorkspace>(new XcbWorkspace(std::move(connection), std::move(entries)));
}

XcbWorkspace::XcbWorkspace(std::unique_ptr<Connection> connection, DesktopEntries entries)
    : connection_(std::move(connection)), entries_(std::move(entries))
{
}

// Defined here because Connection is incomplete in the header, where unique_ptr could not delete
// it.
XcbWorkspace::~XcbWorkspace() = default;

int XcbWorkspace::descriptor() const
{
    // The descriptor still belongs to the connection: callers may wait on it but must not close
    // it.
    return xcb_get_file_descriptor(connection_->connection);
}

void XcbWorkspace::processEvents()
{
    bool changed = false;
    // Drains all that has arrived, so several changes of the front window in one batch give a
    // single `activated`, emitted after the last event is freed.
    while (auto* event = xcb_poll_for_event(connection_->connection)) {
        // The top bit marks events sent by another client and is masked off to leave the plain
        // event type.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed =
                changed || (notify->window == connection_->root && notify->atom == connection_->activeWindow);
        }
        std::free(event);
    }
    if (changed) {
        activated.emit();
    }
}

bool XcbWorkspace::windowManagerRuns() const
{
    const auto check =
        connection_->cardinals(connection_->root, connection_->supportingCheck, XCB_ATOM_WINDOW);
    if (!check || check->size() != 1) {
        return false;
    }
    // A stale property names a window that is gone or no longer points at itself.
    const auto self = connection_->cardinals(check->front(), connection_->supportingCheck, XCB_ATOM_WINDOW);
    return self && self->size() == 1 && self->front() == check->front();
}

std::vector<unsigned> XcbWorkspace::clientWindows() const
{
    const auto list = connection_->cardinals(connection_->root, connection_->clientList, XCB_ATOM_WINDOW);
    return list ? std::vector<unsigned>(list->begin(), list->end()) : std::vector<unsigned>{};
}

std::optional<RunningApplication> XcbWorkspace::describe(unsigned window) const
{
    RunningApplication application;
    // The range check keeps the conversion to int positive; a value outside it counts as no
    // process ID.
    if (const auto pid = connection_->cardinals(window, connection_->wmPid, XCB_ATOM_CARDINAL);
        pid && pid->size() == 1 && pid->front() > 0 && pid->front() <= 0x3fffffff) {
        application.processID = static_cast<int>(pid->front());
    }
    const auto gtk = connection_->property(window, connection_->gtkApplicationID);
    // The GTK ID comes first because it already is the desktop file's base name: "org.example.App"
    // becomes "org.example.App.desktop". WM_CLASS is read only when this one is absent or
    // unusable.
    if (gtk && gtk->format == 8 && (gtk->type == connection_->utf8String || gtk->type == XCB_ATOM_STRING) &&
        plausibleName(gtk->bytes)) {
        application.identifier = gtk->bytes + ".desktop";
    } else if (const auto wmClass = connection_->property(window, XCB_ATOM_WM_CLASS);
               wmClass && wmClass->format == 8 && wmClass->type == XCB_ATOM_STRING) {
        // "instance\0class\0"
        const auto& bytes = wmClass->bytes;
        // "xterm\0XTerm\0" gives the instance "xterm" and the class "XTerm". Without a NUL the
        // whole text is the instance and the class stays empty.
        const auto split = bytes.find('\0');
        const std::string instance = bytes.substr(0, split);
        std::string windowClass = split == std::string::npos ? "" : bytes.substr(split + 1);
        windowClass = windowClass.substr(0, windowClass.find('\0'));
        // One plausible half is enough to look for an entry, but the class must itself be
        // plausible to serve as the identifier.
        if (plausibleName(instance) || plausibleName(windowClass)) {
            if (const auto* entry = entries_.byWindowClass(instance, windowClass)) {
                application.identifier = entry->fileID;
            } else if (plausibleName(windowClass)) {
                application.identifier = windowClass;
            }
        }
    }
    if (const auto* entry = entries_.byFileID(application.identifier)) {
        application.name = entry->name;
    }
    // Either an identifier or a process ID is enough to report the window; with neither there is
    // nothing to tell applications apart by.
    if (application.identifier.empty() && application.processID == 0) {
        return std::nullopt;
    }
    return application;
}

std::optional<RunningApplication> XcbWorkspace::frontmostApplication() const
{
    const auto active = connection_->cardinals(connection_->root, connection_->activeWindow, XCB_ATOM_WINDOW);
    // The property holds 0 when no window is active.
    if (!active || active->size() != 1 || active->front() == 0) {
        return std::nullopt;
    }
    return describe(active->front());
}

std::vector<RunningApplication> XcbWorkspace::runningApplications() const
{
    std::vector<RunningApplication> applications;
    for (unsigned window : clientWindows()) {
        auto application = describe(window);
        if (!application) {
            continue;
        }
        // The first window of a process stands for it, while windows without a process ID cannot
        // be matched and are all kept: process IDs 40, 40, 0, 0 give three entries.
        const bool known =
            application->processID != 0 &&
            std::any_of(applications.begin(), applications.end(),
                        [&](const RunningApplication& a) { return a.processID == application->processID; });
        if (!known) {
            applications.push_back(std::move(*application));
        }
    }
    return applications;
}

bool XcbWorkspace::hide(int processID)
{
    // Windows without a process ID are described with 0, so 0 must not get as far as the
    // comparison below. Without a window manager nobody would act on the message.
    if (processID <= 0 || !windowManagerRuns()) {
        return false;
    }
    bool any = false;
    for (unsigned window : clientWindows()) {
        const auto application = describe(window);
        if (application && application->processID == processID) {
            connection_->sendToRoot(window, connection_->changeState, {iconicState, 0, 0, 0, 0});
            // True means that at least one request was sent, not that a window has been iconified.
            any = true;
        }
    }
    return any;
}

void XcbWorkspace::activate(int processID)
{
    for (unsigned window : clientWindows()) {
        const auto application = describe(window);
        if (application && application->processID == processID) {
            // Only the first matching window in the client list is activated, unlike hide(), which
            // goes through them all.
            connection_->sendToRoot(window, connection_->activeWindow,
                                    {sourcePager, XCB_CURRENT_TIME, 0, 0, 0});
            return;
        }
    }
}

bool XcbWorkspace::isRunning(int processID) const
{
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
    // belongs to someone else. The check for a positive ID matters because kill() takes 0 and
    // negative values as groups of processes.
    return processID > 0 && (::kill(processID, 0) == 0 || errno == EPERM);
}

int XcbWorkspace::ownProcessID() const
{
    return static_cast<int>(::getpid());
}

} // namespace kit
