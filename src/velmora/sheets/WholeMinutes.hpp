#pragma once

namespace velmora {

// Seconds shown as whole minutes, halves away from zero (90 s → 2, 89 s → 1); a count that is not a
// number or not finite shows 0 rather than an undefined conversion.
long long wholeMinutes(double seconds);

} // namespace velmora
