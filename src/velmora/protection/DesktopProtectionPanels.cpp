#include "velmora/protection/DesktopProtectionPanels.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <string>

namespace velmora {
namespace {

// Esc in the desktop layer's key table; a synthesised key without a code counts by its name.
constexpr std::uint16_t escapeKeyCode = 53;

bool isEscape(const kit::KeyEvent& event)
{
    return event.keyCode ? *event.keyCode == escapeKeyCode : event.key == kit::Key::escape;
}

const kit::Color panelGround = kit::Color::rgb(0.025, 0.06, 0.08);

std::string panelTitle(ProtectionPresentation::Kind kind, int number)
{
    return L10n::format("Sorelle · {0} · 屏幕 {1}",
                        L10n::text(kind == ProtectionPresentation::Kind::rest ? "休息保护" : "专注保护"),
                        number);
}

std::string accessibilityIdentifier(ProtectionPresentation::Kind kind, int number)
{
    return std::string("velmora.protection.") +
           (kind == ProtectionPresentation::Kind::rest ? "rest" : "work") + ".screen-" +
           std::to_string(number);
}

} // namespace

DesktopProtectionPanels::DesktopProtectionPanels(kit::Application& application,
                                                 std::function<std::optional<kit::Point>()> pointer)
    : application_(application), pointer_(std::move(pointer))
{
    // Any of our windows iconified, restored, covered or uncovered may change what the first panel shows.
    windows_ = application_.windowsChanged.subscribe([this] {
        if (isOpen()) {
            visibilityChanged.emit();
        }
    });
    screens_ = application_.backend().screensChanged.subscribe([this] { screensChanged.emit(); });
    escapeKeys_ = kit::KeyMonitor::shared().add(
        [this](kit::Window& window, const kit::KeyEvent& event) { return escapePressed(window, event); });
}

bool DesktopProtectionPanels::escapePressed(kit::Window& window, const kit::KeyEvent& event)
{
    if (!isEscape(event) || std::find(numbers_.begin(), numbers_.end(), window.number()) == numbers_.end()) {
        return false;
    }
    // The first Esc while the next step is being typed only ends the typing; the next one is the exit.
    if (window.host().acceptsTextInput()) {
        window.host().setFocus(0);
        return true;
    }
    if (escapeAction) {
        escapeAction();
    }
    return true;
}

DesktopProtectionPanels::~DesktopProtectionPanels()
{
    close();
}

void DesktopProtectionPanels::setContent(Content content, kit::Signal<>* changes)
{
    content_ = std::move(content);
    changes_ = changes;
}

std::vector<kit::Rect> DesktopProtectionPanels::orderedScreens() const
{
    // The panels cover whole screens, the desktop's own panels included.
    const auto screens = application_.backend().screenFrames();
    if (screens.empty()) {
        return {};
    }
    const auto pointer = pointer_ ? pointer_() : std::nullopt;
    auto preferred = screens.begin(); // the main screen when the pointer is on none
    if (pointer) {
        const auto holding = std::find_if(screens.begin(), screens.end(),
                                          [&](const kit::Rect& screen) { return screen.contains(*pointer); });
        if (holding != screens.end()) {
            preferred = holding;
        }
    }
    std::vector<kit::Rect> ordered{*preferred};
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        if (it != preferred) {
            ordered.push_back(*it);
        }
    }
    return ordered;
}

void DesktopProtectionPanels::open(const std::vector<kit::Rect>& screens, ProtectionPresentation::Kind kind)
{
    for (const auto& screen : screens) {
        const int number = static_cast<int>(numbers_.size()) + 1;
        kit::WindowDescriptor descriptor;
        descriptor.identifier = "velmora.protection." + std::to_string(number);
        descriptor.title = panelTitle(kind, number);
        descriptor.kind = kit::WindowKind::panel;
        descriptor.level = kit::WindowLevel::screenSaver;
        // Over every other window, on every workspace, covering the whole screen.
        descriptor.states = {.above = true, .onEveryWorkspace = true, .fullScreen = true};
        descriptor.contentSize = screen.size();
        descriptor.origin = kit::Point{screen.x, screen.y};
        descriptor.background = panelGround;
        auto content = content_;
        const std::weak_ptr<std::shared_ptr<void>> world = shownWorld_;
        kit::Window& window = application_.makeWindow(descriptor, [content, number, kind, world] {
            const auto shown = world.lock();
            const bool beneath = number == 1 && shown && *shown;
            return (content ? content(number, kind, beneath) : kit::EmptyView())
                .accessibilityIdentifier(accessibilityIdentifier(kind, number));
        });
        window.setFrame(screen);
        if (changes_ != nullptr) {
            window.host().invalidateOn(*changes_);
        }
        numbers_.push_back(window.number());
        if (number == 1 && kind == ProtectionPresentation::Kind::rest && restWorld_) {
            *shownWorld_ = restWorld_(window);
            window.host().invalidate();
        }
    }
}

void DesktopProtectionPanels::bringForward()
{
    // The last first, so panel 1 ends on top. Panel 1 is then activated: a window that is only shown
    // leaves the keyboard with the window the user had, and the cover's Esc would wait for a click.
    for (auto it = numbers_.rbegin(); it != numbers_.rend(); ++it) {
        if (auto* window = application_.registry().byNumber(*it)) {
            window->show();
        }
    }
    if (auto* first = numbers_.empty() ? nullptr : application_.registry().byNumber(numbers_.front())) {
        first->orderFront();
    }
}

void DesktopProtectionPanels::close()
{
    // The world goes before the window it lies beneath.
    shownWorld_->reset();
    for (int number : std::exchange(numbers_, {})) {
        application_.closeWindow(number);
    }
}

bool DesktopProtectionPanels::anyVisible() const
{
    return std::any_of(numbers_.begin(), numbers_.end(), [this](int number) {
        const auto* window = application_.registry().byNumber(number);
        return window != nullptr && window->isVisible();
    });
}

bool DesktopProtectionPanels::firstVisibleUncovered() const
{
    if (numbers_.empty()) {
        return false;
    }
    const auto* window = application_.registry().byNumber(numbers_.front());
    return window != nullptr && window->isVisible() && !window->isOccluded() && !window->isMinimized() &&
           !application_.isHidden();
}

} // namespace velmora
