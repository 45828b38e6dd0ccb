#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <future>
#include <memory>

namespace kit::qt {

// Memory for a window's pictures of the world, made ready beside the main thread. A worker brings every
// page of it in, so a picture later copied into it costs the main thread no page faults: a window-sized
// picture is over a thousand fresh pages, and on some machines each first touch of a page is costly (tens
// of milliseconds for the first picture, in the middle of the start).
class QtPictureStore {
  public:
    // Starts making `bytes` ready on a thread of its own.
    explicit QtPictureStore(std::size_t bytes);
    // Waits for the worker, if it still runs.
    ~QtPictureStore();
    QtPictureStore(const QtPictureStore&) = delete;
    QtPictureStore& operator=(const QtPictureStore&) = delete;

    // An image of `size` (four bytes a pixel, rows packed) over the store's memory once it is ready and
    // large enough; a null image otherwise, and the caller makes its own. The memory lives on while any
    // image over it does.
    QImage image(QSize size, QImage::Format format);

  private:
    std::size_t bytes_ = 0;
    std::future<std::shared_ptr<uchar[]>> making_;
    std::shared_ptr<uchar[]> memory_;
};

} // namespace kit::qt
