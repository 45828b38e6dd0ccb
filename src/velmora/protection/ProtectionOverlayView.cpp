/*
 * Composes one protection panel from the shared presentation, choosing between the distraction
 * card and the rest overlay each time the component is built. Layers run from back to front: the
 * ground, then the card or rest content, then an optional line during a rest. The EEG glyph and
 * the panel opened over a rest are laid on top afterwards. Two pieces of component state, bundled
 * in RestPanels, decide which of those panels is up, and that answer also tells the rest overlay
 * whether Escape may end the rest.
 */
#include "velmora/protection/ProtectionOverlayView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/eegmode/EEGModeButton.hpp"
#include "velmora/eegmode/EEGModeOverlay.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/RestImmersionOverlay.hpp"
#include "velmora/viewkit/WorldInfoOverlay.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {
namespace {

using kit::View;

// The spacers above and below the message centre it and push the exit to the bottom edge. Each
// button has its own shortcut, so the card can be answered from the keyboard either way, and both
// only run the callbacks of the view.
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

// The two panels a rest can open over itself; opening one closes the other.
struct RestPanels {
    // These are handles to state the component keeps, which is why const methods can write through
    // them and why lambdas may capture copies of this struct and still act on the same panels.
    kit::State<bool> eegOpen;
    kit::State<std::optional<std::string>> explanation;

    // Presence is what counts: an explanation holding an empty string still counts as up.
    bool up() const { return eegOpen.get() || explanation.get().has_value(); }
    void setEEGOpen(bool open) const
    {
        // Only opening clears the explanation. A write of false leaves it alone, so closing the
        // EEG panel never dismisses a card that has just replaced it.
        if (open) {
            explanation.set(std::nullopt);
        }
        eegOpen.set(open);
    }
    void explain(const std::string& text) const
    {
        // The EEG flag drops before the text is stored, so at no moment are both panels marked as
        // open.
        eegOpen.set(false);
        explanation.set(text);
    }
    void closeAll() const
    {
        eegOpen.set(false);
        explanation.set(std::nullopt);
    }
};

// The glyph of a full-screen rest: never compact, never the lab, always revealed.
View restEEGButton(const ProtectionOverlayView& view, const RestPanels& panels)
{
    EEGModeButton button;
    button.center = view.eegMode;
    button.compact = false;
    button.opensLab = false;
    button.explainSource = [panels](const std::string& text) { panels.explain(text); };
    button.sourceStatus = view.sourceStatus;
    button.quiet = false;
    button.revealed = true;
    button.fullScreenRest = true;
    // Writes go through setEEGOpen rather than straight to the state, because a direct write would
    // skip closing the explanation card.
    button.open = {[panels] { return panels.eegOpen.get(); },
                   [panels](bool open) { panels.setEEGOpen(open); }};
    // The glyph is an overlay added after the stack's hit testing is switched off, so it has to
    // disable and hide itself while a panel is up.
    const bool up = panels.up();
    return button.body().padding(kit::EdgeInsets{0, 0, 32, 42}).allowsHitTesting(!up).accessibilityHidden(up);
}

View restPanel(const ProtectionOverlayView& view, const RestPanels& panels)
{
    // The EEG panel is tested first and would win if both were set. With neither set the result is
    // an empty view, so the caller can add this overlay unconditionally.
    if (panels.eegOpen.get()) {
        EEGModeOverlay overlay;
        overlay.center = view.eegMode;
        overlay.explainOnly = true;
        overlay.close = [panels] { panels.eegOpen.set(false); };
        return overlay.body();
    }
    if (const auto text = panels.explanation.get()) {
        return WorldInfoOverlay::worldSource(*text, [panels] { panels.explanation.set(std::nullopt); });
    }
    return kit::EmptyView();
}

// Translates the presentation into the rest overlay's inputs. Optional inputs left unset here are
// what remove the matching parts: no time text means no timer, no postpone callback means no
// postpone button.
View restContent(const ProtectionPresentation& presentation, const ProtectionOverlayView& view,
                 bool systemReduceMotion, bool panelUp)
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
    // Either source is enough to reduce motion: the value carried by the presentation or the
    // system setting.
    overlay.reducedMotion = values.reducedMotion || systemReduceMotion;
    overlay.onExit = view.onExit;
    // While a panel is up, Escape closes the panel first.
    overlay.escapeEndsRest = !panelUp;
    if (values.canPostponeRest) {
        overlay.onPostpone = view.onPostpone;
    }
    overlay.nextStep = values.nextStep;
    // An engaged but empty next step still hands over the save callback, so a first one can be
    // written during the rest. Without a value at all, the rest offers no editing.
    if (values.nextStep) {
        overlay.onSaveNextStep = view.onSaveNextStep;
    }
    overlay.now = view.now;
    return overlay.body();
}

} // namespace

kit::View ProtectionOverlayView::body() const
{
    // The closure works on a copy, so it does not depend on this object staying alive. The copy
    // still holds the raw presentation pointer, which must be non-null and outlive the component,
    // since it is dereferenced unchecked on every build.
    const ProtectionOverlayView view = *this;
    return kit::Component("ProtectionOverlayView", [view](kit::ViewContext& context) {
        using namespace kit;
        const auto& presentation = *view.presentation;
        const bool rest = presentation.kind == ProtectionPresentation::Kind::rest;
        const RestPanels panels{
            context.state<bool>("eegOpen", false),
            context.state<std::optional<std::string>>("worldSourceExplanation", std::nullopt)};
        // Requiring a rest keeps a panel flag left over from one from disabling the distraction
        // card in the build before closeAll runs.
        const bool panelUp = rest && panels.up();
        std::vector<View> layers;
        if (rest && view.showsDazir && view.restWorld) {
            // The ink ground would hide a world drawn beneath the interface.
            layers.push_back(view.restWorld->allowsHitTesting(false));
        } else {
            layers.push_back(Shape::rectangle().fill(DazirTheme::ink()));
        }
        layers.push_back(rest ? restContent(presentation, view, context.environment().reduceMotion, panelUp)
                              : distractionCard(presentation, view));
        // Added last, so the line lies above the rest content. It receives the same combined
        // reduced-motion answer as restContent computes.
        if (rest && view.restLine) {
            layers.push_back(
                view.restLine(presentation.values.reducedMotion || context.environment().reduceMotion));
        }
        constexpr double unbounded = std::numeric_limits<double>::infinity();
        // Hit testing and accessibility are switched off here, before the overlays below are
        // attached, so an open panel stays usable while everything under it goes inert. The
        // unbounded maximum size lets the stack fill the window.
        View composed = ZStack(layers).allowsHitTesting(!panelUp).accessibilityHidden(panelUp).frame(
            FrameBounds{.maxWidth = unbounded, .maxHeight = unbounded});
        // The order matters: the panel is attached after the glyph and therefore covers it.
        if (rest && view.eegMode) {
            composed = composed.overlay(restEEGButton(view, panels), Alignment::bottomTrailing())
                           .overlay(restPanel(view, panels));
        }
        // Neither panel survives a switch between rest and distraction.
        return composed
            .onChange<ProtectionPresentation::Kind>(presentation.kind,
                                                    [panels](const auto&, const auto&) { panels.closeAll(); })
            .accessibilityIdentifier("protectionOverlayContent");
    });
}

} // namespace velmora
