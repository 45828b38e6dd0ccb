/*
 * Builds the view pieces that settings sections are put together from, from the outer column down
 * to a single stepper row. The functions keep no state: texts and sizes come in as arguments, and
 * an editable value comes in as the caller's binding.
 */
#include "velmora/settings/SettingsSection.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/settings/WholeNumberLabel.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora::SettingsSection {

kit::View column(double spacing, std::vector<kit::View> rows, std::optional<double> baseFont)
{
    using namespace kit;
    // The very large maximum width lets the column fill whatever its parent offers, while the rows
    // stay at the leading edge.
    View stack = VStack(HAlign::leading, spacing, std::move(rows))
                     .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})
                     .foregroundColor(DazirTheme::paper());
    return baseFont ? stack.font(Font::system(*baseFont)) : stack;
}

kit::View divider()
{
    using namespace kit;
    return Shape::rectangle()
        .fill(DazirTheme::line())
        .frame(FrameBounds{.maxWidth = 1e9, .minHeight = 1, .maxHeight = 1});
}

kit::View note(const std::string& text, double size, double lineSpacing)
{
    using namespace kit;
    View t = Text(text).font(Font::system(size)).foregroundColor(DazirTheme::muted()).fixedSize(false, true);
    return lineSpacing > 0 ? t.lineSpacing(lineSpacing) : t;
}

kit::View labelledRow(const std::string& label, kit::View control, double width)
{
    using namespace kit;
    // The spacer takes up the leftover width, so controls of equal `width` line up at the trailing
    // edge.
    return HStack(VAlign::center, std::nullopt, {Text(label), Spacer(), control.frame(width, std::nullopt)});
}

kit::View valueStepper(const std::string& label, std::string_view templateKey, kit::Binding<double> value,
                       double minimum, double maximum)
{
    // Formatted once per build, so a stepped value shows up in words when the caller's view is
    // built again.
    const std::string shown = WholeNumberLabel::format(templateKey, value.get());
    return kit::Stepper(kit::Text(shown), std::move(value), minimum, maximum, 1)
        .accessibilityLabel(label)
        .accessibilityValue(shown);
}

} // namespace velmora::SettingsSection
