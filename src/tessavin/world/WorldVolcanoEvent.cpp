#include "tessavin/world/WorldVolcanoEvent.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

double WorldVolcanoEvent::elapsed(double at) const {
  if (!std::isfinite(at)) return 0.0;
  const double since = at - startsAt;
  // A non-finite startsAt would otherwise leak NaN (std::max keeps its first NaN operand).
  if (std::isnan(since)) return 0.0;
  return std::min(std::max(since, 0.0), duration);
}

}  // namespace tessavin
