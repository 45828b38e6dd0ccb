/*
 * Builds the information button and chooses, at the click, who shows the explanation. A presenter
 * found in the environment receives the text; without one the button flips its own `open` state,
 * which drives both the symbol's look and the popover.
 */
#include "velmora/ui/DazirInfoButton.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

const kit::EnvironmentKey<DazirInfoPresenter> dazirInfoPresenter{};

kit::View DazirInfoButton::body() const
{
    using namespace kit;
    // The component's callback keeps its own copy of the text, so it does not depend on this
    // struct staying alive.
    const std::string text = this->text;
    return Component("DazirInfoButton", [text](ViewContext& ctx) {
        auto open = ctx.state<bool>("open", false);
        const DazirInfoPresenter presentInfo = ctx.environment().get(dazirInfoPresenter);
        View label = SymbolImage(open.get() ? "info.circle.fill" : "info.circle")
                         .font(Font::system(13))
                         .foregroundColor(open.get() ? DazirTheme::sea() : DazirTheme::muted())
                         .frame(24, 24)
                         .contentShape(Shape::rectangle());
        // Equal minimum and maximum widths pin the text at 252, and the fixed vertical size lets
        // it wrap to its full height; with 16 of padding at each side the popover's content is 284
        // wide.
        View explanation =
            Text(text)
                .font(Font::system(12))
                .lineSpacing(3)
                .foregroundColor(DazirTheme::paper())
                .fixedSize(false, true)
                .frame(FrameBounds{.minWidth = 252, .maxWidth = 252, .alignment = Alignment::leading()})
                .padding(16);
        return Button(label,
                      [presentInfo, open, text] {
                          // Returning here leaves `open` untouched, so the popover does not appear
                          // beside the presenter's own display and the symbol stays unfilled.
                          if (presentInfo) {
                              presentInfo(text);
                              return;
                          }
                          open.set(!open.get());
                      })
            .buttonStyle(PlainButtonStyle())
            .help(text)
            .accessibilityLabel(L10n::text("说明"))
            .accessibilityHint(text)
            .popover(open.binding(), Edge::bottom, explanation, Paint(DazirTheme::ink()));
    });
}

} // namespace velmora
