/*
 * Replaces the global new and delete with malloc and free, so that allocations can be tallied per
 * thread while an AllocationScope is open on that thread. Open scopes are counted rather than
 * flagged, so closing an inner one leaves the outer one counting.
 */
#include "AllocationCounter.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t allocations = 0;
thread_local int counting = 0;

void* allocate(std::size_t size)
{
    if (counting > 0) {
        ++allocations;
    }
    // malloc(0) may return null, which would read as out of memory, so an empty request takes one
    // byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace kit_audio_test {

AllocationScope::AllocationScope() : start_(allocations)
{
    ++counting;
}

AllocationScope::~AllocationScope()
{
    --counting;
}

std::size_t AllocationScope::count() const
{
    return allocations - start_;
}

} // namespace kit_audio_test
