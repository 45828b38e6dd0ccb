/*
 * Places the tools panel over a dimmed surface, taking its frame from the space measured at
 * layout. A tap on the surface and the panel itself share one close callback.
 */
#include "velmora/tools/ShellToolsOverlay.hpp"

#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/tools/ShellToolsPanel.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>

namespace velmora {

kit::View ShellToolsOverlay::body() const
{
    // The layout closure gets its own copy, since it may run after this view value is gone.
    const ShellToolsOverlay overlay = *this;
    return kit::GeometryReader([overlay](kit::Size space) {
        const kit::Rect frame = ShellMetrics::toolsPanelFrame(space);
        const auto rounded = kit::Shape::roundedRectangle(18, kit::CornerStyle::continuous);
        kit::View dimming = kit::Shape::rectangle()
                                .fill(kit::Color::black(0.12))
                                .contentShape(kit::Shape::rectangle())
                                .onTapGesture(overlay.close)
                                .accessibilityHidden(true);
        // Clipping comes before the shadow, which would otherwise be cut off at the rounded edge.
        // Position takes a centre, hence the halves: x 100 and width 300 give 250.
        kit::View panel = kit::View(ShellToolsPanel{overlay.model, overlay.cameraPinned, overlay.compact,
                                                    frame.size(), overlay.close, overlay.services})
                              .clipShape(rounded)
                              .overlay(rounded.strokeBorder(DazirTheme::line(), 1))
                              .shadow(kit::Color::black(0.3), 12, 0, 4)
                              .position(frame.x + frame.width / 2, frame.y + frame.height / 2);
        return kit::ZStack({dimming, panel}, kit::Alignment::topLeading());
    });
}

} // namespace velmora
