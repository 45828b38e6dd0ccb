#pragma once

#include "tessavin/records/SessionSnapshot.hpp"

#include <optional>
#include <string>

namespace velmora {

/// The comparisons and texts that decide what the model republishes and shows of a record.
namespace SnapshotPresentation {

/// Whether `next` shows the same as `shown`: a new `lastUpdated` never counts, nor a round's work or
/// rest seconds that stay within the same whole minute (compared as doubles, so a huge value from a
/// hand-edited record never reaches an integer conversion). Any other change counts.
bool presentsSame(const tessavin::SessionSnapshot& shown, const tessavin::SessionSnapshot& next);

/// "mm:ss" of the remaining seconds rounded up (minutes not capped at two digits); "—" without a timed
/// phase or for a value that is not finite. Huge values are clamped before any conversion.
std::string remainingText(std::optional<double> remainingSeconds);

} // namespace SnapshotPresentation
} // namespace velmora
