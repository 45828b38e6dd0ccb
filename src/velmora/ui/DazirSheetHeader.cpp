#include "velmora/ui/DazirSheetHeader.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/QuietIconButton.hpp"

namespace velmora {

kit::View DazirSheetHeader::body() const
{
    using namespace kit;
    return VStack(
        HAlign::leading, 11,
        {HStack(VAlign::top, std::nullopt,
                // A title longer than the row (English, a narrow window) wraps rather than ending in
                // an ellipsis.
                {Text(title)
                     .font(DazirTheme::displayFont(30))
                     .foregroundColor(DazirTheme::paper())
                     .fixedSize(false, true)
                     // The heading names the sheet it tops for assistive tools.
                     .accessibilityAddTraits(AccessibilityTrait::header),
                 Spacer(), closeButton(close)}),
         Text(subtitle).font(Font::system(13)).lineSpacing(5).foregroundColor(DazirTheme::muted())});
}

kit::View DazirSheetHeader::closeButton(std::function<void()> close)
{
    return kit::View(QuietIconButton{"xmark", L10n::text("关闭"), false, std::move(close)})
        .keyboardShortcut(kit::KeyboardShortcut::cancelAction());
}

} // namespace velmora
