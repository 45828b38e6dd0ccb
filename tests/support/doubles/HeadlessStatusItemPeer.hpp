#pragma once

#include "kit/desktop/StatusItem.hpp"

#include <string>

namespace kit {

// A tray without a desktop: keeps what the item shows, counts image updates
// and native menu builds, and lets a test click, move the pointer and switch
// the appearance or the scale.
class HeadlessStatusItemPeer final : public StatusItemPeer {
  public:
    explicit HeadlessStatusItemPeer(StatusItem& item) : item_(item) {}

    void contentChanged() override;
    void visibilityChanged(bool visible) override { visible_ = visible; }
    void menuChanged() override;
    double scale() const override { return scale_; }
    bool isDarkAppearance() const override { return dark_; }
    std::optional<Point> pointerLocation() const override { return pointer_; }
    bool hostPresent() const override { return hostPresent_; }

    // A left click at `pointer`: the popup opens there.
    void click(Point pointer = {1500, 24});
    void setDarkAppearance(bool dark);
    void setScale(double scale);
    // The desktop's tray host ends (false) or starts again (true).
    void setHostPresent(bool present);

    bool isShown() const { return visible_; }
    // How many times the shown image changed.
    int imageUpdates() const { return imageUpdates_; }
    // How many times the native menu was rebuilt, and what it shows.
    int nativeMenuBuilds() const { return nativeBuilds_; }
    const std::string& nativeMenu() const { return nativeOutline_; }

  private:
    StatusItem& item_;
    const Image* lastImage_ = nullptr;
    bool visible_ = true;
    double scale_ = 2;
    bool dark_ = false;
    bool hostPresent_ = true;
    std::optional<Point> pointer_;
    int imageUpdates_ = 0;
    int nativeBuilds_ = 0;
    std::string nativeOutline_;
};

} // namespace kit
