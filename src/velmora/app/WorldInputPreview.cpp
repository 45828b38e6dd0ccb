/*
 * Builds the synthetic inputs for a given uptime and expresses the chosen fault through the
 * connection flag, one stream's own flag or the age of the stamps.
 */
#include "velmora/app/WorldInputPreview.hpp"

#include <cmath>
#include <string>

namespace velmora {

tessavin::WorldInputIdentity WorldInputPreview::identity()
{
    return {tessavin::WorldInputOrigin::synthetic, std::string(streamID), std::string(calibrationID)};
}

tessavin::MuseWorldInputAdapter::Inputs WorldInputPreview::inputs(double uptime) const
{
    const double age = fault == Fault::stale ? staleAge : 0;
    // At uptime 12.7 this is 12, or 2 when stale, while motion below ends at 12.7 or 2.7.
    const double stamp = std::floor(uptime) - age;
    const bool connected = fault != Fault::disconnected;
    tessavin::MuseWorldInputAdapter::Inputs made;
    made.eeg = {identity(), connected, fault != Fault::eegRejected, trend, stamp};
    // motionStale clears this flag only; the motion stamp stays current.
    made.motion = {identity(), connected, fault != Fault::motionStale, moving, uptime - age};
    made.pulse = {identity(), connected, fault != Fault::pulseMissing, pulse, stamp};
    return made;
}

} // namespace velmora
