#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The shapes every settings section repeats: a leading column over a divider in the line colour, and
/// the muted notes that wrap onto as many lines as they need.
namespace SettingsSection {

/// A leading-aligned column in `DazirTheme.paper`; `baseFont` sets the system font size its texts default to.
kit::View column(double spacing, std::vector<kit::View> rows, std::optional<double> baseFont = 13);
/// A one-point rule in `DazirTheme.line` across the section.
kit::View divider();
/// An explanatory note in the muted colour, wrapping, never truncated vertically.
kit::View note(const std::string& text, double size = 11, double lineSpacing = 0);
/// A row of a label, a flexible space and `control` at `width` points.
kit::View labelledRow(const std::string& label, kit::View control, double width);
/// A stepper that shows its value in words (`templateKey`, "{0} 分钟", with the whole part of the value);
/// assistive tools read it by the `label` of its row, the words as its value.
kit::View valueStepper(const std::string& label, std::string_view templateKey, kit::Binding<double> value,
                       double minimum, double maximum);

} // namespace SettingsSection
} // namespace velmora
