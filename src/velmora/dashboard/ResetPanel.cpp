/*
 * Walks the user through a short fixed sequence and then offers the exits. The position lives in
 * inputs.resetStep, outside the panel: elements() reads it through step(), and the buttons write
 * it back. Until the last step only that counter changes; the engine and model are called from the
 * final choices.
 */
#include "velmora/dashboard/ResetPanel.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/BreathingMark.hpp"
#include "velmora/dashboard/PanelButtons.hpp"
#include "velmora/dashboard/PanelText.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <algorithm>
#include <array>

namespace velmora {

using namespace kit;

namespace {

struct ResetStepText {
    const char* title;
    const char* line;
};

constexpr std::array<ResetStepText, 4> resetSteps{{
    {"先停在这里。", "这一轮已经暂停。现在不需要解决所有事情。"},
    {"起身，喝一点水。", "离开椅子，松开肩膀。也可以直接跳过这一步。"},
    {"自然地呼吸。", "按自己的节奏，待一会儿。更短一些也可以。"},
    {"眼前，哪一件\n最重要？", "回到原来的事、换一件，或者今天收工。"},
}};

// Index of the last entry in resetSteps. It is also the upper bound in step(), so it keeps the
// array access in range and must change with the table, as must the "/ 4" in the caption.
constexpr int choiceStep = 3;

} // namespace

int ResetPanel::step() const
{
    // A stored -1 is read as 0 and a stored 7 as 3; the stored value itself is left alone.
    return std::clamp(inputs.resetStep.get(), 0, choiceStep);
}

std::vector<View> ResetPanel::elements() const
{
    const auto ctx = context;
    const auto model = context.model;
    const auto resetStep = inputs.resetStep;
    const int current = step();
    const auto& text = resetSteps[std::size_t(current)];

    std::vector<View> column{Text(L10n::format("重新安顿 · {0} / 4", current + 1)).modifier(eyebrow),
                             PanelText::headline(L10n::text(text.title), 30),
                             PanelText::body(L10n::text(text.line), 14, 7, DazirTheme::muted())};
    if (current == 2) {
        column.push_back(BreathingMark{model->reducedMotion.get() || inputs.systemReduceMotion});
    }
    if (current < choiceStep) {
        // current is below 3 here, so the new value is at most 3, the choice step.
        column.push_back(PanelButtons::styled(current == 2 ? "准备好了" : "下一步", true,
                                              [resetStep, current] { resetStep.set(current + 1); }));
        column.push_back(PanelButtons::plain("跳到选择", [resetStep] { resetStep.set(choiceStep); })
                             .font(Font::system(12))
                             .foregroundColor(DazirTheme::muted()));
        return column;
    }
    column.push_back(PanelButtons::styled("回到原来的事", true, [ctx] {
        ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now, double uptime) {
            engine.finishReset(true, now, uptime);
        });
    }));
    column.push_back(PanelButtons::styled("换一件事", false, [ctx] {
        // The reset is left first, and only then is the intention opened with nothing filled in.
        ctx.runEngine([](tessavin::SessionEngine& engine, kit::Date now, double uptime) {
            engine.leaveReset(now, uptime);
        });
        ctx.model->openIntention(std::nullopt, std::nullopt, std::nullopt);
    }));
    column.push_back(
        PanelButtons::plain("今天到这里", [model] { model->endDay(); }).foregroundColor(DazirTheme::muted()));
    return column;
}

View ResetPanel::body() const
{
    return VStack(HAlign::leading, 23, elements());
}

} // namespace velmora
