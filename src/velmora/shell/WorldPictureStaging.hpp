#pragma once

// The memory a finished world frame is read back into on its way to the window. The read-back keeps what
// the window will show, the drawn picture's middle cut to the window's shape, at the pixels it was drawn
// at: a software rasteriser draws at as little as half the window's pixels per side, and the window stretches
// the picture the rest of the way as it paints it, so a read-back at the window's size would only hold an
// interpolated copy four times as large. When the picture gets smaller (the drawn scale drops, the window
// shrinks) the larger memory is given back rather than kept for a size that may not come again.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {

class WorldPictureStaging {
  public:
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    /// The pixels a frame drawn at `drawn` is read back at for a window of `window` pixels: the drawn
    /// picture's middle cut to the window's shape (all of it when the shapes agree to within a pixel),
    /// never more than the window's pixels; 0 × 0 when either is empty.
    static Size readBackSize(Size drawn, Size window);

    /// Room for a picture of `size` at four bytes a pixel: the same memory while the size holds, else new
    /// memory with the old given back. New memory is not cleared: the read-back writes all of it.
    std::byte* prepare(Size size);
    std::byte* data() { return rgba_.get(); }
    Size size() const { return size_; }
    /// The bytes held, whatever the picture's size.
    std::size_t heldBytes() const { return heldBytes_; }
    /// Gives the memory back; the next `prepare` takes new memory.
    void release()
    {
        rgba_.reset();
        heldBytes_ = 0;
        size_ = {};
    }

  private:
    std::unique_ptr<std::byte[]> rgba_;
    std::size_t heldBytes_ = 0;
    Size size_;
};

} // namespace velmora
