/*
 * Writes a window frame to the preferences as four numbers in one string and reads it back,
 * refusing text that is not exactly four finite numbers with a positive width and height.
 * `onScreen` uses no preferences: it moves a given frame only when too little of it would show.
 */
#include "velmora/shell/WindowFrameKeeper.hpp"

#include "kit/foundation/Defaults.hpp"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace velmora::WindowFrameKeeper {

namespace {

constexpr double screenInset = 80;

} // namespace

std::optional<kit::Rect> restore(const kit::Defaults& defaults)
{
    const std::optional<std::string> stored = defaults.stringValue(frameKey);
    if (!stored) {
        return std::nullopt;
    }
    std::istringstream in(*stored);
    // The classic locale, set in `keep` too, fixes the decimal point and leaves out digit
    // grouping, so the text reads back under a different global locale.
    in.imbue(std::locale::classic());
    double sides[4];
    for (double& side : sides) {
        if (!(in >> side) || !std::isfinite(side)) {
            return std::nullopt;
        }
    }
    std::string rest;
    if (in >> rest || sides[2] <= 0 || sides[3] <= 0) {
        return std::nullopt;
    }
    return kit::Rect{sides[0], sides[1], sides[2], sides[3]};
}

void keep(kit::Defaults& defaults, const kit::Rect& frame)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << frame.x << ' ' << frame.y << ' ' << frame.width << ' ' << frame.height;
    defaults.setString(frameKey, out.str());
}

kit::Rect onScreen(const kit::Rect& frame, const std::vector<kit::Rect>& screens)
{
    if (screens.empty()) {
        return frame;
    }
    // An 800-wide frame at x = -730 has its inset end at -10, missing a screen that starts at 0. A
    // side of 160 or less leaves no inset, so that frame is centred.
    const kit::Rect inset{frame.x + screenInset, frame.y + screenInset, frame.width - 2 * screenInset,
                          frame.height - 2 * screenInset};
    for (const kit::Rect& screen : screens) {
        if (inset.width > 0 && inset.height > 0 && inset.intersects(screen)) {
            return frame;
        }
    }
    const kit::Rect& main = screens.front();
    return {main.x + (main.width - frame.width) / 2, main.y + (main.height - frame.height) / 2, frame.width,
            frame.height};
}

} // namespace velmora::WindowFrameKeeper
