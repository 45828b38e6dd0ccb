#pragma once

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"

#include <memory>

// One headless OpenGL device per test program, made on first use on the test thread.
inline std::shared_ptr<kit::Device> headlessDevice()
{
    static std::shared_ptr<kit::Device> device = kit::Device::makeOpenGL(kit::GpuContext::headless());
    return device;
}
