#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/StrokeStyle.hpp"

#include <cstdint>
#include <initializer_list>

namespace kit {

// Digests of what decides a drawing's pixels, for the damage recorder and
// the caches of drawn shapes. Equal values give equal digests; +0 and -0
// count as one.
std::uint64_t mixDigest(std::uint64_t seed, double v);
std::uint64_t mixDigest(std::uint64_t seed, std::initializer_list<double> values);
std::uint64_t digestOf(const Transform& t);
std::uint64_t digestOf(const Rect& r);
std::uint64_t digestOf(const Color& c);
std::uint64_t digestOf(const Paint& paint);
std::uint64_t digestOf(const Path& path);
std::uint64_t digestOf(const StrokeStyle& s);

} // namespace kit
