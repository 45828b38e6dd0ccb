#include "tessavin/world/WorldSettlement.hpp"

#include "tessavin/world/WorldDirector.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

double WorldSettlement::growth(double at, bool reducedMotion) const {
  if (reducedMotion || !std::isfinite(at)) return 1.0;
  double x = (at - settledAt) / WorldDirector::settlementFadeSeconds;
  // A non-finite settledAt gives NaN here; count it as fully grown rather than let NaN reach the renderer.
  if (std::isnan(x)) return 1.0;
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

}  // namespace tessavin
