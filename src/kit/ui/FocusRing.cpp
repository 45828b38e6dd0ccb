#include "kit/ui/FocusRing.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <mutex>
#include <set>

namespace kit {

namespace {
constexpr double ringOutset = 3;
constexpr double ringWidth = 2.5;

// The hosts whose focus the keyboard gave last. Hosts live on the main thread, but tests make them on
// others too.
std::mutex keyboardFocusMutex;
std::set<const ViewHost*> keyboardFocus;
} // namespace

bool focusRingShown(const ViewHost& host)
{
    std::lock_guard lock(keyboardFocusMutex);
    return keyboardFocus.count(&host) != 0;
}

void showFocusRing(ViewHost& host, bool shown)
{
    {
        std::lock_guard lock(keyboardFocusMutex);
        const bool was = keyboardFocus.count(&host) != 0;
        if (was == shown)
            return;
        if (shown)
            keyboardFocus.insert(&host);
        else
            keyboardFocus.erase(&host);
    }
    if (host.focusedKey())
        host.invalidate();
}

void forgetFocusRing(const ViewHost& host)
{
    std::lock_guard lock(keyboardFocusMutex);
    keyboardFocus.erase(&host);
}

bool hasFocus(const Element& e, const DrawContext& ctx)
{
    return e.key != 0 && ctx.host.focusedKey() == e.key;
}

void drawFocusRing(const Element& e, DrawContext& ctx, double cornerRadius)
{
    if (!hasFocus(e, ctx) || !focusRingShown(ctx.host))
        return;
    const Rect ring = e.frame.insetBy(-ringOutset, -ringOutset);
    StrokeStyle style;
    style.lineWidth = ringWidth;
    ctx.canvas.stroke(Path::roundedRect(ring, cornerRadius + ringOutset, true), style,
                      Color::rgb(0.36, 0.62, 0.98, 0.75), ring.insetBy(-ringWidth, -ringWidth));
}

} // namespace kit
