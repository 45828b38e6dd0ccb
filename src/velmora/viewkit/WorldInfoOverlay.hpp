#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace velmora {

/// A small card over the world in the window's bottom-trailing corner: a dim backdrop that closes it when
/// clicked, a dark rounded panel with a close button and a scrolling body, Escape to close. The card
/// never removes itself: `close` asks its host to.
struct WorldInfoOverlay {
    kit::Size idealSize;
    std::string identifier;
    std::function<void()> close;
    /// The body for the card's actual width.
    std::function<kit::View(double width)> content;
    /// The window whose Escape closes the card (0: whichever window is key).
    int windowNumber = 0;

    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The camera help card (440 × 520, "cameraHelpPanel").
    static kit::View cameraHelp(std::function<void()> close, int windowNumber = 0);
    /// The world-source card (340 × 300, "worldSourceInfoPanel") around an explanation already in the
    /// interface language.
    static kit::View worldSource(std::string text, std::function<void()> close, int windowNumber = 0);
};

} // namespace velmora
