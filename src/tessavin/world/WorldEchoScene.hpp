#pragma once

#include "tessavin/world/WorldEchoBottle.hpp"
#include "tessavin/world/WorldEchoTrace.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// What the renderer receives of the user's finished rounds.
struct WorldEchoScene {
    /// Ordered by slot day, then slot ordinal.
    std::vector<WorldEchoTrace> traces;
    /// The record's current day key.
    std::string todayKey;
    /// Present only while a carried first step waits and the day is idle or ended.
    std::optional<WorldEchoBottle> bottle;

    /// No traces, no day key, no bottle: what a renderer shows before the first scene arrives.
    static const WorldEchoScene& empty()
    {
        static const WorldEchoScene scene;
        return scene;
    }

    bool isEmpty() const { return traces.empty() && !bottle; }

    friend bool operator==(const WorldEchoScene&, const WorldEchoScene&) = default;
};

} // namespace tessavin
