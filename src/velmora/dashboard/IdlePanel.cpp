/*
 * Builds the card shown when no round is running, from one read of the model's snapshot.
 * elements() decides which entries appear and in what order, the private line builders make the
 * conditional ones, and body() only stacks the result. Starting goes through model->openIntention,
 * whose three optional arguments carry a task id, a length in minutes and a prepared text; each
 * button fills in only what it knows. Removing a task is the one action here that goes through the
 * engine.
 */
#include "velmora/dashboard/IdlePanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/dashboard/PanelText.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;
using tessavin::SessionPhase;

std::optional<IdlePanel::CarriedTask> IdlePanel::longCarriedTask() const
{
    const auto& snapshot = context.model->snapshot.get();
    for (const auto& task : snapshot.tasks) {
        if (task.isComplete) {
            continue;
        }
        const int days = snapshot.carriedDays(task, context.calendar);
        // A task at 2 days is passed over and one at 3 is taken. The search stops at the first
        // match, so a later task carried for 9 days is not shown while an earlier one qualifies.
        if (days > 2) {
            return CarriedTask{task, days};
        }
    }
    return std::nullopt;
}

std::string IdlePanel::carriedStepPrefix(const tessavin::CarriedFirstStep& step) const
{
    const auto& snapshot = context.model->snapshot.get();
    // The day before may have no key. The optional is tested before it is compared, and without a
    // key the prefix falls back to the "last time" wording.
    const auto yesterday = snapshot.dayKeyBefore(snapshot.dayKey, context.calendar);
    return L10n::text(yesterday && *yesterday == step.dayKey ? "昨晚留下：" : "上次留下：");
}

View IdlePanel::carriedStepLine(const tessavin::CarriedFirstStep& step) const
{
    const auto model = context.model;
    // The text is copied because the button's action runs after this call has returned, when the
    // step reference may no longer be valid.
    const std::string text = step.text;
    View label =
        HStack(VAlign::top, 9,
               {SymbolImage("moon").foregroundColor(DazirTheme::sand()),
                Text(carriedStepPrefix(step) + text)
                    .lineLimit(3)
                    .multilineTextAlignment(TextAlignment::leading)
                    .fixedSize(false, true),
                Spacer(0),
                SymbolImage("arrow.right").font(Font::system(11)).foregroundColor(DazirTheme::sea())})
            .font(Font::system(13))
            .lineSpacing(5)
            .foregroundColor(DazirTheme::paper())
            .contentShape(Shape::rectangle());
    // Only the third argument is set: the step's words are handed over without tying them to a
    // task or a length.
    return Button(label, [model, text] { model->openIntention(std::nullopt, std::nullopt, text); })
        .buttonStyle(PlainButtonStyle())
        .help(L10n::text("从这一步开始"))
        .accessibilityIdentifier("startCarriedStep");
}

View IdlePanel::nextStepLine(const std::string& nextStep) const
{
    return HStack(VAlign::top, 9,
                  {SymbolImage("bookmark").foregroundColor(DazirTheme::sea()),
                   Text(L10n::text("留给下次：") + nextStep).lineLimit(3).fixedSize(false, true)})
        .font(Font::system(12))
        .lineSpacing(5)
        .foregroundColor(DazirTheme::muted());
}

View IdlePanel::carriedTaskLine(const CarriedTask& carried) const
{
    const auto model = context.model;
    const auto ctx = context;
    const auto draft = inputs.taskDraft;
    // The argument refers to a local of elements(), so the actions below capture their own copies
    // of the id and title instead of the reference. The first opens the intention for this task
    // with 5 minutes, the second puts "title · " into the task draft and leaves the task in the
    // list, and the third removes the task.
    const tessavin::DailyTask task = carried.task;
    return VStack(
               HAlign::leading, 8,
               {Text(L10n::format("这件事带了 {0} 天：", carried.days) + task.title)
                    .lineLimit(2)
                    .fixedSize(false, true),
                HStack(VAlign::center, 16,
                       {Button(L10n::text("缩小一步"),
                               [model, id = task.id] { model->openIntention(id, 5.0, std::nullopt); }),
                        Button(L10n::text("拆开"), [draft, title = task.title] { draft.set(title + " · "); }),
                        Button(L10n::text("放下"),
                               [ctx, id = task.id] {
                                   // The inner lambda borrows id from the button's closure, so it
                                   // must be used only during the runEngine call and not stored.
                                   ctx.runEngine([&id](tessavin::SessionEngine& engine, kit::Date, double) {
                                       engine.removeTask(id);
                                   });
                               })})
                    .foregroundColor(DazirTheme::sea())})
        .font(Font::system(12))
        .lineSpacing(4)
        .foregroundColor(DazirTheme::muted())
        .buttonStyle(PlainButtonStyle());
}

std::vector<View> IdlePanel::elements() const
{
    const auto model = context.model;
    const auto& snapshot = model->snapshot.get();
    const bool ended = snapshot.phase == SessionPhase::ended;
    const auto carried = snapshot.pendingCarriedStep();

    std::vector<View> column;
    if (carried) {
        column.push_back(carriedStepLine(*carried));
    }
    // caption() and the PanelButtons helpers translate their key themselves, while headline(),
    // body() and Button take finished text. That is why only some of the strings here are wrapped
    // in L10n::text.
    column.push_back(PanelText::caption(ended ? "今日，慢慢收岸" : "此刻，留给一件事"));
    column.push_back(PanelText::headline(
        L10n::text(ended ? "今天，\n可以到这里。" : "不必整理好一切，\n也可以开始。"), 32));
    column.push_back(PanelText::body(L10n::text(ended ? "做过的事已经留下痕迹。\n剩下的，明天再继续。"
                                                      : "选一件眼前重要的事。\n只走第一步，就已经在路上。"),
                                     13, 7, DazirTheme::muted()));
    column.push_back(
        PanelButtons::forward(ended ? "再开始一小段" : "开始今天的一件事", "arrow.right", true, [model] {
            model->openIntention(std::nullopt, std::nullopt, std::nullopt);
        }).accessibilityIdentifier("startSession"));
    column.push_back(PanelButtons::styled("先做 5 分钟", false, [model] {
                         model->openIntention(std::nullopt, 5.0, std::nullopt);
                     }).accessibilityIdentifier("startSmall"));
    column.push_back(
        HStack(VAlign::center, 18,
               {Button(L10n::text("先休息一会儿"), [model] { model->showRecovery = true; })
                    .accessibilityIdentifier("startRecovery"),
                Spacer(0), Button(L10n::text("只在海边待着"), [model] { model->hideInterface = true; })})
            .buttonStyle(PlainButtonStyle())
            .font(Font::system(12))
            .foregroundColor(DazirTheme::sea()));
    // A carried step takes precedence: with one at the top of the column, the snapshot's own next
    // step is left out, so the card never shows both.
    if (!snapshot.nextStep.empty() && !carried) {
        column.push_back(nextStepLine(snapshot.nextStep));
    }
    if (const auto task = longCarriedTask()) {
        column.push_back(carriedTaskLine(*task));
    }
    return column;
}

View IdlePanel::body() const
{
    return VStack(HAlign::leading, 22, elements());
}

} // namespace velmora
