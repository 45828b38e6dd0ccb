/*
 * Stands in for the tray side of a status item. Notifications from the item update counters and
 * the recorded menu text, while the test's setters change the simulated desktop and report back to
 * the item, only on a real change.
 */
#include "support/doubles/HeadlessStatusItemPeer.hpp"

namespace kit {

void HeadlessStatusItemPeer::contentChanged()
{
    // Compares addresses, not pixels: the same image object announced twice counts once.
    if (item_.image().get() != lastImage_) {
        lastImage_ = item_.image().get();
        ++imageUpdates_;
    }
}

void HeadlessStatusItemPeer::menuChanged()
{
    std::string shown = item_.menu() ? item_.menu()->outline() : std::string{};
    // The first call counts as a build even for an empty menu, whose outline equals the initial
    // nativeOutline_.
    if (nativeBuilds_ > 0 && shown == nativeOutline_)
        return;
    nativeOutline_ = std::move(shown);
    ++nativeBuilds_;
}

void HeadlessStatusItemPeer::click(Point pointer)
{
    // Stored first, so pointerLocation() already gives the click position while the item handles
    // it.
    pointer_ = pointer;
    item_.peerActivated(pointer);
}

void HeadlessStatusItemPeer::setDarkAppearance(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    item_.peerAppearanceChanged();
}

void HeadlessStatusItemPeer::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    item_.peerAppearanceChanged();
}

void HeadlessStatusItemPeer::setHostPresent(bool present)
{
    if (present == hostPresent_)
        return;
    hostPresent_ = present;
    item_.peerHostChanged();
}

} // namespace kit
