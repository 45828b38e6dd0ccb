/*
 * Wires a view and its renderer to one shared device, with no event loop: posted jobs run inside
 * the call that posts them, and scheduled timers are noted but do not fire. The view and the
 * monitor hold pointers to sibling members, so an OceanViewBench must stay where it was built.
 */
#pragma once

// What the ocean view benchmarks share: a headless GPU device, a renderer on it, timers that only count
// what is scheduled, and a window that is shown, key and 1:1.
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "velmora/world/view/DazirMetalView.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <chrono>
#include <map>
#include <memory>

namespace bench_support {

// Made on the first call and kept until the program ends, so successive benches reuse one device.
inline const std::shared_ptr<kit::Device>& oceanDevice()
{
    static const std::shared_ptr<kit::Device> gpu = kit::Device::makeOpenGL(kit::GpuContext::headless());
    return gpu;
}

struct OceanSurface : velmora::DazirRenderSurface {
    std::shared_ptr<kit::Device> device() const override { return oceanDevice(); }
};

// Callbacks and the repeat flag are dropped. An entry in `live` stays until cancel(), even for a
// one-shot timer, so its size is the number of timers not yet cancelled.
struct CountingTimers : velmora::WorldTimers {
    std::map<TimerId, double> live;
    TimerId last = 0;
    TimerId schedule(double seconds, bool, std::function<void()>) override
    {
        // Incremented before use: the first id is 1, and 0 is not handed out.
        live[++last] = seconds;
        return last;
    }
    void cancel(TimerId id) override { live.erase(id); }
    double uptime() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

struct ShownWindow : velmora::DazirMetalView::Window {
    bool visible = true;
    bool isVisible() const override { return visible; }
    bool isKey() const override { return true; }
    double backingScale() const override { return 1; }
};

struct OceanViewBench {
    OceanSurface surface;
    CountingTimers timers;
    ShownWindow window;
    velmora::RenderPowerMonitor monitor{
        velmora::RenderPowerMonitor::Services{nullptr, nullptr, nullptr, &timers}};
    std::shared_ptr<velmora::DazirRenderer> renderer =
        std::make_shared<velmora::DazirRenderer>(surface, velmora::DazirRenderer::Borrowed{});
    // Declared last so that it is destroyed first, while the timers, monitor and window it points
    // to still exist.
    std::unique_ptr<velmora::DazirMetalView> view;

    OceanViewBench()
    {
        velmora::DazirMetalView::Services services;
        services.device = oceanDevice();
        services.timers = &timers;
        services.post = [](std::function<void()> job) { job(); };
        services.monitor = &monitor;
        view = std::make_unique<velmora::DazirMetalView>(std::move(services));
        view->setRenderer(renderer);
        view->setBounds(1360, 860);
        view->moveToWindow(&window);
    }
};

} // namespace bench_support
