#pragma once

#include "tessavin/ecosystem/WorldInputPolicy.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The experiment arm of a round. `off` and `on` are the paired arms; `body`, `automatic` and
/// `preview` are recorded separately. Stored by its raw string, which is also its id.
enum class BiofeedbackCondition { unassigned, off, on, body, automatic, preview };

inline constexpr std::array<BiofeedbackCondition, 6> allBiofeedbackConditions{
    BiofeedbackCondition::unassigned, BiofeedbackCondition::off,       BiofeedbackCondition::on,
    BiofeedbackCondition::body,       BiofeedbackCondition::automatic, BiofeedbackCondition::preview};

std::string_view toString(BiofeedbackCondition condition);
/// Raw strings compared exactly ("Off" is none).
std::optional<BiofeedbackCondition> parseBiofeedbackCondition(std::string_view text);
/// The Chinese label (also its translation key).
std::string_view label(BiofeedbackCondition condition);

/// The condition a new round would be recorded under: a running preview wins, a headband not in
/// use gives `off`, otherwise the policy decides. Never `unassigned`.
BiofeedbackCondition configuredCondition(WorldInputPolicy policy, bool deviceFeedbackEnabled, bool museInUse,
                                         bool preview);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::BiofeedbackCondition> {
    static Json encode(tessavin::BiofeedbackCondition value);
    static tessavin::BiofeedbackCondition decode(const Json& value, const std::string& path);
};
