/*
 * Photographs the main window together with the windows lying over it, names and numbers such
 * pictures, and follows a status word over time. A watch keeps its state in one shared `Watch`
 * that passes from timer job to timer job: each poll either ends the watch or takes a picture if
 * one is due and schedules the next poll. `watch` raises the harness's count of running watches
 * and the last poll lowers it. The jobs hold the harness's `alive` token weakly and do nothing
 * once it is gone.
 */
#include "velmora/acceptance/EEGAcceptance.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

namespace velmora::EEGAcceptance {

bool pinsCamera(bool formalInstance, const kit::Environment& environment)
{
    return !formalInstance && environment.value("VELMORA_ACCEPTANCE_SCENES").has_value() &&
           environment.value("VELMORA_ACCEPTANCE_CAMERA") == "1";
}

bool captureComposite(kit::Application& application, const std::filesystem::path& file, bool jpeg,
                      kit::FileSystem& files)
{
    const std::vector<kit::Window*> windows = application.registry().all();
    // The first visible ordinary window in the registry's order is the main one; without it there
    // is no picture.
    const auto main = std::find_if(windows.begin(), windows.end(), [](const kit::Window* w) {
        return w->kind() == kit::WindowKind::window && w->isVisible();
    });
    if (main == windows.end()) {
        return false;
    }
    const kit::Rect mainFrame = (*main)->frame();
    const auto base = (*main)->snapshot();
    if (!base || mainFrame.width <= 0) {
        return false;
    }
    // Pixels per point: a 2400 pixel picture of a 1200 point window gives 2. The width was checked
    // above because it divides here.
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
        // Overlap is tested against the main window, not the growing canvas, so a window that
        // touches only a popover stays out.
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
    // Whole pixels only: 1000.3 points at scale 2 become 2000 pixels, and the drawing below then
    // spans 1000 points.
    const double wide = std::floor(s * canvas.width);
    const double high = std::floor(s * canvas.height);
    if (!std::isfinite(s) || wide < 1 || high < 1) {
        return false;
    }
    // Moves a frame into the canvas, whose origin is the union's corner. With the main window at x
    // 100 and a popover at x 60, the popover is drawn at 0 and the main window at 40.
    const auto place = [&](const kit::Image& image, const kit::Rect& frame) {
        return kit::Rect{frame.x - canvas.x, frame.y - canvas.y, image.pixelWidth() / s,
                         image.pixelHeight() / s};
    };
    const auto picture = kit::Graphics::drawImage({wide / s, high / s}, s, [&](kit::Canvas& c) {
        const kit::Rect all{0, 0, wide / s, high / s};
        c.fill(kit::Path::rect(all), kit::Paint(kit::Color::white(0.12)), all);
        c.drawImage(*base, place(*base, mainFrame));
        for (const Layer& layer : layers) {
            // A window that gives no picture is left out, and the composite is still written.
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

namespace {
int composites = 0;
} // namespace

int compositeCount()
{
    return composites;
}

int countComposite()
{
    return ++composites;
}

std::string compositeName(const std::string& prefix, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return prefix + "eeg-popover-composite-" + digits + ".png";
}

std::string watchName(const std::string& prefix, int attempt, double elapsed)
{
    char tail[48];
    // The seconds are cut, not rounded, and negative ones count as 0: attempt 7 after 61.9 s ends
    // in "007-0061s.jpg". The buffer holds even the longest values of both types.
    std::snprintf(tail, sizeof tail, "%03d-%04llds.jpg", attempt,
                  static_cast<long long>(std::max(elapsed, 0.0)));
    return prefix + "eeg-watch-" + tail;
}

std::string stateWord(const tessavin::EEGModeStatus& status)
{
    return EEGModeCopy::word(status) + (status.worldResponding ? "+world" : "");
}

namespace {

struct Watch {
    double seconds = 0;
    double every = 0;
    std::filesystem::path directory;
    std::string prefix;
    AcceptanceHarness* harness = nullptr;
    std::function<std::string()> word;
    double start = 0;
    /// None until the first attempt, so the first poll always takes a picture.
    std::optional<double> lastAttempt;
    std::string lastWord;
    int attempts = 0;
};

// One poll: a picture when the word changed or the interval is up, then the next poll a second later.
void poll(const std::shared_ptr<Watch>& watch)
{
    AcceptanceHarness& h = *watch->harness;
    const double now = h.uptime();
    const double elapsed = now - watch->start;
    // The negated comparison also ends the watch when its length is NaN, which would otherwise
    // never finish.
    if (!(elapsed < watch->seconds)) {
        // Callers pass finite lengths; one that is not is printed as no seconds at all.
        const long long whole = std::isfinite(watch->seconds) ? static_cast<long long>(watch->seconds) : 0;
        h.print("EEGAcceptance: watch finished after " + std::to_string(whole) + " s, " +
                std::to_string(watch->attempts) + " images");
        --h.watchesRunning;
        return;
    }
    const std::string word = watch->word();
    // With `every` at 30 and an unchanged word, an attempt at 100 s is followed by the next at 130
    // s; a changed word does not wait for that.
    if (word != watch->lastWord || !watch->lastAttempt || now - *watch->lastAttempt >= watch->every) {
        ++watch->attempts;
        const std::string name = watchName(watch->prefix, watch->attempts, elapsed);
        if (h.application && h.files &&
            captureComposite(*h.application, watch->directory / name, true, *h.files)) {
            h.print("EEGAcceptance: " + name + " state=" + word);
        }
        // Noted even when the picture failed, so a failure is not retried each second but waits
        // for the next change or interval.
        watch->lastWord = word;
        watch->lastAttempt = now;
    }
    h.after(1, [watch, alive = std::weak_ptr<bool>(h.alive)] {
        if (alive.lock()) {
            poll(watch);
        }
    });
}

} // namespace

void watch(double seconds, double every, const std::filesystem::path& directory, const std::string& prefix,
           AcceptanceHarness& harness, std::function<std::string()> word)
{
    auto state = std::make_shared<Watch>();
    state->seconds = seconds;
    state->every = every;
    state->directory = directory;
    state->prefix = prefix;
    state->harness = &harness;
    state->word = std::move(word);
    state->start = harness.uptime();
    // Counted before the first poll is scheduled, so the run already sees this watch when the call
    // returns.
    ++harness.watchesRunning;
    // The first poll runs as a task of its own, after the scene that asked for the watch.
    harness.after(0, [state, alive = std::weak_ptr<bool>(harness.alive)] {
        if (alive.lock()) {
            poll(state);
        }
    });
}

} // namespace velmora::EEGAcceptance
