#pragma once
// The π the echo's sources draw and lay out with. One definition here keeps them agreeing when they
// compile together.

namespace velmora {
namespace {

constexpr float echoPi = 3.1415925f; // one unit of the last place below the nearest single-precision π

} // namespace
} // namespace velmora
