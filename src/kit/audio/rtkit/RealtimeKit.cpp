/*
 * Asks the broker over D-Bus to raise one thread, and turns the reply or the failure into an
 * Answer. Both public methods go through one blocking helper and differ in the method name and in
 * the lambda that appends their arguments. No connection outlives a call, but the CPU time limit
 * lowered before a real-time request stays in force for the process.
 */
#include "kit/audio/rtkit/RealtimeKit.hpp"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>

namespace kit {
namespace {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* path = "/org/freedesktop/RealtimeKit1";
constexpr const char* defaultSystemBus = "unix:path=/var/run/dbus/system_bus_socket";

// One method call on a private connection to the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set), which is
// closed again: the audio thread asks once at its start and keeps nothing open.
template <class Append> RealtimeKit::Answer call(const char* method, int timeoutMs, Append append)
{
    RealtimeKit::Answer answer;
    DBusError error;
    dbus_error_init(&error);
    // The address is read at every call (libdbus's own lookup keeps the first one for the process).
    const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    DBusConnection* bus =
        dbus_connection_open_private(named != nullptr && *named != '\0' ? named : defaultSystemBus, &error);
    // A bus takes method calls only from a registered connection. A failure here joins the path of
    // a failed open, with the error still set.
    if (bus != nullptr && !dbus_bus_register(bus, &error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (bus == nullptr) {
        answer.error = dbus_error_is_set(&error) ? error.message : "no system bus";
        dbus_error_free(&error);
        return answer;
    }
    // libdbus can end the process when a bus connection drops; with this off, losing the bus costs
    // no more than the request.
    dbus_connection_set_exit_on_disconnect(bus, false);
    DBusMessage* message = dbus_message_new_method_call(service, path, service, method);
    DBusMessage* reply = nullptr;
    if (message != nullptr && append(message)) {
        reply = dbus_connection_send_with_reply_and_block(bus, message, timeoutMs, &error);
    }
    if (reply != nullptr) {
        answer.granted = true;
        dbus_message_unref(reply);
    } else {
        answer.error = dbus_error_is_set(&error) ? error.message : "the request could not be made";
    }
    // The error owns its message text, so it is freed only after the answer has copied it.
    dbus_error_free(&error);
    if (message != nullptr) {
        dbus_message_unref(message);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answer;
}

} // namespace

RealtimeKit::Answer RealtimeKit::makeThreadRealtime(pid_t thread, unsigned priority, int timeoutMs)
{
    rlimit limit{};
    // Without privilege a hard limit can be lowered but not raised again. An unlimited or 500000
    // hard limit becomes 200000, soft and hard alike; one of 100000 is left as it is.
    if (getrlimit(RLIMIT_RTTIME, &limit) == 0 &&
        (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > rlim_t(rttimeLimitMicroseconds))) {
        limit.rlim_cur = limit.rlim_max = rlim_t(rttimeLimitMicroseconds);
        setrlimit(RLIMIT_RTTIME, &limit);
    }
    return call("MakeThreadRealtime", timeoutMs, [thread, priority](DBusMessage* message) {
        // libdbus reads each argument through a pointer as the declared type, so the values first
        // go into variables of exactly that width.
        const dbus_uint64_t id = static_cast<dbus_uint64_t>(thread);
        const dbus_uint32_t level = priority;
        return dbus_message_append_args(message, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32, &level,
                                        DBUS_TYPE_INVALID) != 0;
    });
}

RealtimeKit::Answer RealtimeKit::makeThreadHighPriority(pid_t thread, int niceLevel, int timeoutMs)
{
    return call("MakeThreadHighPriority", timeoutMs, [thread, niceLevel](DBusMessage* message) {
        const dbus_uint64_t id = static_cast<dbus_uint64_t>(thread);
        const dbus_int32_t level = niceLevel;
        return dbus_message_append_args(message, DBUS_TYPE_UINT64, &id, DBUS_TYPE_INT32, &level,
                                        DBUS_TYPE_INVALID) != 0;
    });
}

} // namespace kit
