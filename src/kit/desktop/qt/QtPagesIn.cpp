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
    return madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

} // namespace kit::qt
