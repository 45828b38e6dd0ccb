/*
 * Rebuilds catalog settings from defaults, keeping only the living-world fields.
 */
#include "velmora/values/WorldCatalogSettings.hpp"

namespace velmora {

WorldCatalogSettings WorldCatalogSettings::withoutDeveloperOverrides() const
{
    // A field added to the struct falls back to its default here unless it is copied below.
    WorldCatalogSettings result;
    result.ecosystemEnabled = ecosystemEnabled;
    result.ecosystemSamples = ecosystemSamples;
    result.settled = settled;
    result.localGlowGain = localGlowGain;
    result.localMotionGain = localMotionGain;
    result.localPulsePhase = localPulsePhase;
    return result;
}

} // namespace velmora
