#pragma once

#include "tessavin/records/BiofeedbackCondition.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

namespace tessavin {

/// A change of condition during a round: the condition in force from `date` on.
struct BiofeedbackConditionChange {
    kit::Date date;
    BiofeedbackCondition condition = BiofeedbackCondition::unassigned;

    friend bool operator==(const BiofeedbackConditionChange&, const BiofeedbackConditionChange&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::BiofeedbackConditionChange> {
    static Json encode(const tessavin::BiofeedbackConditionChange& value);
    static tessavin::BiofeedbackConditionChange decode(const Json& value, const std::string& path);
};
