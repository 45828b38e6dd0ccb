#pragma once

#include "tessavin/world/AuroraResponse.hpp"

#include <optional>

namespace tessavin {

/// Cross-fades the shown aurora over 12 seconds when the kind of input behind it changes between the
/// fading kinds (eeg, declared, rest, presence); `off` and `manual` switch at once.
struct AuroraInputBlend {
    enum class Input { off, manual, eeg, declared, rest, presence };

    /// Length of a cross-fade, in seconds.
    static constexpr double seconds = 12.0;

    Input input = Input::off;
    std::optional<AuroraResponse> shown;
    /// Where a running cross-fade starts from; none while settled.
    std::optional<AuroraResponse> from;
    double startedAt = 0;

    /// The response to show now; `at` is uptime seconds.
    AuroraResponse update(Input kind, const AuroraResponse& target, double at, bool reducedMotion);

    friend bool operator==(const AuroraInputBlend&, const AuroraInputBlend&) = default;
};

} // namespace tessavin
