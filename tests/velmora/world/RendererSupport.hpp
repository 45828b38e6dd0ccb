#pragma once

#include "FlakyDevice.hpp"

#include "kit/foundation/Clock.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <map>
#include <memory>

namespace testing_support {

// A surface that hands out the device it holds (none for a surface that could not get one).
struct FixedSurface : velmora::DazirRenderSurface {
    std::shared_ptr<kit::Device> held;
    std::shared_ptr<kit::Device> device() const override { return held; }
};

// Counts renderers per device as the shared set does.
struct CountingLedger : velmora::DazirRendererLedger {
    std::map<const kit::Device*, int> live;
    int started = 0;
    int ended = 0;
    void rendererStarted(const kit::Device& device) override
    {
        ++live[&device];
        ++started;
    }
    void rendererEnded(const kit::Device& device) override
    {
        --live[&device];
        ++ended;
    }
};

struct FixedWallClock : kit::WallClock {
    double seconds = 800'000'000;
    kit::Date now() const override { return kit::Date{seconds}; }
};

struct FixedUptimeClock : kit::UptimeClock {
    double value = 5000;
    double uptime() const override { return value; }
};

// Everything a renderer under test needs, fixed: clocks, an empty environment, the deep sky off.
struct RendererRig {
    std::shared_ptr<FlakyDevice> device = std::make_shared<FlakyDevice>();
    FixedSurface surface;
    std::shared_ptr<CountingLedger> ledger = std::make_shared<CountingLedger>();
    FixedWallClock wall;
    FixedUptimeClock uptime;
    kit::Environment::Variables environment;
    bool deepSky = false;
    std::uint32_t sampleCount = 4;
    std::shared_ptr<const velmora::CatalogManifest> catalog;

    RendererRig() { surface.held = device; }

    velmora::DazirRenderer::Services services()
    {
        velmora::DazirRenderer::Services s;
        s.wallClock = &wall;
        s.uptimeClock = &uptime;
        s.environment = kit::Environment(environment);
        s.restCosmosEnabled = [this] { return deepSky; };
        return s;
    }

    std::shared_ptr<velmora::DazirRenderer> make()
    {
        velmora::DazirRenderer::Borrowed borrowed;
        borrowed.sceneSampleCount = sampleCount;
        borrowed.ledger = ledger;
        borrowed.catalog = catalog;
        return std::make_shared<velmora::DazirRenderer>(surface, borrowed, services());
    }
};

} // namespace testing_support
