#pragma once

#include <string>

namespace tessavin {

/// How the keeper treats pending keepsakes: from the library (with the reason stored on the record),
/// live through the relay, or held back while the user is being asked.
struct KeepsakeMode {
    enum class Kind { library, live, hold };

    Kind kind = Kind::hold;
    std::string reason; ///< only for `library`

    static KeepsakeMode library(std::string reason) { return KeepsakeMode{Kind::library, std::move(reason)}; }
    static KeepsakeMode live() { return KeepsakeMode{Kind::live, {}}; }
    static KeepsakeMode hold() { return KeepsakeMode{Kind::hold, {}}; }

    bool isLibrary() const { return kind == Kind::library; }
    bool isLive() const { return kind == Kind::live; }
    bool isHold() const { return kind == Kind::hold; }

    friend bool operator==(const KeepsakeMode&, const KeepsakeMode&) = default;
};

} // namespace tessavin
