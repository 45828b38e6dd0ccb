#pragma once

#include <cstddef>

namespace kit_audio_test {

/// Counts heap allocations made on this thread while a scope is alive.
class AllocationScope {
  public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;

  private:
    std::size_t start_;
};

} // namespace kit_audio_test
