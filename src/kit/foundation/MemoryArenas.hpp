#pragma once

#include <cstddef>

namespace kit {

// The C library's allocator gives each thread that meets contention an arena of its own, reserved in 64 MB
// steps and seldom given back. A process with many short-lived or busy threads (a software rasteriser runs
// one per core) can hold hundreds of megabytes that way. These bound it for the whole process; call them at
// program start, before the threads come.
namespace MemoryArenas {

// At most `count` arenas (at least 1) from now on; threads beyond share them. Returns whether it took.
bool limit(int count);
// Blocks of `bytes` or more are mapped from the system on their own and handed back whole when freed.
// Without it the allocator raises that threshold to the largest block freed so far (32 MB at most), and
// big buffers made and dropped again (pictures, textures a software rasteriser keeps in plain memory)
// then stay inside the arenas as free space the process still holds. Returns whether it took.
bool mapBlocksFrom(std::size_t bytes);
// Free memory at the top of an arena goes back to the system only once it passes `bytes`. With a mapping
// threshold set (above) the allocator no longer raises this bound by itself and gives back anything past
// 128 kB the moment it is freed. A software rasteriser takes and frees tens of megabytes of small blocks
// every frame, and each give-back then flushes every core's page tables while the next frame faults the
// same pages in again: the render thread spent half its time there. Returns whether it took.
bool keepFreedTopUpTo(std::size_t bytes);
// Hands the free memory anywhere inside the arenas back to the system, page by page (the bound above only
// reaches an arena's top, and memory freed below a block still in use stays held however large). Blocks in
// use stay where they are. Holds the arenas' locks while it works, so every allocating thread waits
// meanwhile: call it off the main thread, once after large buffers went away, never per frame. Returns
// whether any memory went back.
bool giveBackFree();
// How many blocks are mapped on their own now.
std::size_t mappedBlocks();
// How many arenas the allocator holds now (the main one included); 0 where it cannot tell.
std::size_t count();
// Bytes handed out and not yet given back, small blocks and mapped ones together, across all arenas.
std::size_t bytesInUse();
// The process's resident bytes now (what the system holds in memory for it); 0 where it cannot tell.
std::size_t residentBytes();
// Whether the C library's allocator serves this process: a sanitizer's allocator takes its place, and then
// the bounds above and the figures mean nothing.
bool inPlay();

} // namespace MemoryArenas
} // namespace kit
