#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorelle_test {

// The share of the pages of [begin, begin + bytes) that are in memory; -1 when the system cannot say.
inline double residentShare(const void* begin, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(begin) / page * page;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    std::vector<unsigned char> pages((end - first + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0) {
        return -1;
    }
    std::size_t resident = 0;
    for (const unsigned char flags : pages) {
        resident += flags & 1;
    }
    return double(resident) / double(pages.size());
}

// The calling thread's page faults so far: the difference across a step is what the step cost this thread in
// pages first touched.
inline long pageFaultsHere()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return long(usage.ru_minflt + usage.ru_majflt);
}

} // namespace sorelle_test
