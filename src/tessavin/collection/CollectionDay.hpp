#pragma once

#include "kit/foundation/Json.hpp"

#include <string>

namespace tessavin {

/// The day something first entered the collection, or a milestone was reached.
struct CollectionDay {
    std::string key;         ///< "%04d-%02d-%02d"
    bool onOrBefore = false; ///< already there when the ledger was started: `key` is only an upper bound

    CollectionDay() = default;
    explicit CollectionDay(std::string dayKey, bool upperBound = false)
        : key(std::move(dayKey)), onOrBefore(upperBound)
    {
    }

    friend bool operator==(const CollectionDay&, const CollectionDay&) = default;
};

} // namespace tessavin

/// {"key": …} plus "onOrBefore": true only when it is true; a missing "onOrBefore" reads as false.
template <> struct kit::JsonCoding<tessavin::CollectionDay> {
    static Json encode(const tessavin::CollectionDay& value);
    static tessavin::CollectionDay decode(const Json& value, const std::string& path);
};
