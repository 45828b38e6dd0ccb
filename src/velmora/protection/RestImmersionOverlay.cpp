/*
 * Lays out a rest as one column over a darkening ground: title and time on top, guidance in the
 * middle, then the next step and the row of controls. Each build takes the current time once and
 * derives from it whether the screen is dimmed, which changes the guidance, the next-step line and
 * the ground together. Three pieces of component state run the next-step editor, and while it is
 * open they also change which buttons and shortcuts exist. Choices leave through the callbacks,
 * and an unset optional callback removes its button.
 */
#include "velmora/protection/RestImmersionOverlay.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/BreathingCaption.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <limits>

namespace velmora {
namespace {

constexpr double dimAfterSeconds = 30;

using kit::View;

// The horizontal inset comes first here, whereas EdgeInsets takes the vertical one first. A call
// with 12, 8 therefore gives 8 above and below and 12 at the sides.
View onScrim(View content, const kit::Shape& shape, double horizontal, double vertical)
{
    return content.padding(kit::EdgeInsets{vertical, horizontal, vertical, horizontal})
        .background(shape, DazirTheme::scrim());
}

kit::Shape card()
{
    return kit::Shape::roundedRectangle(22, kit::CornerStyle::continuous);
}

kit::Shape pill()
{
    return kit::Shape::capsule(kit::CornerStyle::continuous);
}

View secondaryButton(const std::string& title, std::function<void()> action)
{
    return kit::Button(
               kit::Text(title).font(kit::Font::system(12)).foregroundColor(DazirTheme::secondaryOnScrim()),
               std::move(action))
        .buttonStyle(kit::PlainButtonStyle());
}

} // namespace

// The limit is inclusive: 29.9 s after the epoch is not dimmed, 30 s is. A date before the epoch
// gives a negative interval and stays undimmed, and every other guidance never dims.
bool RestImmersionOverlay::dims(RestGuidance guidance, kit::Date epoch, kit::Date date)
{
    return guidance == RestGuidance::awayFromScreen && date.timeIntervalSince(epoch) >= dimAfterSeconds;
}

// The walking line is also the fallback, so "walk" needs no test of its own and any unknown choice
// reads as a walk.
const char* RestImmersionOverlay::awayLine(std::string_view choice)
{
    if (choice == "water") {
        return "去倒杯水，到点会叫你";
    }
    if (choice == "lookAway") {
        return "看看远处，到点会叫你";
    }
    return "去走动一下，到点会叫你";
}

// Unlike awayLine, the fallback here is the text about doing nothing, so "walk" must be matched
// explicitly.
const char* RestImmersionOverlay::recoveryDescription(std::string_view choice)
{
    if (choice == "walk") {
        return "离开椅子，走几步。让身体先于思绪换个地方。";
    }
    if (choice == "water") {
        return "慢慢喝一点水，松开肩膀。现在不需要做更多。";
    }
    if (choice == "lookAway") {
        return "把视线从屏幕移开。看看窗外，看看远一点的地方。";
    }
    if (choice == "breathe") {
        return "按自己的节奏自然呼吸。跟不上动画也没关系。";
    }
    return "什么也不安排。就让这一小段时间，安静地过去。";
}

kit::View RestImmersionOverlay::body() const
{
    // Copied so that the component's closure owns its inputs and does not rely on this object
    // surviving the call.
    const RestImmersionOverlay overlay = *this;
    return kit::Component("RestImmersionOverlay", [overlay](kit::ViewContext& context) {
        using namespace kit;
        auto editing = context.state("editingNextStep", false);
        auto draft = context.state("nextStepDraft", std::string());
        auto focused = context.state("nextStepFocused", false);
        // Without a clock the time stands at the epoch itself, so the elapsed time is 0 and the
        // rest never dims.
        const Date now = overlay.now ? overlay.now() : overlay.breathingEpoch;
        // The breathing epoch doubles as the start of the dimming delay, so moving it also
        // restarts the 30 seconds.
        const bool dimmed = dims(overlay.guidance, overlay.breathingEpoch, now);
        const bool systemReduceMotion = context.environment().reduceMotion;

        // The spacer holds the title and the time at opposite ends. Without a time text an empty
        // view takes the last place and the title stays where it was.
        View topRow = HStack(
            {onScrim(Text(L10n::text("这一段，留给自己"))
                         .font(Font::system(12, FontWeight::medium))
                         .tracking(2)
                         .foregroundColor(DazirTheme::secondaryOnScrim()),
                     pill(), 12, 8),
             Spacer(),
             overlay.timeText ? onScrim(Text(*overlay.timeText)
                                            .font(Font::system(17, FontWeight::light, FontDesign::rounded))
                                            .monospacedDigit()
                                            .foregroundColor(DazirTheme::secondaryOnScrim()),
                                        pill(), 12, 4)
                                    .accessibilityLabel(L10n::format("休息还剩 {0}", *overlay.timeText))
                                    .accessibilityIdentifier("restRemainingTime")
                              : EmptyView()});

        View guidance = EmptyView();
        if (overlay.guidance == RestGuidance::breathing) {
            BreathingCaption caption{overlay.breathingEpoch, overlay.inhaleSeconds, overlay.exhaleSeconds,
                                     overlay.reducedMotion, BreathingCaption::Presentation::immersive};
            guidance = onScrim(caption.body(now, systemReduceMotion), card(), 24, 12);
        } else if (overlay.guidance == RestGuidance::awayFromScreen && dimmed) {
            // Once dimmed, the single line stands without a scrim because the ground is already
            // dark.
            guidance = Text(L10n::text(awayLine(overlay.recoveryChoice)))
                           .font(Font::system(20, FontWeight::light))
                           .foregroundColor(DazirTheme::paper())
                           .multilineTextAlignment(TextAlignment::center);
        } else if (overlay.guidance != RestGuidance::quiet) {
            // This branch serves the prompt guidance and also awayFromScreen during its first 30
            // seconds. Quiet falls through all three tests and keeps the empty view.
            guidance = onScrim(VStack(HAlign::center, 12,
                                      {Text(L10n::text(recoveryDescription(overlay.recoveryChoice)))
                                           .font(Font::system(21, FontWeight::light))
                                           .foregroundColor(DazirTheme::paper()),
                                       Text(L10n::text("这一会儿，不用做更多"))
                                           .font(Font::system(12))
                                           .foregroundColor(DazirTheme::secondaryOnScrim())})
                                   .multilineTextAlignment(TextAlignment::center),
                               card(), 24, 12);
        }

        // Shared by the field's submit and the button. It calls the callback unchecked, which
        // holds because the editor is built only when onSaveNextStep is set. The draft is passed
        // on as typed, even when empty.
        const auto save = [overlay, editing, draft] {
            overlay.onSaveNextStep(draft.get());
            editing.set(false);
        };
        View firstStep = EmptyView();
        // Editing is tested before the dimming, so a field in use does not vanish when the 30
        // seconds run out. The read-only line below does disappear then.
        if (editing.get() && overlay.onSaveNextStep) {
            firstStep = HStack(VAlign::center, 12,
                               {TextField(L10n::text("回来以后的第一步"), draft.binding())
                                    .font(Font::system(14))
                                    .foregroundColor(DazirTheme::paper())
                                    .padding(EdgeInsets{8, 12, 8, 12})
                                    .background(Shape::roundedRectangle(10, CornerStyle::continuous),
                                                DazirTheme::scrim())
                                    .focused(focused.binding())
                                    .onSubmit(save)
                                    .accessibilityIdentifier("restNextStepField"),
                                secondaryButton(L10n::text("留好了"), save)})
                            .frame(FrameBounds{.maxWidth = 420})
                            .padding(EdgeInsets{0, 0, 18, 0});
        } else if (overlay.nextStep && !overlay.nextStep->empty() && !dimmed) {
            firstStep = Text(L10n::text("回来第一步：") + *overlay.nextStep)
                            .font(Font::system(12))
                            .foregroundColor(DazirTheme::secondaryOnScrim())
                            .lineLimit(2)
                            .frame(FrameBounds{.maxWidth = 520})
                            .padding(EdgeInsets{0, 0, 18, 0});
        }

        std::vector<View> buttons;
        View exit =
            secondaryButton(L10n::text(overlay.escapeEndsRest ? "提前结束休息 · Esc" : "提前结束休息"),
                            overlay.onExit)
                .accessibilityIdentifier("protectionEmergencyExit");
        // The shortcut is withheld while the caller has something else for Escape to close, and
        // while the editor is open, so that the key cannot end the rest in the middle of typing.
        // The button itself still works by click.
        if (overlay.escapeEndsRest && !editing.get()) {
            exit = exit.keyboardShortcut(KeyboardShortcut::cancelAction());
        }
        buttons.push_back(exit);
        if (overlay.onPostpone) {
            buttons.push_back(secondaryButton(L10n::text("再给我 2 分钟"), overlay.onPostpone)
                                  .accessibilityIdentifier("restPostpone"));
        }
        // A wrap-up callback takes precedence over the inline editor, since both use the same
        // title. The editor's button goes away while editing, so a second press cannot reset the
        // draft.
        if (overlay.onWrapUp) {
            buttons.push_back(secondaryButton(L10n::text("补一句收尾"), overlay.onWrapUp));
        } else if (overlay.onSaveNextStep && !editing.get()) {
            buttons.push_back(secondaryButton(L10n::text("补一句收尾"), [overlay, editing, draft, focused] {
                                  // The draft is seeded before the field appears, so it opens with
                                  // the current next step, or empty when there is none, rather
                                  // than with text from an earlier edit.
                                  draft.set(overlay.nextStep.value_or(""));
                                  editing.set(true);
                                  focused.set(true);
                              }).accessibilityIdentifier("restAddNextStep"));
        }
        View controls = onScrim(HStack(VAlign::center, 22, buttons), pill(), 16, 8);

        // The top padding follows topInset but never falls below 34: an inset of 20 gives 34, one
        // of 50 gives 50.
        View column = VStack(HAlign::center, 0,
                             {topRow, Spacer(24),
                              guidance.frame(FrameBounds{.maxWidth = 680}).padding(EdgeInsets{0, 0, 32, 0}),
                              firstStep, controls})
                          .padding(EdgeInsets{std::max(34.0, overlay.topInset), 42, 28, 42});
        LinearGradient gradient{
            {{Color::clear(), 0.45}, {DazirTheme::ink().opacity(0.3), 0.68}, {DazirTheme::scrim(), 1.0}}};
        // Either setting removes the animation, and the dimming then switches at once instead of
        // fading over 2.5 seconds.
        const bool still = overlay.reducedMotion || systemReduceMotion;
        // The black layer is present even when not dimmed, at opacity 0, so that dimming is a
        // change of opacity the animation can follow. Both ground layers ignore hits, leaving
        // clicks to the column above them.
        return ZStack({Shape::rectangle().fill(Color::black(dimmed ? 0.72 : 0)).allowsHitTesting(false),
                       Shape::rectangle().fill(gradient).allowsHitTesting(false), column})
            .animation(still ? std::nullopt : std::optional(Animation::easeInOut(2.5)), dimmed)
            .frame(FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                               .maxHeight = std::numeric_limits<double>::infinity()})
            .contentShape(Shape::rectangle());
    });
}

} // namespace velmora
