/*
 * A worker allocates and fills the memory, and image() polls its future without blocking, then
 * lays a QImage over the bytes. Images made from one store share the same pixels. Each holds its
 * own heap-allocated shared_ptr, which release() deletes when Qt drops the image's data.
 */
#include "kit/desktop/qt/QtPictureStore.hpp"

#include "kit/desktop/qt/QtPagesIn.hpp"

#include <chrono>
#include <cstring>

namespace kit::qt {
namespace {

using Memory = std::shared_ptr<uchar[]>;

void release(void* held)
{
    delete static_cast<Memory*>(held);
}

} // namespace

QtPictureStore::QtPictureStore(std::size_t bytes) : bytes_(bytes)
{
    if (bytes == 0) {
        return;
    }
    making_ = std::async(std::launch::async, [bytes] {
        Memory memory(new uchar[bytes]);
        // Nothing uses the memory yet, so where the system cannot bring its pages in untouched, writing
        // every byte once does.
        if (!bringPagesIn(memory.get(), bytes))
            std::memset(memory.get(), 0, bytes);
        return memory;
    });
}

QtPictureStore::~QtPictureStore()
{
    if (making_.valid()) {
        making_.wait();
    }
}

QImage QtPictureStore::image(QSize size, QImage::Format format)
{
    // get() empties the future, so this branch succeeds once and later calls rely on memory_.
    if (!memory_ && making_.valid() &&
        making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        memory_ = making_.get();
    }
    if (!memory_ || size.isEmpty()) {
        return {};
    }
    // A 100 by 50 picture has 400-byte rows and needs 20000 bytes.
    const std::size_t row = std::size_t(size.width()) * 4;
    if (row * std::size_t(size.height()) > bytes_) {
        return {};
    }
    return QImage(memory_.get(), size.width(), size.height(), qsizetype(row), format, release,
                  new Memory(memory_));
}

} // namespace kit::qt
