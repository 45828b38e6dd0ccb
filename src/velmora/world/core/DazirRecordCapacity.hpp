#pragma once

#include "kit/simd/Simd.hpp"

#include <cstddef>
#include <vector>

// The small four-float tables the world programs read as uniform blocks: a GL uniform block is bound whole,
// so each table is uploaded at its full capacity with zeros after the records; record 0's count still
// decides how many records are read.
namespace velmora::DazirRecordCapacity {

inline constexpr std::size_t lights = 1 + 2 * 24; // header, then two records per light
inline constexpr std::size_t wakes = 1 + 3 * 9;   // header, then nine records per source
inline constexpr std::size_t emitters = 1 + 48;   // header, then one record per moving object

// Pads `records` with zero records up to `capacity`; a longer list is cut to it.
inline void padToCapacity(std::vector<kit::Float4>& records, std::size_t capacity)
{
    records.resize(capacity, kit::Float4{});
}

} // namespace velmora::DazirRecordCapacity
