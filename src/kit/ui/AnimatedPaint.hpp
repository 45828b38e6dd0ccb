#pragma once

#include "kit/ui/Paint.hpp"

#include <cstdint>
#include <optional>

namespace kit {

struct Element;
class ViewHost;

// A colour (or a gradient's colours) that moves from its old value to its new
// one with the animation of the change that made it, as offsets and opacity
// do; reduced motion lands it at once. `slot` tells apart several paints of
// one view.
void animatePaint(const Element& e, ViewHost& host, const Paint& target, std::uint64_t slot = 0);
// The paint to draw now while the change runs (between the old and the new);
// absent when it rests at `target`. A change of kind (a colour to a gradient,
// another number of stops) jumps.
std::optional<Paint> movingPaint(const Element& e, ViewHost& host, const Paint& target,
                                 std::uint64_t slot = 0);

} // namespace kit
