#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/Geometry.hpp"
#include "velmora/protection/ProtectionPresentation.hpp"

#include <functional>
#include <vector>

namespace velmora {

/// The full-screen panels focus protection shows, one per screen, as the controller drives them: the
/// desktop's panels in the program, a recording double in tests.
class ProtectionPanels {
  public:
    virtual ~ProtectionPanels() = default;

    /// The screens, the one holding the pointer first (else the main one), the others in the desktop's order.
    virtual std::vector<kit::Rect> orderedScreens() const = 0;
    /// Opens one panel per screen, numbered from 1 in the given order, each wearing the face `kind`.
    virtual void open(const std::vector<kit::Rect>& screens, ProtectionPresentation::Kind kind) = 0;
    /// Brings the open panels in front of everything, the first on top with the keyboard.
    virtual void bringForward() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /// At least one open panel is on screen.
    virtual bool anyVisible() const = 0;
    /// The first panel can be seen: shown, not covered, and the application not hidden.
    virtual bool firstVisibleUncovered() const = 0;

    /// Run by Esc in a panel that is not editing text (the controller's emergency exit).
    std::function<void()> escapeAction;

    /// The first panel's visibility may have changed (hidden, shown, covered, uncovered).
    kit::Signal<> visibilityChanged;
    /// Screens were added, removed or rearranged.
    kit::Signal<> screensChanged;
};

} // namespace velmora
