#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

/// Button shapes the round panels share.
namespace PanelButtons {

/// A `DazirButtonStyle` button whose label is the translated title, a spacer and `symbol`.
kit::View forward(const std::string& title, const char* symbol, bool prominent, std::function<void()> action);
/// A `DazirButtonStyle` button with the translated title.
kit::View styled(const std::string& title, bool prominent, std::function<void()> action);
/// A plain text button with the translated title.
kit::View plain(const std::string& title, std::function<void()> action);
/// A row of plain buttons, leading one and trailing one apart, in system font 12 and `color`.
kit::View bottomRow(kit::View leading, kit::View trailing, kit::Color color);

} // namespace PanelButtons

} // namespace velmora
