/*
 * Builds the card for a held round or rest from the model's snapshot. elements() first settles
 * what was held, then adds the optional reason and timer, and ends with the ways out; body()
 * stacks them. Resuming and ending a rest go through runEngine, which supplies the current time
 * and uptime, while wrap-up and closing the day go through the model.
 */
#include "velmora/dashboard/PausedPanel.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/dashboard/PanelText.hpp"
#include "velmora/dashboard/PanelTimer.hpp"
#include "velmora/dashboard/RecoveryDescription.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;
using tessavin::SessionPhase;

std::vector<View> PausedPanel::elements() const
{
    const auto ctx = context;
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();
    // A standalone rest is described by the chosen activity, whose text is a translation key and
    // is looked up here. Otherwise the intention is the user's own wording and stays untranslated.
    const std::string subject = snapshot.isStandaloneRest()
                                    ? L10n::text(recoveryDescription(model->recoveryChoice.get()))
                                    : snapshot.intention;

    std::vector<View> column{PanelText::caption("已经替你留住这里"),
                             Text(L10n::text("不用从头来过。"))
                                 .font(DazirTheme::displayFont(30))
                                 .foregroundColor(DazirTheme::paper()),
                             PanelText::body(subject, 15, 0, DazirTheme::muted())};
    // Both a missing reason and an empty one skip the line, and the first test also guards the
    // dereference.
    if (snapshot.pauseReason && !snapshot.pauseReason->empty()) {
        column.push_back(Text(L10n::resolveStatus(*snapshot.pauseReason, 0))
                             .font(Font::system(12))
                             .foregroundColor(DazirTheme::sand()));
    }
    if (model->showTimer.get()) {
        column.push_back(panelTimer(model->remainingText(), 48, 0));
    }
    column.push_back(PanelButtons::styled("继续这一轮", true, [ctx] {
        ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now, double uptime) {
            engine.resume(now, uptime);
        });
    }));
    // The phase before the pause decides this button. If a rest was held, it ends that rest at
    // once through the engine; otherwise it opens the wrap-up and does not start a rest directly.
    const View restButton = snapshot.previousPhase == SessionPhase::resting
                                ? PanelButtons::plain("结束休息",
                                                      [ctx] {
                                                          ctx.runEngine([](tessavin::SessionEngine& engine,
                                                                           kit::Date now, double uptime) {
                                                              engine.emergencyEndRest(now, uptime);
                                                          });
                                                      })
                                : PanelButtons::plain("先去休息", [model] { model->showWrapUp = true; });
    column.push_back(PanelButtons::bottomRow(
        restButton, PanelButtons::plain("今天到这里", [model] { model->endDay(); }), DazirTheme::muted()));
    return column;
}

View PausedPanel::body() const
{
    return VStack(HAlign::leading, 21, elements());
}

} // namespace velmora
