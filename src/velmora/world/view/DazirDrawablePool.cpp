/*
 * Keeps a ring of reusable output textures and lends them out one at a time. A slot's busy flag is
 * set by `next` and cleared by `finished`, and `turn_` remembers where the following search
 * starts. `size_` drives rebuilding: a request at another size remakes the set, and `release` sets
 * it to 0 by 0 so that a later request does the same.
 */
#include "velmora/world/view/DazirDrawablePool.hpp"

#include "kit/gpu/Device.hpp"
#include "kit/gpu/TextureDescriptor.hpp"

#include <algorithm>

namespace velmora {

DazirDrawablePool::DazirDrawablePool(std::shared_ptr<kit::Device> device) : device_(std::move(device))
{
}

void DazirDrawablePool::resize(DazirMetalView::PixelSize size)
{
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = kit::PixelFormat::rgba8Unorm;
    descriptor.width = size.width;
    descriptor.height = size.height;
    descriptor.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    for (Slot& slot : slots_) {
        slot.texture = device_->makeTexture(descriptor);
        slot.busy = false;
    }
    size_ = size;
}

std::optional<DazirMetalView::Drawable> DazirDrawablePool::next(DazirMetalView::PixelSize size)
{
    if (size != size_) {
        resize(size);
    }
    // Starts at `turn_` and wraps round: with `turn_` 2 it tries 2, 0, 1, and handing out 2 leaves
    // `turn_` at 0. A slot without a texture is passed over like a busy one.
    for (int tried = 0; tried < capacity; ++tried) {
        const int id = (turn_ + tried) % capacity;
        Slot& slot = slots_[static_cast<std::size_t>(id)];
        if (!slot.busy && slot.texture) {
            slot.busy = true;
            turn_ = (id + 1) % capacity;
            return DazirMetalView::Drawable{id, slot.texture};
        }
    }
    return std::nullopt;
}

void DazirDrawablePool::finished(int id)
{
    if (id >= 0 && id < capacity) {
        Slot& slot = slots_[static_cast<std::size_t>(id)];
        slot.busy = false;
        // A size of 0 by 0 means `release` ran while this frame was out, so the texture it had to
        // leave behind goes now.
        if (size_ == DazirMetalView::PixelSize{0, 0}) {
            slot.texture.reset(); // released while its frame was out
        }
    }
}

int DazirDrawablePool::busyCount() const
{
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.busy; }));
}

void DazirDrawablePool::release()
{
    for (Slot& slot : slots_) {
        if (!slot.busy) {
            slot.texture.reset();
        }
    }
    size_ = {0, 0};
}

int DazirDrawablePool::heldCount() const
{
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.texture != nullptr; }));
}

} // namespace velmora
