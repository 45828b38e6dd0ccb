#pragma once

#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/seawords/SeaWordSettings.hpp"

#include <string>

namespace tessavin {

/// What the scheduler is told about the application at one tick.
struct SeaWordContext {
    SessionPhase phase = SessionPhase::idle;
    bool worldVisible = true;
    bool sheetOpen = false;
    bool interfaceHidden = false;
    SeaWordSettings settings;
    int hour = 12; ///< local wall-clock hour, 0 to 23
    std::string language = "zh-Hans";

    friend bool operator==(const SeaWordContext&, const SeaWordContext&) = default;
};

} // namespace tessavin
