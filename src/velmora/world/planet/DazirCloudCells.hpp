#pragma once

#include "velmora/world/planet/DazirCloudCell.hpp"

#include <array>
#include <cstddef>

namespace velmora {

// The 24 cloud cells of one frame: a storm cell along the storm direction, seventeen heaped or towering
// cells and six high fibrous ones spread over the globe by a Fibonacci sphere. Pure; fills a caller-owned
// array so a frame allocates nothing.
namespace DazirCloudCells {

inline constexpr std::size_t count = 24;
using List = std::array<DazirCloudCell, count>;
static_assert(sizeof(List) == 1152);

struct Inputs {
    float coverage = 0;         // the climate's cloud coverage
    float storm = 0;            // the climate's storm strength
    float climateEvolution = 0; // the climate's cloud evolution clock
    float amount = 1;           // the renderer's cloud amount (0.25 … 1.75 used)
    float size = 1;             // the renderer's cloud size (0.55 … 1.6 used)
    float evolution = 1;        // the renderer's evolution rate (never below 0)
    float altitude = 0;         // cloud altitude above the sea (the frame block's cloudTuning.z)
};

void build(const Inputs& inputs, List& cells);

} // namespace DazirCloudCells
} // namespace velmora
