/*
 * Builds a modal card in the bottom-trailing corner and two ready-made variants of it. The body
 * measures its container, asks ShellMetrics for a frame no larger than the ideal size, and builds
 * the content for the width that results. The backdrop, the close button and the keyboard guard
 * are all given the same close callback, so the host has one place to take the card down. The
 * card's own state is just the focus flag of its close button.
 */
#include "velmora/viewkit/WorldInfoOverlay.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/CameraHelpView.hpp"
#include "velmora/viewkit/ModalKeyboardGuard.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

namespace {

constexpr double headerHeight = 36;

kit::View closeButton(const std::string& identifier, const std::function<void()>& close,
                      kit::Binding<bool> focused)
{
    // The content shape makes the full 28 by 28 square clickable, not just the strokes of the
    // glyph.
    kit::View label = kit::SymbolImage("xmark")
                          .font(kit::Font::system(12, kit::FontWeight::medium))
                          .foregroundColor(DazirTheme::paper())
                          .frame(28, 28)
                          .contentShape(kit::Shape::rectangle());
    // The identifier is derived from the card's, for example "cameraHelpPanelClose", so renaming a
    // card also renames its button.
    return kit::Button(label, close)
        .buttonStyle(kit::PlainButtonStyle())
        .accessibilityLabel(L10n::text("关闭"))
        .accessibilityIdentifier(identifier + "Close")
        .focused(std::move(focused));
}

} // namespace

kit::View WorldInfoOverlay::body() const
{
    // The closures below hold this copy instead of the this pointer, so they stay valid after a
    // temporary overlay is gone.
    const WorldInfoOverlay card = *this;
    return kit::Component("WorldInfoOverlay", [card](kit::ViewContext& context) {
        auto closeFocused = context.state<bool>("closeFocused", false);
        return kit::GeometryReader([card, closeFocused](kit::Size container) {
                   const kit::Rect frame = ShellMetrics::bottomTrailingPanelFrame(container, card.idealSize);
                   const auto rounded = kit::Shape::roundedRectangle(18, kit::CornerStyle::continuous);
                   // Hidden from accessibility because the labelled close button already offers
                   // the same action.
                   kit::View backdrop = kit::Shape::rectangle()
                                            .fill(kit::Color::black(0.12))
                                            .contentShape(kit::Shape::rectangle())
                                            .onTapGesture(card.close)
                                            .accessibilityHidden(true);
                   kit::View header = kit::HStack({kit::Spacer(), closeButton(card.identifier, card.close,
                                                                              closeFocused.binding())})
                                          .padding(kit::EdgeInsets{0, 12, 0, 12})
                                          .frame(std::nullopt, headerHeight);
                   // The content gets the fitted width, which can be below the ideal one. The
                   // floor at zero matters in a tiny window, where the whole panel may be shorter
                   // than its 36-point header.
                   kit::View scroller = kit::ScrollView(card.content(frame.width))
                                            .frame(std::nullopt, std::max(frame.height - headerHeight, 0.0))
                                            .clipped();
                   // Zero spacing makes header and scroller add up to the frame height. Since
                   // position takes the centre, half the size is added to the corner: a 440 by 520
                   // card in a 1360 by 860 container starts at (904, 324) and is centred on (1124,
                   // 584).
                   kit::View panel = kit::VStack({header, scroller}, 0)
                                         .frame(frame.width, frame.height, kit::Alignment::top())
                                         .background(kit::Shape::rectangle(), DazirTheme::ink())
                                         .clipShape(rounded)
                                         .overlay(rounded.strokeBorder(DazirTheme::line(), 1))
                                         .shadow(kit::Color::black(0.3), 12, 0, 4)
                                         .accessibilityIdentifier(card.identifier)
                                         .position(frame.x + frame.width / 2, frame.y + frame.height / 2);
                   return kit::ZStack({backdrop, panel}, kit::Alignment::topLeading());
               })
            .clipped()
            .preferredColorScheme(kit::ColorScheme::dark)
            .background(ModalKeyboardGuard::guard(card.close, card.windowNumber))
            .onAppear([closeFocused] { closeFocused.set(true); });
    });
}

kit::View WorldInfoOverlay::cameraHelp(std::function<void()> close, int windowNumber)
{
    // The fields are filled by position, so reordering the members of the struct means reordering
    // them here and in worldSource.
    return WorldInfoOverlay{{440, 520},
                            "cameraHelpPanel",
                            std::move(close),
                            [](double width) { return CameraHelpView{width}.body(); },
                            windowNumber};
}

kit::View WorldInfoOverlay::worldSource(std::string text, std::function<void()> close, int windowNumber)
{
    return WorldInfoOverlay{{340, 300},
                            "worldSourceInfoPanel",
                            std::move(close),
                            [text](double width) {
                                // The text wraps at the card's width but keeps its full height, so
                                // a long explanation is scrolled rather than cut off.
                                return kit::Text(text)
                                    .font(kit::Font::system(12))
                                    .lineSpacing(4)
                                    .foregroundColor(DazirTheme::paper())
                                    .fixedSize(false, true)
                                    .padding(18)
                                    .frame(width, std::nullopt, kit::Alignment::leading());
                            },
                            windowNumber};
}

} // namespace velmora
