#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

namespace tessavin {

/// A direction check-in that waits for an answer; identified by `id`.
struct AlignmentPrompt {
    kit::UUID id = kit::UUID::random();
    kit::Date date;
    kit::UUID sessionID; ///< the round it belongs to

    friend bool operator==(const AlignmentPrompt&, const AlignmentPrompt&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::AlignmentPrompt> {
    static Json encode(const tessavin::AlignmentPrompt& value);
    static tessavin::AlignmentPrompt decode(const Json& value, const std::string& path);
};
