#pragma once
// What the keepsake frame state's sources share. One definition here keeps the parts agreeing when they
// compile together.

namespace velmora {
namespace {

// A keepsake's height at full scale: its footprint fits the slot's reach, and it is never taller than this.
constexpr float tallest = 0.032f;

} // namespace
} // namespace velmora
