/*
 * Turns the facts of a captured tools scene into a JSON report and judges the window's geometry.
 * `make` writes the entries that need no window first, with the verdict set to false; only a
 * window with content bounds goes through `addWindow`, which adds the measured sizes and returns
 * the verdict that replaces it. That judgement works from the requested content size: it takes off
 * the chrome, raises the rest to the smallest usable size and compares the result with the usable
 * content found.
 */
#include "velmora/acceptance/AcceptanceToolsReport.hpp"

#include "velmora/viewkit/ShellMetrics.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::AcceptanceToolsReport {

namespace {

kit::Json rect(const kit::Rect& r)
{
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

kit::Json size(kit::Size s)
{
    return {{"width", s.width}, {"height", s.height}};
}

bool near(double a, double b)
{
    // The tolerance is strict: sizes exactly half a point apart do not match, and a NaN matches
    // nothing.
    return std::fabs(a - b) < 0.5;
}

bool panelInside(const kit::Rect& p, kit::Size usable)
{
    // Edges may touch, so a panel exactly as large as the usable content passes; an empty or
    // non-finite one fails.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.width) && std::isfinite(p.height) &&
           p.width > 0 && p.height > 0 && p.minX() >= 0 && p.minY() >= 0 && p.maxX() <= usable.width &&
           p.maxY() <= usable.height;
}

// The window keys, and whether the window's checks pass.
bool addWindow(kit::Json& report, const AcceptanceToolsFacts& facts, const AcceptanceToolsFacts::Window& w)
{
    // The content bounds must be present here; `make` checks them before it calls.
    const kit::Size b = *w.contentBounds;
    const kit::Size l = w.usableContent;
    const kit::Size r = facts.requested;
    // Chrome is what the content has beyond its usable part, never negative. Bounds of 800×628
    // with 800×600 usable give 0×28, and a request for 800×628 then asks for 800×600 usable.
    const double chromeWidth = std::max(b.width - l.width, 0.0);
    const double chromeHeight = std::max(b.height - l.height, 0.0);
    const kit::Size requestedUsable{std::max(r.width - chromeWidth, 0.0),
                                    std::max(r.height - chromeHeight, 0.0)};
    // Each side is raised on its own: 400×600 becomes 560×600.
    const kit::Size expected{std::max(requestedUsable.width, minimumUsable.width),
                             std::max(requestedUsable.height, minimumUsable.height)};
    const kit::Rect panel = ShellMetrics::toolsPanelFrame(l);
    const bool inside = panelInside(panel, l);
    const bool matchesRequested = near(b.width, r.width) && near(b.height, r.height);
    const bool matchesExpected = near(l.width, expected.width) && near(l.height, expected.height);
    // A size that differs from the request is excused only when the minimum explains it on both
    // sides. Without chrome, a request for 400×300 that ends as 560×380 counts as clamped; one
    // that ends as 600×380 does not.
    const bool clamped = (requestedUsable.width < minimumUsable.width - 0.5 ||
                          requestedUsable.height < minimumUsable.height - 0.5) &&
                         !matchesRequested && matchesExpected &&
                         near(b.width, chromeWidth + expected.width) &&
                         near(b.height, chromeHeight + expected.height);
    report["mainWindowNumber"] = w.number;
    report["mainWindowFrameInScreenPoints"] = rect(w.frame);
    report["actualContentSize"] = size(b);
    report["contentViewBounds"] = rect({0, 0, b.width, b.height});
    report["contentLayoutRect"] = rect({0, 0, l.width, l.height});
    report["usableContentSize"] = size(l);
    report["titlebarInset"] = chromeHeight;
    report["excludedChromeSize"] = size({chromeWidth, chromeHeight});
    report["appMinimumUsableSize"] = size(minimumUsable);
    report["appKitContentMinSize"] = size(w.contentMinimum);
    report["requestedUsableSizeBeforeMinimum"] = size(requestedUsable);
    report["expectedUsableSizeAfterMinimum"] = size(expected);
    report["usableSizeMatchesExpected"] = matchesExpected;
    report["wasMinimumClamped"] = clamped;
    report["unexpectedSizeDifference"] = !matchesRequested && !clamped;
    report["calculatedToolsPanelFrame"] = rect(panel);
    report["panelCoordinateSpace"] = "usable content layout excluding title bar, top-left origin, points";
    report["panelWithinContentBounds"] = inside;
    report["panelWithinUsableBounds"] = inside;
    report["actualSizeMatchesRequested"] = matchesRequested;
    // Exactly one open request is needed: none means the tools were not asked for, and a second
    // one fails the scene as well. One visible popover is also enough to fail it.
    return inside && matchesExpected && facts.popovers.empty() && (matchesRequested || clamped) &&
           facts.openRequests == 1;
}

} // namespace

kit::Json make(const AcceptanceToolsFacts& facts)
{
    kit::Json popovers = kit::Json::array();
    int children = 0;
    for (const auto& p : facts.popovers) {
        children += p.isMainWindowChild ? 1 : 0;
        popovers.push_back({{"windowNumber", p.number},
                            {"className", p.className},
                            {"frameInScreenPoints", rect(p.frame)},
                            {"isMainWindowChild", p.isMainWindowChild},
                            {"parentWindowNumber", p.parentNumber}});
    }
    // The verdict starts as false, so a scene without a usable window still yields a complete
    // report that fails.
    kit::Json report{
        {"schemaVersion", 2},
        {"scene", facts.scene},
        {"toolsPage", facts.toolsPage},
        {"requestedContentSize", size(facts.requested)},
        {"openNotificationCount", facts.openRequests},
        {"mainWindowFound", facts.window.has_value()},
        {"screenshotSaved", facts.saved},
        {"screenshotCanvas", "main-window-only"},
        {"popoverCanvasExpansionAllowed", false},
        {"visiblePopoverWindowCount", int(facts.popovers.size())},
        {"visiblePopoverChildWindowCount", children},
        {"noVisiblePopoverWindows", facts.popovers.empty()},
        {"visiblePopoverWindows", popovers},
        {"geometryChecksPassed", false},
        {"verificationScope",
         "Actual window dimensions, calculated panel containment and visible popover "
         "inventory; rendered panel presence and interaction require native inspection."},
    };
    // Without a picture the key is left out rather than written as zero.
    if (facts.imagePixels) {
        report["screenshotPixelSize"] = {{"width", facts.imagePixels->first},
                                         {"height", facts.imagePixels->second}};
    }
    if (facts.window && facts.window->contentBounds) {
        report["geometryChecksPassed"] = addWindow(report, facts, *facts.window);
    }
    return report;
}

} // namespace velmora::AcceptanceToolsReport
