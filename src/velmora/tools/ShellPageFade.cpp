/*
 * Draws a strip of fixed height whose gradient runs down into the page's own ink colour, so
 * scrolled content seems to sink into the background.
 */
#include "velmora/tools/ShellPageFade.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View ShellPageFade::body() const
{
    kit::LinearGradient gradient;
    gradient.start = kit::UnitPoint::top();
    gradient.end = kit::UnitPoint::bottom();
    gradient.stops = {{DazirTheme::ink().opacity(0), 0}, {DazirTheme::ink(), 1}};
    // Equal minimum and maximum heights pin the strip.
    return kit::Shape::rectangle()
        .fill(gradient)
        .frame(kit::FrameBounds{.maxWidth = 1e9, .minHeight = height, .maxHeight = height})
        .allowsHitTesting(false)
        .accessibilityHidden(true);
}

} // namespace velmora
