/*
 * Tunes and measures the GNU C library's allocator for the whole process. The setters pass bounds
 * to mallopt(), and the figures come from mallinfo2(), the allocator's XML report and /proc.
 * Nothing is cached, so each query reflects the moment of the call.
 */
#include "kit/foundation/MemoryArenas.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace kit::MemoryArenas {

bool limit(int count)
{
    return mallopt(M_ARENA_MAX, std::max(1, count)) == 1;
}

bool mapBlocksFrom(std::size_t bytes)
{
    // mallopt() takes an int, so a larger size is capped: 3 GiB becomes 2147483647 instead of
    // turning negative in the cast.
    const auto bounded = std::min<std::size_t>(bytes, std::numeric_limits<int>::max());
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(bounded)) == 1;
}

bool keepFreedTopUpTo(std::size_t bytes)
{
    const auto bounded = std::min<std::size_t>(bytes, std::numeric_limits<int>::max());
    return mallopt(M_TRIM_THRESHOLD, static_cast<int>(bounded)) == 1;
}

bool giveBackFree()
{
    return malloc_trim(0) == 1;
}

std::size_t mappedBlocks()
{
    return mallinfo2().hblks;
}

std::size_t count()
{
    // The allocator's own report, one <heap nr="…"> element per arena.
    char* text = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (stream == nullptr) {
        return 0;
    }
    const bool written = malloc_info(0, stream) == 0;
    // Closing flushes the stream and settles text and size, so it must come before they are read.
    // The buffer then belongs to this function, which frees it.
    std::fclose(stream);
    std::size_t heaps = 0;
    if (written && text != nullptr) {
        const std::string report(text, size);
        for (auto at = report.find("<heap nr="); at != std::string::npos;
             at = report.find("<heap nr=", at + 1)) {
            ++heaps;
        }
    }
    std::free(text);
    return heaps;
}

std::size_t bytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // The first figure covers blocks inside arenas, the second those mapped on their own.
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        resident = 0;
    }
    std::fclose(statm);
    // The second number in statm counts pages: 1000 pages of 4096 bytes give 4096000.
    return static_cast<std::size_t>(std::max(0L, resident)) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

bool inPlay()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

} // namespace kit::MemoryArenas
