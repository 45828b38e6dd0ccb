/*
 * Builds the window's top bar as two capsules pushed apart by a spacer. body() reads the compact
 * flag once and passes it to both sides, so they shrink together: compact drops the name, the day,
 * the two sheet openers and the divider, and leaves the icon buttons. Button actions write
 * straight to the shared model or to the expanded state. They capture copies of those handles and
 * never this, so they don't depend on the HeaderBar value outliving the build.
 */
#include "velmora/dashboard/HeaderBar.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/HeaderDay.hpp"
#include "velmora/viewkit/ShortcutHint.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/QuietIconButton.hpp"

namespace velmora {

using namespace kit;

namespace {

View sheetOpener(const std::string& title, const char* symbol, std::function<void()> action)
{
    return Button(HStack(VAlign::center, 6, {SymbolImage(symbol), Text(title)})
                      .font(Font::system(12))
                      .foregroundColor(DazirTheme::secondaryOnScrim())
                      .padding(8, 0)
                      .contentShape(Shape::rectangle()),
                  std::move(action))
        .buttonStyle(PlainButtonStyle());
}

} // namespace

bool HeaderBar::planetAnimates() const
{
    const auto& model = *context.model;
    return !model.reducedMotion.get() && !inputs.systemReduceMotion && model.isWindowVisible.get();
}

View HeaderBar::identityCapsule(bool compact) const
{
    std::vector<View> row;
    // An empty std::function throws when called, so the optional mark is tested first. The
    // animation decision is made here and passed in as a plain bool.
    if (planetMark) {
        row.push_back(planetMark(planetAnimates()));
    }
    if (!compact) {
        // Letter spacing follows the resolved language: 0.5 for "en", 5 for any other.
        const bool english = L10n::resolvedLanguage() == "en";
        row.push_back(Text(L10n::text("Sorelle"))
                          .font(Font::system(21, FontWeight::light))
                          .tracking(english ? 0.5 : 5)
                          .foregroundColor(DazirTheme::paper()));
        row.push_back(Text(HeaderDay::formatted(context.model->now.get(), context.calendar))
                          .font(Font::system(12))
                          .foregroundColor(DazirTheme::secondaryOnScrim())
                          .padding(EdgeInsets{0, 4, 0, 0}));
    }
    return HStack(VAlign::center, 12, row)
        .padding(EdgeInsets{6, 8, 6, compact ? 8.0 : 16.0})
        .background(Shape::capsule().fill(DazirTheme::scrim()));
}

View HeaderBar::actionCapsule(bool compact) const
{
    const auto model = context.model;
    const auto expanded = inputs.expanded;
    std::vector<View> row;
    // The divider belongs to the two openers and is added with them, so a compact bar doesn't
    // start with a stray line.
    if (!compact) {
        row.push_back(sheetOpener(L10n::text("生活足迹"), "sparkles", [model] {
                          model->showFootprints = true;
                      }).focused(inputs.shellFocused));
        row.push_back(sheetOpener(L10n::text("今日回顾"), "moon", [model] { model->openReview(); }));
        row.push_back(Shape::rectangle().fill(DazirTheme::line()).frame(1, 22).padding(4, 0));
    }
    // The collapse button is present only while the panel is expanded. Its action can only set the
    // state to false, so opening the panel has to happen elsewhere.
    if (expanded.get()) {
        row.push_back(View(QuietIconButton{"arrow.down.right.and.arrow.up.left", L10n::text("收起面板"),
                                           false, [expanded] { expanded.set(false); }})
                          .accessibilityIdentifier("collapseShellPanel"));
    }
    row.push_back(QuietIconButton{"slider.horizontal.3", L10n::text("设置"), false,
                                  [model] { model->showSettings = true; }});
    // The shortcut is the menu command's; the header installs none itself.
    row.push_back(QuietIconButton{"viewfinder", ShortcutHint::text("只看世界 · ⇧⌘H"), false,
                                  [model] { model->hideInterface = true; }});
    if (toolsButton) {
        row.push_back(toolsButton(compact));
    }
    // The wider leading padding, 12 against 4, applies when the row begins with a text opener
    // rather than an icon button.
    return HStack(VAlign::center, 7, row)
        .padding(EdgeInsets{4, compact ? 4.0 : 12.0, 4, 4})
        .background(Shape::capsule().fill(DazirTheme::scrim()));
}

View HeaderBar::body() const
{
    const bool compact = inputs.isCompact();
    return HStack(VAlign::center, compact ? 8.0 : 18.0,
                  {identityCapsule(compact), Spacer(), actionCapsule(compact)});
}

} // namespace velmora
