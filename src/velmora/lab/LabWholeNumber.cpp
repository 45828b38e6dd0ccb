/*
 * Rounds a reading as asked and converts it to an integer within fixed bounds, or to text.
 */
#include "velmora/lab/LabWholeNumber.hpp"

#include <cmath>

namespace velmora {

std::optional<long long> labWholeNumber(double value, LabRounding rounding)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double whole = value;
    switch (rounding) {
    case LabRounding::towardZero:
        whole = std::trunc(value);
        break;
    case LabRounding::nearest:
        whole = std::round(value);
        break;
    case LabRounding::up:
        whole = std::ceil(value);
        break;
    }
    // Clamping comes after rounding and before the cast, so the cast is always in range: 1e300
    // gives 1000000000000000 and -1e300 the same with a minus sign.
    if (whole > labWholeBound) {
        whole = labWholeBound;
    } else if (whole < -labWholeBound) {
        whole = -labWholeBound;
    }
    return static_cast<long long>(whole);
}

std::string labWholeText(double value, LabRounding rounding)
{
    const auto whole = labWholeNumber(value, rounding);
    return whole ? std::to_string(*whole) : std::string("—");
}

} // namespace velmora
