#pragma once

#include "kit/foundation/Date.hpp"

#include <optional>

namespace velmora {

// What the message bottle's glow reads of the evening review: whether its sheet is open and when it was
// last saved.
struct DazirEchoGlow {
    bool reviewOpen = false;
    std::optional<kit::Date> savedAt;

    friend bool operator==(const DazirEchoGlow&, const DazirEchoGlow&) = default;
};

} // namespace velmora
