#pragma once

#include "kit/ui/View.hpp"
#include "velmora/protection/ProtectionPanels.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Application;
class Window;
struct KeyEvent;
} // namespace kit

namespace velmora {

/// Protection panels as kit windows: frameless panels at the highest level, one over each screen's whole
/// frame, numbered from 1 ("velmora.protection.1" …). Their content comes from the caller, redrawn
/// whenever `changes` announces something new. The first panel counts as seen while it shows, no other
/// window covers it completely and the user has not hidden the application (every window iconified).
class DesktopProtectionPanels final : public ProtectionPanels {
  public:
    /// `worldBeneath` tells the content whether the panel's world shows beneath it.
    using Content =
        std::function<kit::View(int number, ProtectionPresentation::Kind kind, bool worldBeneath)>;
    /// Sets the world beneath a rest on the first panel's window; it stays while the handle lives.
    using RestWorld = std::function<std::shared_ptr<void>(kit::Window& panel)>;

    DesktopProtectionPanels(kit::Application& application,
                            std::function<std::optional<kit::Point>()> pointer);
    ~DesktopProtectionPanels() override;

    void setContent(Content content, kit::Signal<>* changes);
    /// From now on every rest's first panel shows the world `make` sets beneath it; a panel already open
    /// keeps what it has.
    void setRestWorld(RestWorld make) { restWorld_ = std::move(make); }
    /// Whether the first panel shows a world beneath its content now.
    bool showsWorld() const { return static_cast<bool>(*shownWorld_); }

    std::vector<kit::Rect> orderedScreens() const override;
    void open(const std::vector<kit::Rect>& screens, ProtectionPresentation::Kind kind) override;
    void bringForward() override;
    void close() override;
    bool isOpen() const override { return !numbers_.empty(); }
    bool anyVisible() const override;
    bool firstVisibleUncovered() const override;

    /// The registry numbers of the open panels, panel 1 first.
    const std::vector<int>& windowNumbers() const { return numbers_; }

  private:
    kit::Application& application_;
    std::function<std::optional<kit::Point>()> pointer_;
    Content content_;
    kit::Signal<>* changes_ = nullptr;
    std::vector<int> numbers_;
    RestWorld restWorld_;
    // The world beneath the first panel of a rest; shared with the panels' content, which outlives no panel.
    std::shared_ptr<std::shared_ptr<void>> shownWorld_ = std::make_shared<std::shared_ptr<void>>();
    kit::Subscription windows_;
    kit::Subscription screens_;
    kit::Subscription escapeKeys_;
    bool escapePressed(kit::Window& window, const kit::KeyEvent& event);
};

} // namespace velmora
