#pragma once

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

// The share group of the test program's device: a render thread's context joins it and draws with the
// device's objects.
inline const std::shared_ptr<kit::GpuShareGroup>& headlessGroup()
{
    static const std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    return group;
}

// One headless OpenGL device per test program, made on first use on the test thread. Its context is made
// current again each time the test thread takes the device: a test that runs the program with a GPU of its
// own leaves that program's context current on this thread, and the device's calls would then reach another
// group's objects by their names (black frames, a crash on a missing buffer).
inline std::shared_ptr<kit::Device> headlessDevice()
{
    static const std::shared_ptr<kit::GpuContext> context = headlessGroup()->makeContext();
    static const std::shared_ptr<kit::Device> device = kit::Device::makeOpenGL(context);
    if (context->owner() == std::this_thread::get_id()) {
        context->makeCurrent();
    }
    return device;
}

inline float halfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) {
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    }
    if (exponent == 31) {
        return mantissa ? std::numeric_limits<float>::quiet_NaN()
                        : sign * std::numeric_limits<float>::infinity();
    }
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}
