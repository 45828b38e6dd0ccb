#pragma once

#include "kit/ui/View.hpp"
#include "velmora/protection/ProtectionPanels.hpp"

#include <functional>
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
    using Content = std::function<kit::View(int number, ProtectionPresentation::Kind kind)>;

    DesktopProtectionPanels(kit::Application& application,
                            std::function<std::optional<kit::Point>()> pointer);
    ~DesktopProtectionPanels() override;

    void setContent(Content content, kit::Signal<>* changes);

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
    kit::Subscription windows_;
    kit::Subscription screens_;
    kit::Subscription escapeKeys_;
    bool escapePressed(kit::Window& window, const kit::KeyEvent& event);
};

} // namespace velmora
