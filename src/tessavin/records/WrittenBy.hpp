#pragma once

#include "kit/foundation/Json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// Provenance of the build that wrote a file. A text without a value of its own holds "dev".
struct WrittenBy {
    static constexpr const char* unknown = "dev";

    std::string appVersion;
    std::string build;
    std::string gitHead;
    std::string buildInputsSHA256;
    std::optional<bool> dirty; ///< absent: not recorded

    /// The running build's provenance, computed on first use from the "build-info.json" resource;
    /// never fails (anything missing or malformed gives "dev" / no `dirty`).
    static const WrittenBy& current();

    /// Provenance from an information dictionary (the keys "CFBundleShortVersionString" and
    /// "CFBundleVersion"; may be absent) and the bytes of a build-information file (may be absent).
    static WrittenBy from(const std::optional<kit::Json>& infoDictionary,
                          const std::optional<std::string>& buildInfo);

    friend bool operator==(const WrittenBy&, const WrittenBy&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::WrittenBy> {
    static Json encode(const tessavin::WrittenBy& value);
    static tessavin::WrittenBy decode(const Json& value, const std::string& path);
};
