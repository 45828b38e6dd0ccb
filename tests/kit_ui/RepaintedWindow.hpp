#pragma once

// A window over a ground colour that repaints only what a change damaged, as the desktop's windows do.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit_test {

struct RepaintedWindow {
    kit::Color clearTo; // what a repainted region is cleared to
    double now = 0;
    kit::ViewHost host;
    std::unique_ptr<kit::RasterSurface> surface;

    RepaintedWindow(std::function<kit::View()> root, kit::Size size, kit::Color ground)
        : clearTo(ground), host(std::move(root), kit::Graphics::textEngine(), [this] { return now; }),
          surface(kit::Graphics::makeSurface(size, 2))
    {
        host.setSize(size);
    }
    // What a window does on a frame: find the damage and repaint only it.
    std::vector<kit::Rect> repaint()
    {
        const auto damage = host.damage();
        for (const kit::Rect& r : damage) {
            host.drawRegion(surface->beginRegion(r, clearTo), r);
            surface->end();
        }
        return damage;
    }
    kit::Rect frameOf(const std::string& id) { return host.find(kit::ViewQuery::byIdentifier(id))->frame; }
};

} // namespace kit_test
