#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

#include <string>

namespace tessavin {

/// A finished work round as the keepsake feature sees it.
struct KeepsakeRound {
    kit::UUID id;
    std::string dayKey;
    kit::Date completedAt;
    std::string sentence;

    friend bool operator==(const KeepsakeRound&, const KeepsakeRound&) = default;
};

} // namespace tessavin
