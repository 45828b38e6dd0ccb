#pragma once

#include "tessavin/records/LifeArchiveReference.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// A referenced history file the load could not use.
struct UnavailableArchive {
    LifeArchiveReference reference;
    /// The file's raw bytes when they could be read at all; none when missing or unreadable.
    std::optional<std::string> damagedBytes;

    friend bool operator==(const UnavailableArchive&, const UnavailableArchive&) = default;
};

} // namespace tessavin
