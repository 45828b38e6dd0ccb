#pragma once

#include <cstddef>

namespace velmora::ProgramMemory {

// Allocator arenas the whole process shares: one. An arena of a thread's own grows in pieces of 64 MB and
// unmaps its last piece whenever that piece is empty, whatever the bound below: a software rasteriser's
// frame that spilled into a new piece then faulted all of it in again, every frame, for stretches in which
// the ocean drew at half its rate. The one arena grows and shrinks at its top only, under that bound; the
// rasteriser's threads draw as fast sharing it.
constexpr int mallocArenas = 1;
// Buffers from this size on (a picture's rows, a software texture) go back to the system when freed.
constexpr std::size_t mappedBlockBytes = std::size_t{1} << 20;
// Freed memory kept at an arena's top. A software rasteriser bins each frame in small blocks, tens of
// megabytes of them at the drawn scale it settles at, and frees them when the frame is done: whatever lies
// past this bound goes back to the system, and the next frame faults every page of it in again (a frame
// then costs half as much again and the rate halves). A frame's blocks must fit under it.
constexpr std::size_t keptFreedTopBytes = std::size_t{64} << 20;

// Sets the bounds above for the whole process. Call before any thread starts: threads that allocated
// before keep an arena of their own. Returns whether the allocator took every one.
bool setUp();

} // namespace velmora::ProgramMemory
