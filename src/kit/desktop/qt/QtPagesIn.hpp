#pragma once

#include <cstddef>

namespace kit::qt {

// Brings the pages of [begin, begin + bytes) into memory, writable, and touches each from this process
// without writing to it: memory another thread may already use keeps what it holds. Meant for a worker
// beside the main thread, so that a first fill of fresh memory there (a window's store, a window-sized
// picture: over a thousand pages, each first touch costly on some machines) finds its pages in place. False
// when the system cannot (a kernel without the advice, memory given back meanwhile); the pages then come in
// at their first touch, as without it.
bool bringPagesIn(const void* begin, std::size_t bytes);

} // namespace kit::qt
