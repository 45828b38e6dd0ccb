/*
 * Turns a stepper's fractional value into label text by truncating it before it fills the
 * translated template.
 */
#include "velmora/settings/WholeNumberLabel.hpp"

#include "velmora/l10n/L10n.hpp"

#include <cmath>

namespace velmora::WholeNumberLabel {

long long wholePart(double value)
{
    // A NaN or an infinity has no integer value to cast to, so both read 0; -2.7 reads -2.
    return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0;
}

std::string format(std::string_view templateKey, double value)
{
    return L10n::format(templateKey, wholePart(value));
}

} // namespace velmora::WholeNumberLabel
