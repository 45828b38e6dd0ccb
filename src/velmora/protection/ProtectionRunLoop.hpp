#pragma once

#include <functional>

namespace velmora {

/// Where focus protection's work runs: browser look-ups on a serial background queue, their answers back
/// on the main thread, and the repeating check timer (the returned function stops it).
struct ProtectionRunLoop {
    using Job = std::function<void()>;

    std::function<void(Job)> background;
    std::function<void(Job)> main;
    std::function<std::function<void()>(double seconds, Job fire)> repeat;
};

} // namespace velmora
