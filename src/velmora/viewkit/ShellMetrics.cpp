/*
 * Pure geometry that turns a window size into panel frames, header clearance and sheet sizes,
 * keeping no state between calls. Both panel functions first pass the window through marginsOf,
 * which zeroes negative or non-finite sides and shrinks the margins of tiny ones. The two sheet
 * functions share one padding allowance, so content exactly as wide as the room offered does not
 * scroll sideways.
 */
#include "velmora/viewkit/ShellMetrics.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::ShellMetrics {

namespace {

// A side that is negative or not a number counts as nothing.
double usableSide(double side)
{
    return std::isfinite(side) && side > 0 ? side : 0;
}

struct Margins {
    double w, h, mx, my;
};

Margins marginsOf(kit::Size window)
{
    const double w = usableSide(window.width), h = usableSide(window.height);
    // Half the side caps the margin, so two margins never exceed it: a side of 20 gets 10.
    return {w, h, std::min(w / 2, 16.0), std::min(h / 2, 16.0)};
}

} // namespace

bool isCompact(kit::Size window)
{
    return window.width < compactWidth || window.height < compactHeight;
}

kit::Rect bottomTrailingPanelFrame(kit::Size window, kit::Size ideal)
{
    const Margins m = marginsOf(window);
    const double width = std::min(std::max(m.w - 2 * m.mx, 0.0), ideal.width);
    const double height = std::min(std::max(m.h - 2 * m.my, 0.0), ideal.height);
    return {m.w - m.mx - width, m.h - m.my - height, width, height};
}

double belowHeader(kit::Size window)
{
    return isCompact(window) ? 66 : 82;
}

kit::Rect toolsPanelFrame(kit::Size window)
{
    const Margins m = marginsOf(window);
    const double top = belowHeader({m.w, m.h});
    // Moves up in a short window to leave 36 points of height: at 100 high, y is 48 rather than
    // 66.
    const double y = std::min(std::max(m.h - m.my - 36, m.my), top);
    const double width = std::min(std::max(m.w - 2 * m.mx, 0.0), 344.0);
    const double height = std::min(std::max(m.h - y - m.my, 0.0), 440.0);
    return {m.w - m.mx - width, y, width, height};
}

namespace {

double paddingAllowance(double padding)
{
    return padding - 12 >= 0 ? 2 * (padding - 12) : 0;
}

} // namespace

kit::Size sheetRoom(kit::Size window, double padding)
{
    return {std::max(window.width - 24, 1.0) + paddingAllowance(padding), std::max(window.height - 28, 1.0)};
}

SheetFit sheetFit(kit::Size content, kit::Size window, double padding)
{
    const double availableWidth = std::max(window.width - 24, 1.0);
    const double availableHeight = std::max(window.height - 28, 1.0);
    const double allowance = paddingAllowance(padding);
    SheetFit fit;
    fit.width = std::min(content.width, availableWidth);
    fit.height = std::min(content.height, availableHeight);
    // With padding 20 the allowance is 16, so content 500 wide scrolls in a window of 500 (476 <
    // 484) but not of 510.
    fit.scrollsHorizontally = availableWidth < content.width - allowance;
    return fit;
}

} // namespace velmora::ShellMetrics
