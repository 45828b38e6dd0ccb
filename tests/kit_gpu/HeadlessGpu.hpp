#pragma once

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"

#include <memory>

// The share group of the test program's device: a render thread's context joins it and draws with the
// device's objects.
inline const std::shared_ptr<kit::GpuShareGroup>& headlessGroup()
{
    static const std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    return group;
}

// One headless OpenGL device per test program, made on first use on the test thread.
inline std::shared_ptr<kit::Device> headlessDevice()
{
    static std::shared_ptr<kit::Device> device = kit::Device::makeOpenGL(headlessGroup()->makeContext());
    return device;
}
