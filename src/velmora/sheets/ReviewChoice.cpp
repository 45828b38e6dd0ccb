/*
 * Shows a question beside a segmented picker that writes the answer straight into the binding.
 */
#include "velmora/sheets/ReviewChoice.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View ReviewChoice::body() const
{
    using namespace kit;
    // Unset is a segment of its own, so an answer can be taken back, and "否" stores false, which
    // stays distinct from no answer.
    const std::vector<std::pair<std::optional<bool>, std::string>> segments{
        {std::nullopt, L10n::text("不记录")}, {true, L10n::text("是")}, {false, L10n::text("否")}};
    // The picker's identity follows the language, so its segment titles are rebuilt with it.
    return HStack(VAlign::center, std::nullopt,
                  {Text(title).font(Font::system(12)).foregroundColor(DazirTheme::paper()), Spacer(),
                   Picker<std::optional<bool>>("", value, segments, PickerStyle::segmented)
                       .accessibilityLabel(title)
                       .frame(pickerWidth, std::nullopt)
                       .id("choice-" + L10n::resolvedLanguage())});
}

} // namespace velmora
