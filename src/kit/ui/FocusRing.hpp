#pragma once

#include "kit/ui/Geometry.hpp"

namespace kit {

class DrawContext;
class ViewHost;
struct Element;

// The ring that shows which control the keyboard works on: drawn just outside
// the control's frame while it holds focus that the keyboard gave it (Tab), nothing otherwise.
void drawFocusRing(const Element& e, DrawContext& ctx, double cornerRadius);
bool hasFocus(const Element& e, const DrawContext& ctx);

// Whether the host's focused control shows its ring: after the keyboard moved focus (Tab), not after a
// pointer press, as desktop toolkits show focus. A host starts without rings.
bool focusRingShown(const ViewHost& host);
void showFocusRing(ViewHost& host, bool shown);
// The host is going: its entry goes with it.
void forgetFocusRing(const ViewHost& host);

} // namespace kit
