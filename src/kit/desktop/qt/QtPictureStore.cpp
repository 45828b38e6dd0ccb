#include "kit/desktop/qt/QtPictureStore.hpp"

#include <chrono>

namespace kit::qt {
namespace {

using Memory = std::shared_ptr<std::vector<uchar>>;

void release(void* held)
{
    delete static_cast<Memory*>(held);
}

} // namespace

QtPictureStore::QtPictureStore(std::size_t bytes)
{
    if (bytes == 0) {
        return;
    }
    // Value-initialised: the worker writes every byte, so every page is in place before the main thread
    // copies into it.
    making_ = std::async(std::launch::async, [bytes] { return std::make_shared<std::vector<uchar>>(bytes); });
}

QtPictureStore::~QtPictureStore()
{
    if (making_.valid()) {
        making_.wait();
    }
}

QImage QtPictureStore::image(QSize size, QImage::Format format)
{
    if (!memory_ && making_.valid() &&
        making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        memory_ = making_.get();
    }
    if (!memory_ || size.isEmpty()) {
        return {};
    }
    const std::size_t row = std::size_t(size.width()) * 4;
    if (row * std::size_t(size.height()) > memory_->size()) {
        return {};
    }
    return QImage(memory_->data(), size.width(), size.height(), qsizetype(row), format, release,
                  new Memory(memory_));
}

} // namespace kit::qt
