/*
 * Decides how the EEG mode button appears and builds it as a column of source badge, optional word
 * pill and glyph. Each rebuild gathers the centre's published values, the system's motion setting
 * and the host's fields into one situation, and a pure function turns that into the look. The open
 * state stays in the host's binding: clicks toggle it, and the centre's two request counters set
 * it to open or closed.
 */
#include "velmora/eegmode/EEGModeButton.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Transition.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/eegmode/EEGModeGlyph.hpp"
#include "velmora/eegmode/EEGModeLabelPill.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/WorldSourceBadgeView.hpp"

namespace velmora {

EEGModeButton::Look EEGModeButton::look(const Situation& s)
{
    using Kind = tessavin::EEGModeState::Kind;
    const Kind kind = s.status.state.kind;
    const bool quietLook = s.resting || s.fullScreenRest;
    Look look;
    // The first matching case wins. An open panel keeps its button visible whatever else holds;
    // next comes rest, where the button stays unless the mode is off; then the quiet setting,
    // under which it hides unless it is revealed or the headband is unavailable or disconnected.
    if (s.open) {
        look.visible = true;
    } else if (quietLook) {
        look.visible = kind != Kind::off;
    } else {
        look.visible = !s.quiet || s.revealed || kind == Kind::unavailable || kind == Kind::disconnected;
    }
    // Quiet stops the animation but does not count as rest on the next line, so a strict rest
    // cannot disable the button through the quiet flag alone.
    look.still = s.resting || s.quiet || s.fullScreenRest || s.centreReducedMotion || s.systemReduceMotion;
    look.glyphResting = s.resting || s.fullScreenRest;
    // The open state plays no part here: a compact or quiet button shows no word even while its
    // panel is open.
    look.showsWord = !s.resting && !s.quiet && !s.fullScreenRest && kind != Kind::off && !s.compact;
    return look;
}

kit::View EEGModeButton::body() const
{
    // The component's closure can outlive this value, so it works on a copy.
    const EEGModeButton button = *this;
    return kit::Component("EEGModeButton", [button](kit::ViewContext& context) {
        const EEGModeCenter& center = *button.center;
        auto hovering = context.state<bool>("hovering", false);
        // What the glyph shows follows `visible` through a change reaction, so that the change is made
        // inside an animation whatever woke the button (the centre's announcement rebuilds it whole).
        auto shownVisible = context.state<std::optional<bool>>("shownVisible", std::nullopt);
        // A host may leave the binding empty; the button then counts as closed, and clicks and
        // requests do nothing.
        const bool open = button.open.get ? button.open.get() : false;
        Situation situation;
        situation.status = center.status.get();
        situation.resting = center.resting.get();
        situation.centreReducedMotion = center.reducedMotion.get();
        situation.systemReduceMotion = context.environment().reduceMotion;
        situation.open = open;
        situation.quiet = button.quiet;
        situation.revealed = button.revealed;
        situation.fullScreenRest = button.fullScreenRest;
        situation.compact = button.compact;
        const Look shown = look(situation);
        // Until the change reaction below has stored a value, the opacity takes the computed
        // visibility directly, so the first build shows the right state without a fade.
        const bool presented = shownVisible.get().value_or(shown.visible);

        // An open panel keeps the glyph lit after the pointer has left.
        const bool lit = open || hovering.get();
        const EEGModeGlyph glyph{situation.status, button.compact ? 28.0 : 34.0, shown.still, lit, lit};
        const std::string name = L10n::text("EEG 模式 · 实验");
        const std::string word = EEGModeCopy::word(situation.status);
        const kit::Binding<bool> openBinding = button.open;
        // Opacity follows the animated value, while clicks and accessibility follow the computed
        // one. A button that is fading out therefore stops taking clicks at once, and one that is
        // fading in accepts them at once.
        kit::View glyphButton = kit::Button(glyph.view().contentShape(kit::Shape::circle()),
                                            [openBinding] {
                                                if (openBinding.get && openBinding.set) {
                                                    // The binding is read at the moment of the click,
                                                    // not taken from the value captured when the view
                                                    // was built, so the toggle starts from the current
                                                    // state.
                                                    openBinding.set(!openBinding.get());
                                                }
                                            })
                                    .buttonStyle(kit::PlainButtonStyle())
                                    .contentShape(kit::Shape::circle())
                                    .onHover([hovering](bool inside) { hovering.set(inside); })
                                    .disabled(shown.glyphResting && center.strictRest.get())
                                    .help(name + " · " + word)
                                    .accessibilityLabel(name)
                                    .accessibilityValue(word)
                                    .accessibilityIdentifier("eegModeButton")
                                    .opacity(presented ? 1 : 0)
                                    .allowsHitTesting(shown.visible)
                                    .accessibilityHidden(!shown.visible);

        WorldSourceBadgeView badge;
        badge.status = button.sourceStatus;
        badge.opensLab = button.opensLab;
        // The pill already names the EEG state.
        badge.hidesEEG = shown.showsWord;
        badge.explain = button.explainSource;
        std::vector<kit::View> column{badge};
        if (shown.showsWord) {
            column.push_back(EEGModeLabelPill(situation.status).transition(kit::Transition::opacityFade()));
        }
        column.push_back(glyphButton);
        const bool fullScreenRest = button.fullScreenRest;
        kit::ViewHost* host = &context.host();
        return kit::VStack(kit::HAlign::trailing, 8, std::move(column))
            .onChange<bool>(shown.visible,
                            [host, shownVisible](const bool&, const bool& now) {
                                host->withAnimation(kit::Animation::easeOut(0.2),
                                                    [&] { shownVisible.set(now); });
                            })
            .onChange<std::int64_t>(center.openRequest.get(),
                                    [openBinding, fullScreenRest](const std::int64_t&, const std::int64_t&) {
                                        // The counter's value does not matter, only that it
                                        // changed. A full-screen rest ignores requests to open,
                                        // whereas the close request below is honoured in every
                                        // situation.
                                        if (!fullScreenRest && openBinding.set) {
                                            openBinding.set(true);
                                        }
                                    })
            .onChange<std::int64_t>(center.closeRequest.get(),
                                    [openBinding](const std::int64_t&, const std::int64_t&) {
                                        if (openBinding.set) {
                                            openBinding.set(false);
                                        }
                                    });
    });
}

} // namespace velmora
