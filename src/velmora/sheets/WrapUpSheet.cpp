/*
 * Shows the closing questions of a work round and writes the answers back. The sheet opens on a
 * draft taken from the session snapshot; the answer buttons, the toggle and the text field change
 * only that draft. The confirm button hands it to the static confirm, which writes through the
 * model, and then dismisses the sheet. Whether work is being closed decides the wording here and,
 * tested anew at the press, whether a rest begins.
 */
#include "velmora/sheets/WrapUpSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/RecoveryChoiceBinding.hpp"
#include "velmora/sheets/RecoveryChooser.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using tessavin::SessionPhase;

// An empty phase equals neither value, so a pause with no recorded previous phase does not count
// as work.
bool isWorkPhase(std::optional<SessionPhase> phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp;
}

kit::View answerButton(const std::string& title, bool chosen, const std::string& identifier,
                       std::function<void()> action)
{
    using namespace kit;
    // The title arrives as the lookup key and is translated here. The selected trait tells
    // assistive technology what the filled icon shows to the eye.
    View button =
        Button(Label(L10n::text(title), chosen ? "checkmark.circle.fill" : "circle"), std::move(action))
            .buttonStyle(DazirButtonStyle{chosen})
            .accessibilityIdentifier(identifier);
    return chosen ? button.accessibilityAddTraits(AccessibilityTrait::selected) : button;
}

std::string goalQuestion(const std::string& minimum)
{
    return minimum.empty() ? L10n::text("这一轮，有完成一个小目标吗？") : L10n::text("最小目标：") + minimum;
}

} // namespace

// The previous phase is consulted only during a pause: paused out of working gives true, paused
// out of resting gives false.
bool WrapUpSheet::isClosingWork(const tessavin::SessionSnapshot& snapshot)
{
    return isWorkPhase(snapshot.phase) ||
           (snapshot.phase == SessionPhase::paused && isWorkPhase(snapshot.previousPhase));
}

// With no active round the goal's answer stays unset, so neither button starts out chosen. The
// whole-task answer starts false each time.
WrapUpSheet::Answers WrapUpSheet::initialAnswers(const tessavin::SessionSnapshot& snapshot)
{
    Answers answers;
    if (const auto* round = snapshot.activeWorkSession())
        answers.achieved = round->minimumAchieved;
    answers.nextStep = snapshot.nextStep;
    return answers;
}

void WrapUpSheet::confirm(AppModel& model, const Answers& answers, kit::Date now)
{
    // Read before the first write, so that whatever the calls below do to the snapshot cannot
    // change whether a rest begins.
    const bool closing = isClosingWork(model.snapshot.get());
    // A finished task implies the goal, so true is written whatever achieved holds. Otherwise an
    // explicit no is recorded as false, while an unset answer writes nothing.
    if (answers.wholeTaskComplete) {
        model.mutableEngine().markMinimumAchieved(true, now);
        model.changed();
        model.completeCurrentTask();
    } else if (answers.achieved) {
        model.mutableEngine().markMinimumAchieved(*answers.achieved, now);
        model.changed();
    }
    model.mutableEngine().setNextStep(answers.nextStep);
    model.changed();
    if (closing)
        model.rest();
}

kit::View WrapUpSheet::body() const
{
    using namespace kit;
    auto model = this->model;
    auto clock = this->wallClock;
    auto dismiss = this->dismiss;
    return Component("WrapUpSheet", [model, clock, dismiss](ViewContext& ctx) {
        const auto& snapshot = model->snapshot.get();
        auto answers = ctx.state<Answers>("answers", initialAnswers(snapshot));
        const Answers now = answers.get();
        const bool closing = isClosingWork(snapshot);
        // Copies the current draft, alters the copy and sets it whole, so an edit that touches two
        // answers lands as one update.
        const auto change = [answers](std::function<void(Answers&)> edit) {
            Answers next = answers.get();
            edit(next);
            answers.set(next);
        };
        // Switching on also answers yes; switching off leaves that yes in place. As the no button
        // clears the toggle in turn, the draft cannot pair a finished task with a missed goal:
        // toggle on, then no, goes from true and true to false and false.
        const Binding<bool> whole{[answers] { return answers.get().wholeTaskComplete; },
                                  [change](bool on) {
                                      change([on](Answers& a) {
                                          a.wholeTaskComplete = on;
                                          if (on)
                                              a.achieved = true;
                                      });
                                  }};
        // Capturing text by reference works because change runs the edit before it returns.
        const Binding<std::string> nextStep{
            [answers] { return answers.get().nextStep; },
            [change](std::string text) { change([&text](Answers& a) { a.nextStep = std::move(text); }); }};
        // The action holds the model weakly: if it is gone, nothing is written, yet the sheet
        // still closes. The clock is read at the press, so the stamp is the time of confirming,
        // not of opening.
        std::weak_ptr<AppModel> weak = model;
        const auto confirmAction = [weak, clock, answers, dismiss] {
            if (auto m = weak.lock())
                confirm(*m, answers.get(), clock->now());
            if (dismiss)
                dismiss();
        };
        // An unset answer equals neither true nor false, so both buttons stay hollow until one is
        // pressed.
        View goal =
            VStack(HAlign::leading, 14,
                   {Text(goalQuestion(snapshot.minimum))
                        .font(Font::system(15))
                        .lineSpacing(5)
                        .foregroundColor(DazirTheme::paper())
                        .accessibilityIdentifier("goalQuestion"),
                    HStack(VAlign::center, 12,
                           {answerButton("已经做到了", now.achieved == true, "achievedYes",
                                         [change] { change([](Answers& a) { a.achieved = true; }); }),
                            answerButton("还需要一点时间", now.achieved == false, "achievedNo",
                                         [change] {
                                             change([](Answers& a) {
                                                 a.achieved = false;
                                                 a.wholeTaskComplete = false;
                                             });
                                         })}),
                    Toggle(Text(L10n::text("整件事也已经完成")).foregroundColor(DazirTheme::muted()), whole)
                        .font(Font::system(12))
                        .accessibilityIdentifier("wholeTaskComplete")});
        // The rest choice is not part of the draft: it goes through a binding made from the model,
        // and confirm does not carry it.
        View rest = VStack(HAlign::leading, 12,
                           {Text(L10n::text("这次怎样休息"))
                                .font(Font::system(13, FontWeight::medium))
                                .foregroundColor(DazirTheme::paper()),
                            RecoveryChooser{recoveryChoiceBinding(model)}});
        View buttons =
            HStack(VAlign::center, std::nullopt,
                   {Text(L10n::text(closing ? "没写完也可以去休息。" : "只补记这一轮，保持当前节奏。"))
                        .font(Font::system(12))
                        .foregroundColor(DazirTheme::muted()),
                    Spacer(),
                    Button(L10n::text(closing ? "留在这里，去休息" : "保存收尾"), confirmAction)
                        .buttonStyle(DazirButtonStyle{true})
                        .keyboardShortcut(KeyboardShortcut::defaultAction())
                        .accessibilityIdentifier("confirmWrapUp")});
        return VStack(HAlign::leading, 25,
                      {DazirSheetHeader{L10n::text(closing ? "先收一收，再离开。" : "给这一轮，留一句话。"),
                                        snapshot.intention, dismiss},
                       goal,
                       View(DazirTextField{L10n::text("回来之后，先做哪一步？"),
                                           L10n::text("留一句具体的话，回来就不用重新想"), nextStep, true})
                           .accessibilityIdentifier("wrapUpNextStep"),
                       rest, buttons})
            .padding(34)
            .frame(sheetWidth, std::nullopt, Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark);
    });
}

} // namespace velmora
