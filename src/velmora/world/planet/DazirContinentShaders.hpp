#pragma once

#include <string>

namespace velmora {

// The continents' layout as constants in the world shader text, so the coast the GPU draws is the coast the
// CPU samples, to six decimals. Emitted whether or not continents are drawn; the shader functions return
// early when the continent block says they are off.
namespace DazirContinentShaders {
// The constant block, built once per process.
const std::string& source();
// Builds the block afresh (the same text every time, whatever the process locale).
std::string makeSource();
} // namespace DazirContinentShaders

} // namespace velmora
