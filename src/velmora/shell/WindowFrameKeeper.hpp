#pragma once

#include "kit/ui/Geometry.hpp"

#include <optional>
#include <vector>

namespace kit {
class Defaults;
}

namespace velmora::WindowFrameKeeper {

/// The key the main window's frame is kept under, in the instance's preferences suite, as the text
/// "x y width height" in screen points.
inline constexpr const char* frameKey = "Velmora.Dazir.World";

/// The kept frame; none when nothing usable is stored (a missing key, another type, a malformed,
/// non-finite or empty frame), which leaves the window at its default place.
std::optional<kit::Rect> restore(const kit::Defaults& defaults);
void keep(kit::Defaults& defaults, const kit::Rect& frame);
/// The frame itself when, shrunk by 80 points a side, it still meets a screen's available area;
/// otherwise the same size centred on the first screen. No screens: the frame as it is.
kit::Rect onScreen(const kit::Rect& frame, const std::vector<kit::Rect>& screens);

} // namespace velmora::WindowFrameKeeper
