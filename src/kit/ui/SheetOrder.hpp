#pragma once
// What a window keeps of its sheets from one build to the next (a member of its view host, so it goes with
// the host and no other host ever reads it): the window shows
// one sheet of its own at a time, the one that came first stays in front until its flag turns false, and a
// sheet its views ask for meanwhile waits; a sheet asked from inside a sheet stands over it.

#include "kit/ui/Binding.hpp"

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace kit::detail {

struct SheetOrder {
    struct Front {
        std::uint64_t anchorKey = 0;
        Binding<bool> binding;
    };
    std::optional<Front> front;
    // How many sheet or alert trees are being built around the current build.
    int depth = 0;
    // The anchors of the sheets the window's own views asked for in the build under way.
    std::unordered_set<std::uint64_t> fromWindow;
    // Whether a sheet waited in the build under way.
    bool waited = false;

    // Whether a sheet of the window asked from `anchorKey` must wait for the one in front.
    bool waits(std::uint64_t anchorKey) const
    {
        return front && front->anchorKey != anchorKey && front->binding.get && front->binding.get();
    }
};

} // namespace kit::detail
