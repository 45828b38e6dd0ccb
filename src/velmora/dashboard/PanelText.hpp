#pragma once

#include "kit/ui/Font.hpp"
#include "kit/ui/View.hpp"

#include <string>
#include <string_view>

namespace velmora {

/// The text shapes the round panels repeat: a translated caption, a headline in the display font and
/// a line of body text. Keys are the Chinese texts; the user's own texts go in as written.
namespace PanelText {

/// `L10n::text(key)` in the caption look.
kit::View caption(std::string_view key);
/// A text in the display font of `size`, line spacing 8, in paper, free to grow vertically.
kit::View headline(const std::string& text, double size);
/// A text in the system font of `size`, with `lineSpacing`, in `color`, free to grow vertically.
kit::View body(const std::string& text, double size, double lineSpacing, kit::Color color);

} // namespace PanelText

} // namespace velmora
