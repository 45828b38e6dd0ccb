/*
 * Turns the remaining seconds into a share of the phase: 300 left of 1500 gives 0.8.
 */
#include "velmora/dashboard/WorkProgress.hpp"

#include <cmath>

namespace velmora::WorkProgress {

double fraction(const tessavin::SessionSnapshot& snapshot, std::optional<double> remainingSeconds)
{
    // Written as a negated comparison so that a NaN duration also ends here, before the division.
    if (!snapshot.timer || !remainingSeconds || !(snapshot.phaseDuration > 0)) {
        return 0;
    }
    const double p = 1 - *remainingSeconds / snapshot.phaseDuration;
    if (std::isnan(p) || p < 0) {
        return 0;
    }
    return p >= 1 ? 1 : p;
}

} // namespace velmora::WorkProgress
