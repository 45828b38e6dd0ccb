#include "velmora/program/ProgramMemory.hpp"

#include "kit/foundation/MemoryArenas.hpp"

namespace velmora::ProgramMemory {

bool setUp()
{
    // Each is tried even when one before did not take: a partial bound is still a bound.
    const bool arenas = kit::MemoryArenas::limit(mallocArenas);
    const bool mapped = kit::MemoryArenas::mapBlocksFrom(mappedBlockBytes);
    const bool kept = kit::MemoryArenas::keepFreedTopUpTo(keptFreedTopBytes);
    return arenas && mapped && kept;
}

} // namespace velmora::ProgramMemory
