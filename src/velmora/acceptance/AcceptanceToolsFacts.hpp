#pragma once

#include "kit/ui/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// What a tools scene's geometry report is made of: the harness's values, the window that was
/// photographed, the picture and the visible popovers, as the capture found them. Sizes are in points.
struct AcceptanceToolsFacts {
    struct Window {
        int number = 0;
        kit::Rect frame;
        /// The content's bounds (B); none when the window has no content.
        std::optional<kit::Size> contentBounds;
        /// The usable content below any title bar (L); the same as B where the desktop draws the frame.
        kit::Size usableContent;
        kit::Size contentMinimum;
    };
    struct Popover {
        int number = 0;
        std::string className;
        kit::Rect frame;
        bool isMainWindowChild = false;
        int parentNumber = -1; ///< −1: no parent
    };

    std::string scene; ///< as captured, "-hover" included
    std::string toolsPage;
    kit::Size requested;
    int openRequests = 0;
    std::optional<Window> window;
    bool saved = false;
    /// The picture's pixel size, when there is one.
    std::optional<std::pair<int, int>> imagePixels;
    std::vector<Popover> popovers;
};

} // namespace velmora
