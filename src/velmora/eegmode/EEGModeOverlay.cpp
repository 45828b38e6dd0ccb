/*
 * Builds the EEG panel from the centre's current values and lays it over a dimming layer. The
 * component reads the centre into a content value, the geometry reader places the panel once the
 * container size is known, and user actions return to the centre through perform. Each way of
 * closing ends in the same close callback, so the owner decides what closing means. The panel does
 * not hide itself.
 */
#include "velmora/eegmode/EEGModeOverlay.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModePopoverContent.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ModalKeyboardGuard.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

kit::View EEGModeOverlay::body() const
{
    // The component's closure holds its own copy, including a shared reference to the centre, so
    // it does not depend on this struct's lifetime.
    const EEGModeOverlay overlay = *this;
    return kit::Component("EEGModeOverlay", [overlay](kit::ViewContext& context) {
        auto closeFocused = context.state<bool>("closeFocused", false);
        const std::shared_ptr<EEGModeCenter> center = overlay.center;
        // Calling an empty std::function throws, so a missing callback becomes one that does
        // nothing and the handlers below need no check.
        const auto close = overlay.close ? overlay.close : [] {};
        EEGModePopoverContent content;
        content.status = center->status.get();
        content.devices = center->devices.get();
        content.battery = center->battery.get();
        content.syntheticTrend = center->syntheticTrend.get();
        content.explainOnly = overlay.explainOnly;
        // Either reduced-motion setting, the centre's or the environment's, is enough to stop the
        // animation. The time below is the still pose EEGModeGlyph also uses.
        content.animated = !center->reducedMotion.get() && !context.environment().reduceMotion;
        content.time = 0.35;
        content.perform = [center](const EEGModeAction& action) { center->perform(action); };
        // Taken when the body is built and captured by the strict-rest handler below. A panel
        // opened for explanation closes on strict rest even when nobody is resting.
        const bool closesOnStrictRest = overlay.explainOnly || center->resting.get();

        // The lambda is mutable because it writes the width into its captured content: the panel's
        // width is known only after ShellMetrics has fitted the requested 340 by 520 to the
        // container.
        return kit::GeometryReader([content, close, closeFocused](kit::Size container) mutable {
                   const kit::Rect frame = ShellMetrics::bottomTrailingPanelFrame(container, {340, 520});
                   content.width = frame.width;
                   const auto rounded = kit::Shape::roundedRectangle(18, kit::CornerStyle::continuous);
                   // The content shape makes the whole rectangle take taps. It is hidden from
                   // accessibility because the labelled close button offers the same action.
                   kit::View dimming = kit::Shape::rectangle()
                                           .fill(kit::Color::black(0.12))
                                           .contentShape(kit::Shape::rectangle())
                                           .onTapGesture(close)
                                           .accessibilityHidden(true);
                   kit::View closeButton =
                       kit::Button(kit::SymbolImage("xmark")
                                       .font(kit::Font::system(12, kit::FontWeight::medium))
                                       .foregroundColor(DazirTheme::paper())
                                       .frame(28, 28)
                                       .contentShape(kit::Shape::rectangle()),
                                   close)
                           .buttonStyle(kit::PlainButtonStyle())
                           .accessibilityLabel(L10n::text("关闭"))
                           .accessibilityIdentifier("closeEEGPanel")
                           .focused(closeFocused.binding());
                   // The spacer pushes the button to the trailing edge. The fixed height must stay
                   // equal to what the scroller subtracts below.
                   kit::View header =
                       kit::HStack(kit::VAlign::center, std::nullopt, {kit::Spacer(), closeButton})
                           .padding(kit::EdgeInsets{0, 12, 0, 12})
                           .frame(std::nullopt, headerHeight);
                   // The scroller gets what the header leaves, 484 of a 520 high panel. The lower
                   // bound of 0 keeps the height from going negative in a very small window.
                   kit::View scroller = kit::ScrollView(content.body())
                                            .frame(std::nullopt, std::max(frame.height - headerHeight, 0.0))
                                            .clipped()
                                            .accessibilityIdentifier("eegPanelScroll");
                   // Clipping comes before the border and the shadow; applied after them it would
                   // cut the shadow off. position() takes the panel's centre, hence the added half
                   // width and half height.
                   kit::View panel = kit::VStack(kit::HAlign::center, 0, {header, scroller})
                                         .frame(frame.width, frame.height, kit::Alignment::top())
                                         .background(kit::Shape::rectangle(), DazirTheme::panel())
                                         .clipShape(rounded)
                                         .overlay(rounded.strokeBorder(DazirTheme::line(), 1))
                                         .shadow(kit::Color::black(0.3), 12, 0, 4)
                                         .accessibilityIdentifier("eegPanel")
                                         .position(frame.x + frame.width / 2, frame.y + frame.height / 2);
                   return kit::ZStack({dimming, panel}, kit::Alignment::topLeading());
               })
            .clipped()
            .preferredColorScheme(kit::ColorScheme::dark)
            .background(ModalKeyboardGuard::guard(close, overlay.windowNumber))
            .onAppear([closeFocused] { closeFocused.set(true); })
            .onChange<std::int64_t>(center->closeRequest.get(),
                                    [close](const std::int64_t&, const std::int64_t&) { close(); })
            .onChange<bool>(center->strictRest.get(),
                            [close, closesOnStrictRest](const bool&, const bool& on) {
                                // Runs on a change of strict rest and acts only when it switches
                                // on; switching it off leaves the panel open.
                                if (on && closesOnStrictRest) {
                                    close();
                                }
                            });
    });
}

} // namespace velmora
