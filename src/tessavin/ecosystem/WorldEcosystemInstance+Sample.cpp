/*
 * Works out where one visit stands at a given time from the instance's fixed fields alone. The
 * time becomes seconds since the start, those seconds pick a phase, and the phase gives the
 * envelope that scales strength. Nothing is kept between calls, so times may be asked for in any
 * order.
 */
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

WorldInstanceSample WorldEcosystemInstance::sample(double t) const
{
    const double a = arrivalDuration;
    const double r = residentDuration;
    const double d = departureDuration;

    const double elapsed = t - startsAt;
    const double local = std::isfinite(t) && elapsed >= 0 ? elapsed : 0;

    WorldInstancePhase phase;
    double progress;
    double envelope;
    // Strict comparisons skip a phase of zero length, so its division by zero is never reached.
    // With durations 4, 10 and 6, local 17 is departing at 3/6 = 0.5.
    if (local < a) {
        phase = WorldInstancePhase::arriving;
        progress = local / a;
        envelope = kit::smoothstepUnclamped<double>(progress);
    } else if (local < a + r) {
        phase = WorldInstancePhase::resident;
        progress = (local - a) / r;
        envelope = 1;
    } else if (local < (a + r) + d) {
        phase = WorldInstancePhase::departing;
        progress = ((local - a) - r) / d;
        envelope = 1 - kit::smoothstepUnclamped<double>(progress);
    } else {
        phase = WorldInstancePhase::finished;
        progress = 1;
        envelope = 0;
    }

    // Summed in the order endsAt() uses, then less startsAt, so rounding matches local and travel
    // reaches exactly 1 at the end.
    const double visit = (((startsAt + a) + r) + d) - startsAt;
    // A visit of no length (never in a sound document) counts as travelled rather than yield NaN.
    const double travel = visit > 0 ? std::min(local / visit, 1.0) : 1.0;

    WorldInstanceSample sample;
    sample.instanceID = id;
    sample.encounterID = encounterID;
    sample.scenario = scenario;
    sample.assetNumber = assetNumber;
    sample.habitat = habitat;
    sample.phase = phase;
    sample.phaseProgress = progress;
    sample.travelProgress = travel;
    sample.localTime = local;
    sample.animationOffset = animationOffset;
    sample.intensity = envelope * strength;
    sample.scale = scale;
    sample.routeSeed = routeSeed;
    sample.accentsExistingScenery = scenario == WorldEncounterKind::windowWind;
    return sample;
}

} // namespace tessavin
