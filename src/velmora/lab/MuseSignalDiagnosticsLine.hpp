#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/Font.hpp"
#include "kit/ui/View.hpp"

#include <optional>
#include <string>

namespace velmora::diagnostics {

/// A line of the signal-chain page in the system font; without a colour it keeps the lab's foreground.
kit::View line(std::string text, double size, std::optional<kit::Color> colour = std::nullopt,
               kit::FontWeight weight = kit::FontWeight::regular);

/// A line in the monospaced design, muted: versions, counts and codes shown verbatim.
kit::View mono(std::string text, double size);

} // namespace velmora::diagnostics
