/*
 * Lays out the chrome as one column: a top slot, a middle row, a flexible spacer and the bottom
 * bar. The ShellChrome value passed down decides which of the optional parts appear, and the
 * session column also looks at the phase in the model's snapshot. Compactness and window width set
 * the paddings and column widths. The contents come from the slot fillers; the code here only
 * places and sizes them.
 */
#include "velmora/shell/DashboardView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/viewkit/ShortcutHint.hpp"
#include "velmora/shell/ShellLabOverlay.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/QuietIconButton.hpp"

#include <algorithm>
#include <limits>

namespace velmora {

using tessavin::SessionPhase;

namespace {

// Used by the outer column and by the width limits in middleSlot and sessionColumn. They have to
// agree, or a panel would no longer fit the space left inside the padding.
double sidePadding(bool compact)
{
    return compact ? 16 : 34;
}

} // namespace

kit::View DashboardView::shell(const ShellChrome& chrome)
{
    const bool compact = state_.compact();
    kit::View bottom = kit::HStack(kit::VAlign::bottom, 18, {slot(slots_.bottomBar, chrome)})
                           .font(kit::Font::system(11))
                           .buttonStyle(kit::PlainButtonStyle())
                           .padding(kit::EdgeInsets{14, 0, 0, 0});
    // The spacer takes the free height, so the bottom bar stays at the lower edge even when the
    // middle slot is empty.
    kit::View column = kit::VStack({topSlot(chrome), middleSlot(chrome), kit::Spacer(0), bottom}, 0)
                           .padding(kit::EdgeInsets{compact ? 12.0 : 25.0, sidePadding(compact),
                                                    compact ? 12.0 : 22.0, sidePadding(compact)});
    return column.animation(chromeAnimation(), chrome);
}

std::optional<kit::Animation> DashboardView::chromeAnimation() const
{
    if (reduceMotion()) {
        return std::nullopt;
    }
    return kit::Animation::easeOut(0.25);
}

// The header takes precedence: the button that brings the interface back is considered only when
// there is no top bar.
kit::View DashboardView::topSlot(const ShellChrome& chrome)
{
    if (chrome.topBar) {
        return kit::HStack(kit::VAlign::center, state_.compact() ? 8 : 18, {slot(slots_.header, chrome)})
            .accessibilityIdentifier("shellHeader");
    }
    if (chrome.showInterfaceButton) {
        AppModel& model = model_;
        // Writes the model, not the window's state. The subscription in observeModel merely
        // records this change, since it reacts only to hiding.
        kit::View button = QuietIconButton{"sidebar.left", ShortcutHint::text("显示界面 · ⇧⌘H"), false,
                                           [&model] { model.hideInterface = false; }};
        return kit::HStack({button.accessibilityIdentifier("showInterface"), kit::Spacer()});
    }
    return kit::EmptyView();
}

kit::View DashboardView::middleSlot(const ShellChrome& chrome)
{
    if (!chrome.sessionPanel && !chrome.lab) {
        return kit::EmptyView();
    }
    const bool compact = state_.compact();
    const double width = state_.windowSize.width;
    std::vector<kit::View> row;
    if (chrome.sessionPanel) {
        row.push_back(sessionColumn(chrome));
    }
    if (chrome.lab) {
        // Takes the width inside the side padding, at most 326: a compact window 320 wide gives
        // 320 − 32 = 288. The inner max keeps the width from going negative in a window narrower
        // than its paddings.
        row.push_back(
            ShellLabOverlay(model_, slot(slots_.labPanel, chrome))
                .frame(std::min(std::max(width - 2 * sidePadding(compact), 0.0), 326.0), std::nullopt)
                .padding(kit::EdgeInsets{compact ? 8.0 : 28.0, 0, 0, 0}));
    } else if (chrome.sessionPanel && !compact) {
        // The caption stands beside the session column only when the lab does not take that place
        // and the window is not compact.
        row.push_back(slot(slots_.worldCaption, chrome).padding(kit::EdgeInsets{38, 0, 0, 12}));
    }
    // The column hugs the leading edge; the world shows to its trailing side.
    row.push_back(kit::Spacer(0));
    return kit::HStack(kit::VAlign::top, 24, std::move(row));
}

kit::View DashboardView::sessionColumn(const ShellChrome& chrome)
{
    const bool compact = state_.compact();
    const SessionPhase phase = model_.snapshot.get().phase;
    std::vector<kit::View> items;
    // The slot is tested here although slot() copes with an unfilled one: otherwise an empty panel
    // and its 20-point gap would remain.
    if (phase != SessionPhase::resting && slots_.sessionPanel) {
        items.push_back(dazirPanel(slot(slots_.sessionPanel, chrome)));
    }
    if (isWorking() && model_.snapshot.get().alignmentPrompt && slots_.directionCheck) {
        // The direction check brings its own panel surface.
        items.push_back(kit::VStack(kit::HAlign::leading, 14, {slot(slots_.directionCheck, chrome)}));
    }
    // The task list belongs to these four phases, so it is absent during work, wrap-up and rest.
    const bool listsTasks = phase == SessionPhase::idle || phase == SessionPhase::returning ||
                            phase == SessionPhase::paused || phase == SessionPhase::ended;
    if (!isWorking() && listsTasks && slots_.taskList) {
        items.push_back(kit::VStack(kit::HAlign::leading, 17, {slot(slots_.taskList, chrome)}).padding(7, 0));
    }
    // At most 354 wide: a regular window of 1000 leaves 932 and is capped, while a compact one of
    // 380 gives 348.
    const double width = std::min(std::max(state_.windowSize.width - 2 * sidePadding(compact), 0.0), 354.0);
    return kit::ScrollView(
               kit::VStack(kit::HAlign::leading, 20, std::move(items))
                   .padding(kit::EdgeInsets{compact ? 16.0 : 28.0, 0, (compact ? 16.0 : 28.0) + 4, 0}))
        .frame(width, std::nullopt)
        .accessibilityIdentifier("sessionColumn");
}

} // namespace velmora
