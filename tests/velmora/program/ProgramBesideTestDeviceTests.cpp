// The test program's one headless device lives on the test thread for the whole run, and render suites use it
// after program suites have come and gone. A program with a GPU of its own makes its ocean's context current
// on that same thread and leaves it (or, once the ocean is gone, none) current: the device must still draw
// and read back afterwards, or every render suite after it sees black frames.
#include "ProgramHarness.hpp"

#include "../HeadlessGpu.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/Texture.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/program/MainWindowOcean.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace {

TEST(ProgramBesideTestDevice, WhatTheTestDeviceMadeBeforeAProgramWithItsOwnGpuRanIsStillItsAfterwards)
{
    // Made and filled first, as an earlier render suite in the same process makes its shared sets.
    const auto device = headlessDevice();
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = kit::PixelFormat::rgba8Unorm;
    descriptor.width = 4;
    descriptor.height = 2;
    descriptor.usage = kit::TextureDescriptor::shaderRead;
    const auto texture = device->makeTexture(descriptor);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> written(4 * 2 * 4);
    for (std::size_t i = 0; i < written.size(); ++i) {
        written[i] = static_cast<std::uint8_t>(17 + 7 * i);
    }
    texture->replaceRegion({0, 0, 0, 4, 2, 1}, 0, 0, written.data(), 4 * 4, 0);
    std::shared_ptr<kit::GpuShareGroup> group;
    {
        program_test::ProgramHarness harness("zh_CN.UTF-8", [&group](velmora::SorelleServices& services) {
            services.gpu = [&group] { return group = kit::GpuShareGroup::headless(); };
        });
        ASSERT_TRUE(harness.program->ocean().hasGpu());
        harness.program->stop();
    }
    // The program stops without waiting for its world's content, which its share group's worker may still be
    // building; the test waits for it, so the process does not end (and tear down what the build reads) under
    // it.
    ASSERT_NE(group, nullptr);
    std::promise<void> idle;
    group->submit([](kit::Device&) {}, [&idle](std::exception_ptr) { idle.set_value(); });
    idle.get_future().wait();
    // The next render test takes the device again and reads what it made before.
    std::vector<std::uint8_t> read(written.size(), 0);
    headlessDevice()->makeTexture(descriptor); // a test's first use of the device after the program
    texture->getBytes(read.data(), 4 * 4, 0, {0, 0, 0, 4, 2, 1}, 0, 0);
    EXPECT_EQ(read, written) << "the texels read back after the program are what was written before it";
}

} // namespace
