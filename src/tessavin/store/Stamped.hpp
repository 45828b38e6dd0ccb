#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WrittenBy.hpp"

#include <optional>

namespace tessavin {

/// The layout of every record file: the document's own keys at the top level, plus "writtenBy" with the
/// provenance of the build that wrote it (left out when there is none).
struct Stamped {
    SessionSnapshot snapshot;
    std::optional<WrittenBy> writtenBy;
};

} // namespace tessavin

/// Reading takes the document and ignores "writtenBy", which the load reads through a view of its own.
template <> struct kit::JsonCoding<tessavin::Stamped> {
    static Json encode(const tessavin::Stamped& value);
    static tessavin::Stamped decode(const Json& value, const std::string& path);
};
