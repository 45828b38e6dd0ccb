#pragma once

#include <string>

namespace velmora {

// Seconds shown as whole minutes, halves away from zero (90 s → 2, 89 s → 1); a count that is not a
// number or not finite shows 0 rather than an undefined conversion.
long long wholeMinutes(double seconds);

// A chosen length in minutes as the sheets write it: the whole minutes, the fraction dropped (25.9 →
// "25"); a length that is not a number or beyond any real round writes "0" rather than an undefined
// conversion.
std::string minutesText(double minutes);

} // namespace velmora
