/*
 * Builds the column shown during a round of work, from the header with its pause button down to
 * the ways out. elements() reads the model's snapshot and leaves out rows that have nothing to
 * show, while the wrap-up phase changes some wording and adds a line. Pausing and marking the
 * minimum go through context.runEngine; wrapping up, resetting and ending the day act on the model
 * directly.
 */
#include "velmora/dashboard/WorkingPanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/dashboard/PanelText.hpp"
#include "velmora/dashboard/PanelTimer.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/QuietIconButton.hpp"

namespace velmora {

using namespace kit;
using tessavin::SessionPhase;

bool WorkingPanel::minimumAchieved() const
{
    const auto* round = context.model->snapshot.get().activeWorkSession();
    // Without an active round the pointer is null and nothing counts as achieved, so that test
    // must come before the field is read.
    return round && round->minimumAchieved == true;
}

View WorkingPanel::headerRow(bool wrapUp) const
{
    const auto ctx = context;
    return HStack({Shape::circle().fill(DazirTheme::sea()).frame(6, 6),
                   PanelText::caption(wrapUp ? "准备慢慢收尾" : "此刻，只做这一件"), Spacer(),
                   QuietIconButton{"pause", L10n::text("暂停这一轮"), false, [ctx] {
                                       // A pause hands over the uptime along with the date, while
                                       // the minimum mark below needs only the date.
                                       ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now,
                                                        double uptime) { engine.pause(now, uptime); });
                                   }}});
}

View WorkingPanel::minimumRow(const std::string& minimum) const
{
    const auto ctx = context;
    // Read once, so the symbol, the wording and the action of this row agree with each other.
    const bool achieved = minimumAchieved();
    View label = HStack(VAlign::top, 11,
                        {SymbolImage(achieved ? "checkmark.circle.fill" : "circle")
                             .font(Font::system(18))
                             .foregroundColor(DazirTheme::sea()),
                         VStack(HAlign::leading, 7,
                                {Text(L10n::text(achieved ? "最小目标已完成" : "做到这里，就已经足够"))
                                     .font(Font::system(11))
                                     .foregroundColor(DazirTheme::muted()),
                                 PanelText::body(minimum, 13, 5, DazirTheme::paper())}),
                         Spacer()})
                     .contentShape(Shape::rectangle());
    // The whole label is the button, and its rectangular content shape includes the empty space at
    // the end of the row.
    return Button(label,
                  [ctx, achieved] {
                      ctx.runEngine([achieved](tessavin::SessionEngine& engine, kit::Date now, double) {
                          // Sends the opposite of what the row showed, so a second click, once the
                          // row has been redrawn, takes the mark back.
                          engine.markMinimumAchieved(!achieved, now);
                      });
                  })
        .buttonStyle(PlainButtonStyle());
}

std::vector<View> WorkingPanel::elements() const
{
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();
    const bool wrapUp = snapshot.phase == SessionPhase::wrapUp;
    const auto resetStep = inputs.resetStep;

    std::vector<View> column{headerRow(wrapUp)};
    column.push_back(Text(snapshot.intention)
                         .font(Font::system(25, FontWeight::light))
                         .lineSpacing(7)
                         .foregroundColor(DazirTheme::paper())
                         .fixedSize(false, true));
    // An empty first action adds no entry at all; an empty text would still cost one more gap of
    // 23 points in the column.
    if (!snapshot.firstAction.empty()) {
        column.push_back(
            PanelText::body(L10n::text("先做：") + snapshot.firstAction, 13, 5, DazirTheme::sea()));
    }
    // Only the display depends on this setting: hiding the time leaves the timer itself alone.
    if (model->showTimer.get()) {
        column.push_back(panelTimer(model->remainingText(), 58, -2));
    }
    if (!snapshot.minimum.empty()) {
        column.push_back(minimumRow(snapshot.minimum));
    }
    if (wrapUp) {
        column.push_back(Text(L10n::text("给回来留下一步，再去休息。"))
                             .font(Font::system(13))
                             .foregroundColor(DazirTheme::sand()));
    }
    // The click only raises the model's showWrapUp flag and calls nothing on the engine. The
    // button is offered in both phases, with wording that follows the phase.
    column.push_back(PanelButtons::forward(wrapUp ? "收尾，去休息" : "准备收尾", "arrow.up.right", wrapUp,
                                           [model] { model->showWrapUp = true; }));
    column.push_back(PanelButtons::bottomRow(PanelButtons::plain("重新安顿",
                                                                 [model, resetStep] {
                                                                     // The step goes back to 0 before the model is reset,
                                                                     // so whatever reads it once the reset takes effect
                                                                     // starts from 0.
                                                                     resetStep.set(0);
                                                                     model->reset();
                                                                 }),
                                             PanelButtons::plain("今天到这里", [model] { model->endDay(); }),
                                             DazirTheme::muted()));
    return column;
}

View WorkingPanel::body() const
{
    return VStack(HAlign::leading, 23, elements());
}

} // namespace velmora
