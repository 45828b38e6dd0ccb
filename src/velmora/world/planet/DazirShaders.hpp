#pragma once

#include <string>
#include <vector>

namespace velmora {

// The world's shader text: the layer's binding definitions, then the world pieces in their fixed order, read
// from resources/shaders once per process. Declarations must precede their use, and the library's digest
// covers these exact bytes, so the order below is binding:
//   1. the layer's binding macros (generated, locale-independent digits)
//   2. the frame block `WorldUniforms`, the same text the C++ side proves against its layout
//   3. world.glsl — shared records, noise and wave functions, animated geometry and the world's vertex
//      programs
//   4. cloud-volume.glsl — cloud cells, shadows, reflections and the atmosphere march
//   5. a line feed, then the continents' generated constants, then continent.glsl — their coast, shore
//      distance and ground treatment
//   6. background.glsl — the sky in any direction, reflections' sky and display helpers
//   7. sea.glsl — lighting shared by the lit programs, the sea and island and underwater programs
//   8. sky.glsl — the visible sky, the surface resolve and the composite
// The content pieces that follow it are listed by DazirShaderLibrary::sources().
namespace DazirShaders {

// Reads one piece ("world" is resources/shaders/world.glsl) from the program's resources; throws
// std::runtime_error naming the piece when it is missing or unreadable.
std::string piece(const std::string& name);
// The world source (built on first use, then kept; safe from any thread).
const std::string& source();

} // namespace DazirShaders
} // namespace velmora
