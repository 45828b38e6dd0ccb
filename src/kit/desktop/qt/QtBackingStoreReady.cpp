#include "kit/desktop/qt/QtBackingStoreReady.hpp"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace kit::qt {
namespace {

// Brings the pages of [begin, begin + bytes) in, writable, leaving what they hold as it is: the main thread
// may already paint into them meanwhile.
void faultIn(std::uintptr_t begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = begin & ~(page - 1);
    // A kernel without the advice refuses it; the paint then faults its pages in as before. So does a store
    // replaced meanwhile (a resize): its old memory is gone and the advice fails on it.
    (void)madvise(reinterpret_cast<void*>(first), begin + bytes - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace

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
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const auto bytes = std::size_t(image->sizeInBytes());
    faulting_ = std::async(std::launch::async, [begin, bytes] { faultIn(begin, bytes); });
}

void QtBackingStoreReady::wait()
{
    if (faulting_.valid())
        faulting_.wait();
}

} // namespace kit::qt
