#pragma once

#include "kit/ui/Image.hpp"
#include "velmora/ui/DazirHue.hpp"

#include <memory>
#include <string>

namespace velmora {

// Glyphs drawn as images for native menus, which cannot host views. Every image
// is drawn once per key and kept for the life of the process. Main thread only.
class DazirGlyphImage {
  public:
    // None when no symbol of that name exists (nothing is cached then).
    static std::shared_ptr<const kit::Image> menu(const std::string& symbol, const DazirHue& hue,
                                                  double size);
    // "symbol|[light r, g, b]|size" with numbers in their shortest exact form.
    static std::string cacheKey(const std::string& symbol, const DazirHue& hue, double size);
    static std::size_t cacheCount();
    // Pixels per point of the images (menus on high-density screens stay sharp).
    static constexpr double scale = 2;
};

} // namespace velmora
