#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// The natural size a sheet's content reports: a later size replaces an earlier one, except a zero size
/// (content not laid out yet), which is ignored.
struct ShellSheetSizeKey {
    static constexpr kit::Size defaultValue{0, 0};
    static kit::Size reduce(kit::Size current, kit::Size next);
};

/// Shows a sheet's content at a size that fits the main window (read from `shellWindowSize`): its
/// designed size while the window holds it, then less of its own side padding (down to 12 points a
/// side), then scrolling. `padding` is the side padding the content carries; `ideal` its expected size.
kit::View fitsShellWindow(kit::View content, double padding, kit::Size ideal);

} // namespace velmora
