#pragma once

#include "tessavin/records/AlignmentResponse.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

namespace tessavin {

/// An answered direction check-in, kept in its round.
struct AlignmentRecord {
    kit::Date date;
    AlignmentResponse response = AlignmentResponse::aligned;
    double workSeconds = 0; ///< the round's work seconds when the user answered

    friend bool operator==(const AlignmentRecord&, const AlignmentRecord&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::AlignmentRecord> {
    static Json encode(const tessavin::AlignmentRecord& value);
    static tessavin::AlignmentRecord decode(const Json& value, const std::string& path);
};
