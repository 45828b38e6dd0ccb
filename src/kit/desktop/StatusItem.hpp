#pragma once

#include "kit/desktop/MenuModel.hpp"
#include "kit/desktop/StatusItemPeer.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/ui/Image.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Application;

// The application's item in the desktop's tray: an image drawn at `scale()`,
// a tooltip, an accessibility text and a menu. A left click opens the menu in
// a popup window near the pointer (our own window, so views and keys work);
// a right click opens the desktop's native menu with the same items. Made by
// `Application::statusItem()`, one per application.
class StatusItem {
  public:
    StatusItem(Application& application, std::unique_ptr<StatusItemPeer> peer);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    void setImage(std::shared_ptr<const Image> image);
    // The same picture at several pixel sizes, largest first: a tray that gives each item a square slot of
    // its own size shows the one that fits it, drawn for that size rather than scaled.
    void setImages(std::vector<std::shared_ptr<const Image>> images);
    // The largest of them (the only one after `setImage`).
    const std::shared_ptr<const Image>& image() const { return image_; }
    const std::vector<std::shared_ptr<const Image>>& images() const { return images_; }
    void setToolTip(std::string text);
    const std::string& toolTip() const { return toolTip_; }
    void setAccessibilityText(std::string text);
    const std::string& accessibilityText() const { return accessibilityText_; }
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Pixels per point to draw the image at: the largest screen's ratio, 2 without screens.
    double scale() const;
    // Whether the desktop's colour scheme is dark.
    bool isDarkAppearance() const;
    // Whether a tray host shows the item now, so a person can reach the program through it; false
    // without a peer. Follows the host ending and coming back (`hostChanged`).
    bool isShownByDesktop() const;

    // The menu both the popup and the native menu show. Setting it while the
    // popup is open shows the new one.
    void setMenu(std::shared_ptr<MenuModel> menu);
    const std::shared_ptr<MenuModel>& menu() const { return menu_; }
    // Opens the popup near `near` (else the pointer): `menuWillOpen` first, so
    // its handler may fill the menu; nothing happens while it is open.
    void openMenu(std::optional<Point> near = {});
    // Closes the popup (a choice, Esc, a click outside all come here): `menuDidClose` after.
    void closeMenu();
    bool isMenuOpen() const { return popup_ != nullptr; }
    // The number of the popup's window while it is open.
    std::optional<int> popupWindowNumber() const;
    // What a row's view shows changed (an animated picture): the open popup rebuilds before its next frame.
    void refreshPopup();

    Signal<> activated; // left click, before the popup opens
    Signal<> menuWillOpen;
    Signal<> menuDidClose;
    Signal<> appearanceChanged; // dark or scale changed
    Signal<> hostChanged;       // a tray host came or went: read `isShownByDesktop`

    // For backends.
    void peerActivated(std::optional<Point> pointer);
    // Out of line: Qt's sources that include this header define `emit` as a keyword macro.
    void peerAppearanceChanged();
    void peerHostChanged();
    void peerNativeMenuWillOpen();
    void peerNativeMenuDidClose();
    StatusItemPeer* peer() { return peer_.get(); }
    void attach(std::unique_ptr<StatusItemPeer> peer) { peer_ = std::move(peer); }

  private:
    struct Popup;
    void choose(const MenuModel::Item& item);
    void closeLater();
    Point popupOrigin(Point anchor, Size size) const;
    Application& application_;
    std::unique_ptr<StatusItemPeer> peer_;
    std::shared_ptr<const Image> image_;
    std::vector<std::shared_ptr<const Image>> images_;
    std::string toolTip_;
    std::string accessibilityText_;
    bool visible_ = true;
    std::shared_ptr<MenuModel> menu_;
    std::unique_ptr<Popup> popup_;
    int popupGeneration_ = 0;
};

} // namespace kit
