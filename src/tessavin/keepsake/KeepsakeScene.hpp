#pragma once

#include "tessavin/keepsake/KeepsakeSceneItem.hpp"

#include <vector>

namespace tessavin {

/// The keepsakes the world shows, in the order of their records.
struct KeepsakeScene {
    std::vector<KeepsakeSceneItem> items;

    static const KeepsakeScene& empty()
    {
        static const KeepsakeScene scene{};
        return scene;
    }

    friend bool operator==(const KeepsakeScene&, const KeepsakeScene&) = default;
};

} // namespace tessavin
