#pragma once

#include "velmora/world/view/DazirMetalView.hpp"

#include <array>
#include <memory>

namespace kit {
class Device;
}

namespace velmora {

// The view's output textures: at most three, handed out in turn. A texture stays busy from the moment it
// is handed out until its frame is shown (`finished`), so a slow presenter makes `next` answer none rather
// than overwrite a frame still in use. A new size replaces all three. Main thread only (GL is).
class DazirDrawablePool final : public DazirMetalView::DrawableSource {
  public:
    static constexpr int capacity = 3;

    explicit DazirDrawablePool(std::shared_ptr<kit::Device> device);
    std::optional<DazirMetalView::Drawable> next(DazirMetalView::PixelSize size) override;
    void finished(int id);
    int busyCount() const;
    // Lets go of the textures no frame holds, while nothing is drawn (the window covered): the next `next`
    // makes the set again. A texture still busy goes once its frame is shown.
    void release();
    // How many textures the pool holds.
    int heldCount() const;

  private:
    struct Slot {
        std::shared_ptr<kit::Texture> texture;
        bool busy = false;
    };
    void resize(DazirMetalView::PixelSize size);

    std::shared_ptr<kit::Device> device_;
    std::array<Slot, capacity> slots_;
    DazirMetalView::PixelSize size_{0, 0};
    int turn_ = 0;
};

} // namespace velmora
