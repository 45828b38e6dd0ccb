#include "velmora/sheets/WholeMinutes.hpp"

#include <cmath>

namespace velmora {
namespace {

// Far beyond any real record, but kept inside what the conversion to a whole number can represent.
long long representable(double whole)
{
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15)
        return 0;
    return static_cast<long long>(whole);
}

} // namespace

long long wholeMinutes(double seconds)
{
    return representable(std::round(seconds / 60));
}

std::string minutesText(double minutes)
{
    return std::to_string(representable(std::trunc(minutes)));
}

} // namespace velmora
