#pragma once

#include "tessavin/headband/MuseWorldInputAdapter.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

/// The developer's synthetic body signals: the world's input route can be shown without a headband,
/// with one chosen fault at a time. Never stored.
struct WorldInputPreview {
    enum class Fault { clean, disconnected, eegRejected, motionStale, pulseMissing, stale };

    /// How far `stale` moves every sample into the past, in seconds.
    static constexpr double staleAge = 10;
    static constexpr std::string_view streamID = "world-input-preview";
    static constexpr std::string_view calibrationID = "preview";

    Fault fault = Fault::clean;
    double trend = 0.5;
    bool moving = false;
    double pulse = 68;

    /// The synthetic identity every previewed stream carries.
    static tessavin::WorldInputIdentity identity();
    /// The three inputs at `uptime`: window ends on the whole second, sample ends as given.
    tessavin::MuseWorldInputAdapter::Inputs inputs(double uptime) const;

    friend bool operator==(const WorldInputPreview&, const WorldInputPreview&) = default;
};

inline constexpr std::array<WorldInputPreview::Fault, 6> allWorldInputPreviewFaults{
    WorldInputPreview::Fault::clean,        WorldInputPreview::Fault::disconnected,
    WorldInputPreview::Fault::eegRejected,  WorldInputPreview::Fault::motionStale,
    WorldInputPreview::Fault::pulseMissing, WorldInputPreview::Fault::stale};

} // namespace velmora
