#pragma once

#include "kit/ui/Geometry.hpp"

#include <cstdint>

namespace kit {

struct Element;
class ViewHost;

// A scroll view gliding to bring a view to `anchor` keeps aiming at that view (the element `target` inside
// it) until it rests: cells measured on the way that move the view move the glide's end with it. Nothing
// when `scroller` is no scroll view.
void aimScrollGlide(const Element& scroller, std::uint64_t target, UnitPoint anchor, ViewHost& host);

} // namespace kit
