/*
 * Wraps a binding to plain minutes in one that may also hold none, so both work on the same stored
 * number.
 */
#include "velmora/dashboard/TryDurationSelection.hpp"

#include <algorithm>

namespace velmora::TryDurationSelection {

kit::Binding<std::optional<double>> regularSelection(kit::Binding<double> minutes,
                                                     std::vector<double> regular)
{
    // Both functions keep their own copies of what they use, so the result stays usable after this
    // call.
    return {[minutes, regular]() -> std::optional<double> {
                const double now = minutes.get();
                if (std::find(regular.begin(), regular.end(), now) != regular.end()) {
                    return now;
                }
                return std::nullopt;
            },
            [minutes](std::optional<double> chosen) {
                // A plain double cannot hold none, and skipping the write keeps a try length in
                // place.
                if (chosen) {
                    minutes.set(*chosen);
                }
            }};
}

} // namespace velmora::TryDurationSelection
