#pragma once

#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

/// The large remaining time of a round card: ultra-light, rounded, monospaced digits, in paper.
kit::View panelTimer(const std::string& remaining, double size, double tracking);

} // namespace velmora
