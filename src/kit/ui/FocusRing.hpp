#pragma once

#include "kit/ui/Geometry.hpp"

namespace kit {

class DrawContext;
struct Element;

// The ring that shows which control the keyboard works on: drawn just outside
// the control's frame while it holds focus that the keyboard gave it (Tab, `ViewHost::focusRingShown`),
// nothing otherwise.
void drawFocusRing(const Element& e, DrawContext& ctx, double cornerRadius);
bool hasFocus(const Element& e, const DrawContext& ctx);

} // namespace kit
