#pragma once

#include "kit/foundation/Json.hpp"

#include <string>

namespace tessavin {

/// The record's reference to one per-day history file in "life-history".
struct LifeArchiveReference {
    std::string dayKey;
    std::string fileName;
    std::string sha256; ///< 64 lower-case hexadecimal digits of the file's bytes

    friend bool operator==(const LifeArchiveReference&, const LifeArchiveReference&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::LifeArchiveReference> {
    static Json encode(const tessavin::LifeArchiveReference& value);
    static tessavin::LifeArchiveReference decode(const Json& value, const std::string& path);
};
