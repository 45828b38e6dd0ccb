#include "velmora/protection/ProtectionOverlayView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/RestImmersionOverlay.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {
namespace {

using kit::View;

View distractionCard(const ProtectionPresentation& presentation, const ProtectionOverlayView& view)
{
    using namespace kit;
    return VStack(HAlign::center, 24,
                  {Spacer(),
                   SymbolImage("leaf")
                       .font(Font::system(38, FontWeight::ultraLight))
                       .foregroundColor(DazirTheme::sea())
                       .accessibilityHidden(),
                   Text(L10n::text("回到眼前的一件事")).font(DazirTheme::displayFont(35)),
                   Text(L10n::resolveStatus(presentation.blockedReason))
                       .font(Font::system(17))
                       .multilineTextAlignment(TextAlignment::center),
                   Button(L10n::text("继续当前事项"), view.onReturn)
                       .buttonStyle(DazirButtonStyle{true})
                       .keyboardShortcut(KeyboardShortcut::defaultAction())
                       .accessibilityIdentifier("protectionReturnToTask"),
                   Spacer(),
                   Button(Text(L10n::text("紧急退出本阶段保护 · Esc"))
                              .font(Font::system(13))
                              .foregroundColor(DazirTheme::secondaryOnScrim()),
                          view.onExit)
                       .buttonStyle(PlainButtonStyle())
                       .keyboardShortcut(KeyboardShortcut::cancelAction())
                       .accessibilityIdentifier("protectionEmergencyExit")
                       .padding(EdgeInsets{0, 0, 35, 0})})
        .foregroundColor(Color::white(0.9))
        .padding(40);
}

View restContent(const ProtectionPresentation& presentation, const ProtectionOverlayView& view,
                 bool systemReduceMotion)
{
    const auto& values = presentation.values;
    RestImmersionOverlay overlay;
    if (presentation.showsTimer) {
        overlay.timeText = presentation.timeText();
    }
    overlay.guidance = presentation.restGuidance;
    overlay.recoveryChoice = presentation.recoveryChoice;
    overlay.breathingEpoch = values.breathingEpoch;
    overlay.inhaleSeconds = values.inhaleSeconds;
    overlay.exhaleSeconds = values.exhaleSeconds;
    overlay.reducedMotion = values.reducedMotion || systemReduceMotion;
    overlay.onExit = view.onExit;
    overlay.escapeEndsRest = true; // no EEG or source panel can be up on these panels yet
    if (values.canPostponeRest) {
        overlay.onPostpone = view.onPostpone;
    }
    overlay.nextStep = values.nextStep;
    if (values.nextStep) {
        overlay.onSaveNextStep = view.onSaveNextStep;
    }
    overlay.now = view.now;
    return overlay.body();
}

} // namespace

kit::View ProtectionOverlayView::body() const
{
    const ProtectionOverlayView view = *this;
    return kit::Component("ProtectionOverlayView", [view](kit::ViewContext& context) {
        using namespace kit;
        const auto& presentation = *view.presentation;
        const bool rest = presentation.kind == ProtectionPresentation::Kind::rest;
        std::vector<View> layers{Shape::rectangle().fill(DazirTheme::ink())};
        if (rest && view.showsDazir && view.restWorld) {
            layers.push_back(view.restWorld->allowsHitTesting(false));
        }
        layers.push_back(rest ? restContent(presentation, view, context.environment().reduceMotion)
                              : distractionCard(presentation, view));
        constexpr double unbounded = std::numeric_limits<double>::infinity();
        return ZStack(layers)
            .frame(FrameBounds{.maxWidth = unbounded, .maxHeight = unbounded})
            .accessibilityIdentifier("protectionOverlayContent");
    });
}

} // namespace velmora
