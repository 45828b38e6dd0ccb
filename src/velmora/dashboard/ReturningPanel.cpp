/*
 * Builds the card that leads from a finished rest back into work. elements() takes the step to
 * show from continueStep() and the button label from continueTitle(), and adds the assessment row
 * only while the model asks for it. Actions that move the session on go through runEngine with the
 * current time and uptime, while assessment, wrap-up, a new intention and closing the day go
 * through the model.
 */
#include "velmora/dashboard/ReturningPanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/dashboard/PanelText.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>
#include <cstdint>

namespace velmora {

using namespace kit;

std::string ReturningPanel::continueStep(const tessavin::SessionSnapshot& snapshot)
{
    // The most specific text wins. With an empty next step and a first action of "open the draft",
    // that action is shown. The intention is returned without a test, so the result is empty when
    // all three are.
    if (!snapshot.nextStep.empty()) {
        return snapshot.nextStep;
    }
    if (!snapshot.firstAction.empty()) {
        return snapshot.firstAction;
    }
    return snapshot.intention;
}

std::string ReturningPanel::continueTitle(double nextWorkMinutes)
{
    // The record keeps work minutes within 1/60 to 240, so the cut is always a small whole number.
    const double whole = std::isfinite(nextWorkMinutes) ? std::trunc(nextWorkMinutes) : 0;
    // Truncation, not rounding: 25.9 gives 25 and 0.5 gives 0. NaN and infinity were replaced by 0
    // above because converting them to an integer is undefined in C++.
    return L10n::format("继续 {0} 分钟", static_cast<std::int64_t>(whole));
}

View ReturningPanel::assessmentRow() const
{
    const auto model = context.model;
    // Builds one action per answer. The optional carries three outcomes: true for done, false for
    // not quite, and nullopt for skipped, so skipping still reaches assessRound instead of just
    // being ignored.
    auto assess = [model](std::optional<bool> achieved) {
        return [model, achieved] { model->assessRound(achieved); };
    };
    return HStack(VAlign::center, 14,
                  {Text(L10n::text("这一轮：")),
                   Button(L10n::text("做到了"), assess(true)).foregroundColor(DazirTheme::sea()),
                   Button(L10n::text("还差一点"), assess(false)).foregroundColor(DazirTheme::sea()),
                   Button(L10n::text("跳过"), assess(std::nullopt))})
        .buttonStyle(PlainButtonStyle())
        .font(Font::system(12))
        .foregroundColor(DazirTheme::muted())
        .accessibilityIdentifier("roundAssessment");
}

std::vector<View> ReturningPanel::elements() const
{
    const auto ctx = context;
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();

    std::vector<View> column{PanelText::caption("欢迎回来"),
                             PanelText::headline(L10n::text("不用重新想，\n从这一小步继续。"), 30),
                             Text(continueStep(snapshot))
                                 .font(Font::system(16, FontWeight::medium))
                                 .lineSpacing(6)
                                 .foregroundColor(DazirTheme::sea())
                                 .fixedSize(false, true)};
    if (model->needsRoundAssessment()) {
        column.push_back(assessmentRow());
    }
    // The view is supplied from outside and sits between the assessment and the wrap-up link;
    // without it the column simply closes up.
    if (keepsakeLines) {
        column.push_back(*keepsakeLines);
    }
    column.push_back(PanelButtons::plain("补一句收尾", [model] { model->showWrapUp = true; })
                         .font(Font::system(12))
                         .foregroundColor(DazirTheme::muted()));
    // Built by hand instead of with PanelButtons::forward, because that helper would look the
    // title up as a key, and this one is already translated with its number filled in.
    column.push_back(
        Button(HStack({Text(continueTitle(model->nextWorkMinutes())), Spacer(), SymbolImage("arrow.right")}),
               [ctx] {
                   // The feedback condition is synced before the engine is told to return to work;
                   // keep this order.
                   ctx.model->syncFeedbackCondition();
                   ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now, double uptime) {
                       engine.returnToWork(now, uptime);
                   });
               })
            .buttonStyle(DazirButtonStyle{true})
            .accessibilityIdentifier("returnToWork"));
    column.push_back(PanelButtons::bottomRow(
        PanelButtons::plain("再休息 5 分钟",
                            [ctx] {
                                ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now,
                                                 double uptime) { engine.extendRest(5, now, uptime); });
                            })
            .accessibilityIdentifier("extendRest"),
        PanelButtons::plain("先放着",
                            [ctx] {
                                ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now,
                                                 double uptime) { engine.setAside(now, uptime); });
                            })
            .accessibilityIdentifier("setAside"),
        DazirTheme::sea()));
    column.push_back(PanelButtons::bottomRow(
        PanelButtons::plain("换一件事",
                            [model] { model->openIntention(std::nullopt, std::nullopt, std::nullopt); }),
        PanelButtons::plain("今天到这里", [model] { model->endDay(); }), DazirTheme::muted()));
    return column;
}

View ReturningPanel::body() const
{
    return VStack(HAlign::leading, 22, elements());
}

} // namespace velmora
