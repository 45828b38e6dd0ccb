#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"

#include <memory>
#include <string>

namespace velmora::SeaWordsSuite {

/// The preferences suite of this instance for the sea words. When it cannot be opened the result is
/// null and the caller keeps its values in memory for this run: falling back to another suite would let an
/// isolated instance write into the released program's preferences. The failure is logged.
std::shared_ptr<kit::Defaults> open(const std::string& suiteName, const kit::Environment& environment);

} // namespace velmora::SeaWordsSuite
