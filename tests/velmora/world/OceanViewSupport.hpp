/*
 * Sets up an ocean view that runs without a real window, clock or screen. The rig builds the
 * view's services from its own fakes, and makeView passes them to a new view, with a renderer if
 * asked. Work the view posts waits until the test drains it, timers wait until the test advances
 * them, and drawing a frame just raises a counter.
 */
#pragma once

#include "ManualWorldTimers.hpp"
#include "RendererSupport.hpp"

#include "support/doubles/HeadlessSystemEvents.hpp"
#include "velmora/world/view/DazirMetalView.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <deque>
#include <functional>
#include <memory>

namespace testing_support {

// Window state a test sets by hand; update requests are only counted, so no frame follows from
// them here.
struct FakeViewWindow : velmora::DazirMetalView::Window {
    bool visible = true;
    bool key = true;
    double scale = 1;
    bool sheet = false;
    bool textField = false;
    bool childWindow = false;
    int updateRequests = 0;
    bool isVisible() const override { return visible; }
    bool isKey() const override { return key; }
    double backingScale() const override { return scale; }
    bool hasSheet() const override { return sheet; }
    bool textFieldFocused() const override { return textField; }
    bool childWindowVisible() const override { return childWindow; }
    void requestUpdate() override { ++updateRequests; }
};

// Three output textures; a test may make every one busy.
struct FakeDrawables : velmora::DazirMetalView::DrawableSource {
    bool allBusy = false;
    int handedOut = 0;
    std::optional<velmora::DazirMetalView::Drawable> next(velmora::DazirMetalView::PixelSize) override
    {
        if (allBusy) {
            return std::nullopt;
        }
        // The count rises before the remainder is taken, so the textures come as 1, 2, 0, 1.
        return velmora::DazirMetalView::Drawable{++handedOut % 3, nullptr};
    }
};

// One ocean view with every service faked: hand-driven timers, a post queue the test drains, a monitor
// over a fixed power status and injected system events, and a frame routine that counts.
struct OceanViewRig {
    ManualWorldTimers timers;
    std::deque<std::function<void()>> posted;
    FakeDrawables drawables;
    FakeViewWindow window;
    std::shared_ptr<kit::FixedPowerStatus> power = std::make_shared<kit::FixedPowerStatus>();
    kit::HeadlessSystemEvents events;
    // Built from the members above, so it must stay declared after them.
    velmora::RenderPowerMonitor monitor{
        velmora::RenderPowerMonitor::Services{power, &events, nullptr, &timers}};
    RendererRig rendererRig;
    std::shared_ptr<velmora::DazirRenderer> renderer;
    int frames = 0;
    kit::Environment::Variables environment;

    // The result points into this rig, which must stay in place and outlive the view. Variables a
    // test needs go into environment before this call.
    velmora::DazirMetalView::Services services()
    {
        velmora::DazirMetalView::Services s;
        s.device = rendererRig.device;
        s.timers = &timers;
        s.post = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        s.drawables = &drawables;
        s.drawFrame = [this](velmora::DazirRenderer&, const velmora::DazirMetalView::Drawable&) {
            ++frames;
            return velmora::DazirRenderer::FrameStatus::submitted;
        };
        s.monitor = &monitor;
        s.environment = kit::Environment(environment);
        return s;
    }

    std::unique_ptr<velmora::DazirMetalView> makeView(bool withRenderer = true)
    {
        auto view = std::make_unique<velmora::DazirMetalView>(services());
        if (withRenderer) {
            renderer = rendererRig.make();
            view->setRenderer(renderer);
        }
        view->setBounds(800, 600);
        return view;
    }

    void drain()
    {
        // Each job leaves the queue before it runs, and what it posts runs in this same drain,
        // after the jobs already waiting.
        while (!posted.empty()) {
            auto job = std::move(posted.front());
            posted.pop_front();
            job();
        }
    }
};

} // namespace testing_support
