#pragma once
// What the geometry's sources share. One definition here keeps them agreeing when they compile
// together.

#include <numbers>

namespace velmora::DazirGeometry {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

} // namespace
} // namespace velmora::DazirGeometry
