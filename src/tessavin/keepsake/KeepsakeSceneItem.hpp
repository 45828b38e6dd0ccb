#pragma once

#include "kit/foundation/Uuid.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessavin {

/// One keepsake as the world shows it; compared by value so an unchanged scene never reaches a renderer.
struct KeepsakeSceneItem {
    /// What the world does with the keepsake now: arriving or placed with its model file, or drifting
    /// while the model is still being made.
    struct Phase {
        enum class Kind { arriving, placed, drifting };

        Kind kind = Kind::drifting;
        std::filesystem::path modelURL; ///< empty for `drifting`

        static Phase arriving(std::filesystem::path url) { return Phase{Kind::arriving, std::move(url)}; }
        static Phase placed(std::filesystem::path url) { return Phase{Kind::placed, std::move(url)}; }
        static Phase drifting() { return Phase{Kind::drifting, {}}; }

        friend bool operator==(const Phase& a, const Phase& b)
        {
            return a.kind == b.kind && (a.kind == Kind::drifting || a.modelURL == b.modelURL);
        }
    };

    kit::UUID id;
    std::int64_t ordinal = 0;
    Phase phase;
    std::string dayKey;
    std::string caption;

    friend bool operator==(const KeepsakeSceneItem&, const KeepsakeSceneItem&) = default;
};

} // namespace tessavin
