#include "tessavin/suggestions/TryDurations.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin::TryDurations {

std::vector<double> regular(double preferred)
{
    std::vector<double> lengths{5, 15, 25, 40};
    // A NaN would break the ordering the sort relies on; an infinite length is no round either.
    if (std::isfinite(preferred) && std::find(lengths.begin(), lengths.end(), preferred) == lengths.end()) {
        lengths.push_back(preferred);
        std::sort(lengths.begin(), lengths.end());
    }
    return lengths;
}

} // namespace tessavin::TryDurations
