/*
 * Builds the labels over the world afresh from the view's state at each call; caption, boundary
 * notice and failure text are tested independently, so several can appear at once, in that order.
 */
#include "velmora/shell/MainWindowWorld.hpp"

#include <algorithm>

namespace velmora {
namespace {

constexpr double noticeBottomMargin = 64;
constexpr double noticeWidthShare = 0.7;
constexpr double failureWidthLimit = 440;

} // namespace

kit::UnderlayOverlay MainWindowWorld::overlayOf(const DazirMetalView& view)
{
    const double width = view.boundsWidth();
    const double height = view.boundsHeight();
    kit::UnderlayOverlay overlay;
    // With a view 800 high, a caption 20 high whose lower corner is at y 100 gets its top at 800 -
    // 100 - 20 = 680.
    if (const auto& caption = view.echoCaption(); caption && !caption->hidden) {
        // The view keeps the caption's lower left corner with y up.
        overlay.labels.push_back({caption->text,
                                  kit::UnderlayOverlay::Style::caption,
                                  {caption->origin.x, height - caption->origin.y - caption->height,
                                   caption->width, caption->height}});
    }
    if (view.boundaryShown().value_or(false)) {
        // In a view 1000 wide the notice is 700 wide and starts at x 150; a view lower than the
        // margin gives it height 0, not a negative one.
        const double noticeWidth = width * noticeWidthShare;
        overlay.labels.push_back(
            {DazirMetalView::boundaryNoticeText(),
             kit::UnderlayOverlay::Style::notice,
             {(width - noticeWidth) / 2, 0, noticeWidth, std::max(0.0, height - noticeBottomMargin)}});
    }
    if (const auto& failure = view.failureText()) {
        // A view 1000 wide gives 440, starting at x 280; one 300 wide is filled from edge to edge.
        const double failureWidth = std::min(width, failureWidthLimit);
        overlay.labels.push_back({*failure,
                                  kit::UnderlayOverlay::Style::failure,
                                  {(width - failureWidth) / 2, 0, failureWidth, height}});
    }
    return overlay;
}

} // namespace velmora
