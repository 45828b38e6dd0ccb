#include "velmora/sheets/WholeMinutes.hpp"

#include <cmath>

namespace velmora {

long long wholeMinutes(double seconds)
{
    const double minutes = std::round(seconds / 60);
    // Far beyond any real record, but kept inside what the conversion can represent.
    if (!std::isfinite(minutes) || std::fabs(minutes) > 1e15)
        return 0;
    return static_cast<long long>(minutes);
}

} // namespace velmora
