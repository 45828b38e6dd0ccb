#include "kit/desktop/qt/QtPagesIn.hpp"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace kit::qt {

bool bringPagesIn(const void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0)
        return true;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = start & ~(page - 1);
    if (madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_POPULATE_WRITE) != 0)
        return false;
    // On a virtual machine that keeps its own page tables beside the guest's, the kernel's populating fills
    // only the guest's: the first touch of each page from this process still stops for the host, about as
    // long as the fault itself (a window-sized store's first fill: 8 ms of the 12-16 it took fresh). A read
    // of one byte a page here pays that instead; a read, so that what another thread painted meanwhile stays
    // as it is.
    for (std::uintptr_t at = first; at < start + bytes; at += page)
        (void)*reinterpret_cast<const volatile unsigned char*>(at < start ? start : at);
    return true;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

} // namespace kit::qt
