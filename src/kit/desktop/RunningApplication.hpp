#pragma once

#include <string>

namespace kit {

/// Another program with a window on the desktop, as the workspace names it: its desktop file ID (empty
/// when none could be told), its process and the name to show.
struct RunningApplication {
    std::string identifier;
    int processID = 0;
    std::string name;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace kit
