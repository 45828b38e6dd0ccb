/*
 * Decides whether an acceptance run holds the camera still, and saves one picture of the main
 * window with the windows overlapping it. For the picture, the first visible ordinary window gives
 * the base and the pixel scale; the overlapping windows widen the canvas, are sorted back to front
 * and drawn over the base, and the result is encoded and written. A missing base, picture or
 * encoding ends the pass with false before the write is tried.
 */
#include "velmora/shell/EEGAcceptance.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/ui/Graphics.hpp"
#include "tessavin/store/VelmoraInstance.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace velmora::EEGAcceptance {

bool pinsCamera(bool formalInstance, const kit::Environment& environment)
{
    return !formalInstance && environment.value("VELMORA_ACCEPTANCE_SCENES").has_value() &&
           environment.value("VELMORA_ACCEPTANCE_CAMERA") == "1";
}

bool pinsCamera()
{
    static const bool pinned =
        pinsCamera(tessavin::VelmoraInstance::current().isFormal(), kit::Environment::process());
    return pinned;
}

bool captureComposite(kit::Application& application, const std::filesystem::path& file, bool jpeg,
                      kit::FileSystem& files)
{
    const std::vector<kit::Window*> windows = application.registry().all();
    const auto main = std::find_if(windows.begin(), windows.end(), [](const kit::Window* w) {
        return w->kind() == kit::WindowKind::window && w->isVisible();
    });
    if (main == windows.end()) {
        return false;
    }
    const kit::Rect mainFrame = (*main)->frame();
    const auto base = (*main)->snapshot();
    // A zero width would make the scale below a division by zero.
    if (!base || mainFrame.width <= 0) {
        return false;
    }
    // Pixels per point, shared by all layers: a snapshot 2720 pixels wide of a frame 1360 wide
    // gives 2.
    const double s = double(base->pixelWidth()) / mainFrame.width;
    // Back to front: the lower level first; within a level, the farthest back (the latest made lies in
    // front) first.
    struct Layer {
        kit::Window* window;
        std::size_t order;
    };
    std::vector<Layer> layers;
    kit::Rect canvas = mainFrame;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        kit::Window* w = windows[i];
        if (w != *main && w->isVisible() && w->frame().intersects(mainFrame)) {
            layers.push_back({w, i});
            canvas = canvas.united(w->frame());
        }
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.window->level() != b.window->level()) {
            return a.window->level() < b.window->level();
        }
        return a.order < b.order;
    });
    // Rounded down to whole pixels, then divided by the scale again for the drawing size: 1000.5
    // points at scale 1.5 make 1500 pixels, drawn as 1000 points.
    const double wide = std::floor(s * canvas.width);
    const double high = std::floor(s * canvas.height);
    if (!std::isfinite(s) || wide < 1 || high < 1) {
        return false;
    }
    // The canvas may start left of the main window: with that window at x 100 and a popover at 60,
    // the main window lands at 40.
    const auto place = [&](const kit::Image& image, const kit::Rect& frame) {
        return kit::Rect{frame.x - canvas.x, frame.y - canvas.y, image.pixelWidth() / s,
                         image.pixelHeight() / s};
    };
    const auto picture = kit::Graphics::drawImage({wide / s, high / s}, s, [&](kit::Canvas& c) {
        const kit::Rect all{0, 0, wide / s, high / s};
        c.fill(kit::Path::rect(all), kit::Paint(kit::Color::white(0.12)), all);
        c.drawImage(*base, place(*base, mainFrame));
        for (const Layer& layer : layers) {
            // A window that gives no snapshot is left out, and the picture is still made.
            if (const auto image = layer.window->snapshot()) {
                c.drawImage(*image, place(*image, layer.window->frame()));
            }
        }
    });
    if (!picture) {
        return false;
    }
    const std::string bytes =
        jpeg ? kit::Graphics::encodeJPEG(*picture, 72) : kit::Graphics::encodePNG(*picture);
    if (bytes.empty()) {
        return false;
    }
    try {
        files.writeAtomically(file, bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace velmora::EEGAcceptance
