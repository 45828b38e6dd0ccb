#include "kit/desktop/StatusItem.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/StatusMenuPopup.hpp"

#include <algorithm>

namespace kit {

namespace {

// The screen holding `p`, else the first one; a plain desktop without any.
Rect screenAt(const std::vector<Rect>& screens, Point p)
{
    for (const Rect& s : screens)
        if (p.x >= s.x && p.x < s.x + s.width && p.y >= s.y && p.y < s.y + s.height)
            return s;
    return screens.empty() ? Rect{0, 0, 1600, 1000} : screens.front();
}

} // namespace

// The popup's window and what it shows. The window's root holds the content too: a closed window
// lives on until the run loop's next turn and may still build its view from it in the meantime (the
// rest of the event that chose a row, the pointer leaving it).
struct StatusItem::Popup {
    std::shared_ptr<StatusMenuPopup> content;
    int windowNumber = 0;
    int generation = 0;
    bool wasKey = false;
};

StatusItem::StatusItem(Application& application, std::unique_ptr<StatusItemPeer> peer)
    : application_(application), peer_(std::move(peer))
{
}

StatusItem::~StatusItem()
{
    if (popup_)
        application_.closeWindow(popup_->windowNumber);
}

void StatusItem::setImage(std::shared_ptr<const Image> image)
{
    std::vector<std::shared_ptr<const Image>> one;
    if (image)
        one.push_back(std::move(image));
    setImages(std::move(one));
}

void StatusItem::setImages(std::vector<std::shared_ptr<const Image>> images)
{
    std::erase(images, nullptr);
    std::stable_sort(images.begin(), images.end(),
                     [](const auto& a, const auto& b) { return a->pixelWidth() > b->pixelWidth(); });
    images_ = std::move(images);
    image_ = images_.empty() ? nullptr : images_.front();
    if (peer_)
        peer_->contentChanged();
}

void StatusItem::setToolTip(std::string text)
{
    if (text == toolTip_)
        return;
    toolTip_ = std::move(text);
    if (peer_)
        peer_->contentChanged();
}

void StatusItem::setAccessibilityText(std::string text)
{
    if (text == accessibilityText_)
        return;
    accessibilityText_ = std::move(text);
    if (peer_)
        peer_->contentChanged();
}

void StatusItem::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (peer_)
        peer_->visibilityChanged(visible);
}

double StatusItem::scale() const
{
    return peer_ ? peer_->scale() : 2.0;
}

bool StatusItem::isDarkAppearance() const
{
    return peer_ && peer_->isDarkAppearance();
}

bool StatusItem::isShownByDesktop() const
{
    return peer_ && peer_->hostPresent();
}

void StatusItem::setMenu(std::shared_ptr<MenuModel> menu)
{
    menu_ = std::move(menu);
    if (popup_ && popup_->content) {
        popup_->content->setMenu(menu_);
        refreshPopup();
    }
    if (peer_)
        peer_->menuChanged();
}

void StatusItem::peerActivated(std::optional<Point> pointer)
{
    activated.emit();
    if (isMenuOpen())
        closeMenu();
    else
        openMenu(pointer);
}

void StatusItem::openMenu(std::optional<Point> near)
{
    if (popup_)
        return;
    // Marked open before the handlers run, so what they draw shows the open state.
    popup_ = std::make_unique<Popup>();
    popup_->generation = ++popupGeneration_;
    menuWillOpen.emit();
    if (!popup_)
        return; // a handler closed it again
    popup_->content = std::make_shared<StatusMenuPopup>(
        menu_, [this](const MenuModel::Item& item) { choose(item); }, [this] { closeMenu(); },
        [this] { refreshPopup(); });
    const Size size = popup_->content->contentSize();
    const Point anchor = near                                ? *near
                         : peer_ && peer_->pointerLocation() ? *peer_->pointerLocation()
                                                             : Point{};
    WindowDescriptor d;
    d.identifier = "status-menu";
    // Assistive tools name the popup as they name the item that opened it.
    d.title = accessibilityText_.empty() ? toolTip_ : accessibilityText_;
    d.kind = WindowKind::panel;
    d.level = WindowLevel::popUpMenu;
    d.contentSize = size;
    d.origin = popupOrigin(anchor, size);
    d.background = Color::rgb(0.13, 0.14, 0.16);
    Window& window =
        application_.makeWindow(std::move(d), [content = popup_->content] { return content->view(); });
    popup_->windowNumber = window.number();
    // A click outside: the desktop closes the popup or takes the keyboard from it.
    window.setCloseRequestHandler([this] {
        closeLater();
        return true;
    });
    window.setKeyObserver([this](bool isKey) {
        if (isKey && popup_)
            popup_->wasKey = true;
        else if (!isKey && popup_ && popup_->wasKey)
            closeLater();
    });
    window.show();
}

// Closes the popup once the desktop's event is over, unless it was reopened meanwhile.
void StatusItem::closeLater()
{
    const int generation = popup_ ? popup_->generation : -1;
    application_.backend().scheduleTimer(0, false, [this, generation] {
        if (popup_ && popup_->generation == generation)
            closeMenu();
    });
}

void StatusItem::closeMenu()
{
    if (!popup_)
        return;
    auto closing = std::move(popup_);
    if (closing->windowNumber != 0)
        application_.closeWindow(closing->windowNumber);
    menuDidClose.emit();
}

std::optional<int> StatusItem::popupWindowNumber() const
{
    if (!popup_ || popup_->windowNumber == 0)
        return std::nullopt;
    return popup_->windowNumber;
}

Point StatusItem::popupOrigin(Point anchor, Size size) const
{
    const Rect screen = screenAt(application_.backend().screens(), anchor);
    const double x = std::clamp(anchor.x - size.width / 2, screen.x, screen.x + screen.width - size.width);
    // Below the pointer (a tray along the top), above it when it sits low.
    const bool below = anchor.y < screen.y + screen.height / 2;
    const double y = below ? anchor.y + 4 : anchor.y - 4 - size.height;
    return {x, std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.height - size.height))};
}

void StatusItem::refreshPopup()
{
    if (!popup_ || !popup_->content || popup_->windowNumber == 0)
        return;
    if (Window* window = application_.registry().byNumber(popup_->windowNumber)) {
        window->setContentSize(popup_->content->contentSize());
        window->host().invalidate();
    }
}

void StatusItem::choose(const MenuModel::Item& item)
{
    // The popup goes first; the action may open windows of its own.
    auto perform = item.perform;
    auto keepAlive = menu_;
    closeMenu();
    if (perform)
        perform();
}

void StatusItem::peerAppearanceChanged()
{
    appearanceChanged.emit();
}

void StatusItem::peerHostChanged()
{
    hostChanged.emit();
}

void StatusItem::peerNativeMenuWillOpen()
{
    menuWillOpen.emit();
}

void StatusItem::peerNativeMenuDidClose()
{
    menuDidClose.emit();
}

} // namespace kit
