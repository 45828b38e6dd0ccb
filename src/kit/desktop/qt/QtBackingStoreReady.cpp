#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtPagesIn.hpp"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

namespace kit::qt {

QtBackingStoreReady::~QtBackingStoreReady()
{
    wait();
}

void QtBackingStoreReady::prepare(QWidget& window)
{
    if (!window.isWindow() || window.size().isEmpty())
        return;
    window.winId();
    QBackingStore* store = window.backingStore();
    if (store == nullptr)
        return;
    if (store->size() != window.size())
        store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (image == nullptr || image->isNull())
        return;
    wait();
    const uchar* begin = image->constBits();
    const auto bytes = std::size_t(image->sizeInBytes());
    // The main thread may paint meanwhile, so nothing is written. Where the system cannot, the paint faults
    // the pages in as before; so it does for a store replaced meanwhile (a resize), whose memory is gone.
    faulting_ = std::async(std::launch::async, [begin, bytes] { (void)bringPagesIn(begin, bytes); });
}

void QtBackingStoreReady::wait()
{
    if (faulting_.valid())
        faulting_.wait();
}

} // namespace kit::qt
