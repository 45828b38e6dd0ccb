#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/TextEngine.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class ViewHost;
class View;

// A bitmap that can be drawn into repeatedly (a window's back buffer, an
// offscreen render). Its canvas works in points; the scale maps to pixels.
class RasterSurface {
  public:
    virtual ~RasterSurface() = default;
    virtual Canvas& begin(std::optional<Color> clearTo) = 0;
    // Draws over what the surface holds, only inside `region` (points): that
    // part is cleared (to `clearTo`, else transparent) and the canvas clipped to it.
    virtual Canvas& beginRegion(const Rect& region, std::optional<Color> clearTo) = 0;
    virtual void end() = 0;
    virtual const Image& image() const = 0;
    virtual std::shared_ptr<Image> snapshot() const = 0;
};

// The drawing services of the standard backend (Qt: QPainter and Qt's text
// shaping with CJK fonts). Works without a display.
namespace Graphics {

std::shared_ptr<TextEngine> textEngine();
std::unique_ptr<RasterSurface> makeSurface(Size size, double scale);
// Draws with `draw` into a new transparent image of `size` points.
std::shared_ptr<Image> drawImage(Size size, double scale, const std::function<void(Canvas&)>& draw);
// Renders a host at its size, over `background` when given.
std::shared_ptr<Image> render(ViewHost& host, double scale, std::optional<Color> background = std::nullopt);
// Renders a view alone in a host of `size` (a one-off image of a view).
std::shared_ptr<Image> renderView(const View& view, Size size, double scale,
                                  std::optional<Color> background = std::nullopt);
bool writePNG(const Image& image, const std::string& path);
// The image as PNG bytes, or as JPEG bytes at `quality` (0 to 100); empty when the encoder gives nothing.
std::string encodePNG(const Image& image);
std::string encodeJPEG(const Image& image, int quality);
// Whether a font family is installed.
bool hasFontFamily(const std::string& family);

} // namespace Graphics
} // namespace kit
