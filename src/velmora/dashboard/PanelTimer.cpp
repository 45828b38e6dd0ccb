/*
 * Styles a finished time string; equal-width digits keep the figure from shifting sideways as its
 * digits change.
 */
#include "velmora/dashboard/PanelTimer.hpp"

#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View panelTimer(const std::string& remaining, double size, double tracking)
{
    return kit::Text(remaining)
        .font(kit::Font::system(size, kit::FontWeight::ultraLight, kit::FontDesign::rounded))
        .monospacedDigit()
        .tracking(tracking)
        .foregroundColor(DazirTheme::paper());
}

} // namespace velmora
