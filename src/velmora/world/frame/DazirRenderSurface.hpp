#pragma once

#include "kit/gpu/Device.hpp"
#include "kit/gpu/Texture.hpp"

#include <memory>
#include <optional>

namespace velmora {

// What a renderer asks of the surface it draws into: the GPU device of the surface's share group (none when
// the surface could not get one) and, for the frame routine, its paused flag, frame rate, drawable size and
// drawable. The frame operations answer as a plain headless surface would until a view overrides them: never
// paused, no drawable of its own and no power budget, so its frames are always drawn.
class DazirRenderSurface {
  public:
    // How often a surface wants frames for the current interaction state, and whether it wants a frame
    // only when the picture changes.
    struct Budget {
        double framesPerSecond = 60;
        bool drawsOnlyOnChange = false;
    };
    struct Size {
        double width = 0;
        double height = 0;
    };
    // Whether the surface's window is key and visible and the application active; none without a window.
    struct WindowState {
        bool key = false;
        bool visible = false;
        bool applicationActive = false;
    };

    virtual ~DazirRenderSurface() = default;
    virtual std::shared_ptr<kit::Device> device() const = 0;

    virtual bool isPaused() const { return false; }
    // The rate the surface's frame driver runs at; the frame routine lowers it while frames stay unchanged.
    virtual double frameRate() const { return 60; }
    virtual void setFrameRate(double) {}
    virtual Size drawableSize() const { return {}; }
    virtual std::optional<WindowState> windowState() const { return std::nullopt; }
    // The colour texture to draw into when the caller supplies none.
    virtual std::shared_ptr<kit::Texture> currentDrawable() { return nullptr; }
    // The surface's power budget for an interaction state; none never skips an unchanged frame.
    virtual std::optional<Budget> renderBudget(bool /*interacting*/) const { return std::nullopt; }
};

} // namespace velmora
