// The harness's camera: a window's picture as it was last shown, the sheet and popovers laid over it, the
// PNG beside the geometry report of a tools scene, the resizes and the resize burst.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/acceptance/AcceptanceToolsReport.hpp"

#include <array>
#include <cmath>
#include <exception>

namespace velmora::ShellAcceptance {

// `capture` calls this only after the picture has been written. `pixels` is the target's own
// picture size, without sheet or popovers.
void writeSceneFacts(const std::string& scene, kit::Window& target, bool cover, kit::Size pixels,
                     bool betweenLayouts, const std::filesystem::path& file, AcceptanceHarness& harness);

namespace {

// Takes the first visible ordinary window in the registry's order, or null when there is none.
kit::Window* mainWindow(kit::Application& application)
{
    for (kit::Window* window : application.registry().all()) {
        if (window->kind() == kit::WindowKind::window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// A hidden cover counts as no cover.
kit::Window* protectionWindow(kit::Application& application)
{
    kit::Window* window = application.registry().byIdentifier("velmora.protection.1");
    return window && window->isVisible() ? window : nullptr;
}

// Keeps the registry's order, in which `capture` lays the popovers, so a later one covers an
// earlier one.
std::vector<kit::Window*> popovers(kit::Application& application)
{
    std::vector<kit::Window*> found;
    for (kit::Window* window : application.registry().all()) {
        if (window->kind() == kit::WindowKind::popover && window->isVisible()) {
            found.push_back(window);
        }
    }
    return found;
}

// Walking up from the window's parent reaches `ancestor`.
bool descendsFrom(kit::Application& application, const kit::Window& window, const kit::Window* ancestor)
{
    // Reports are also written when no window was found; every popover then counts as no child of
    // it.
    if (ancestor == nullptr) {
        return false;
    }
    auto parent = window.parentNumber();
    // The limit of 64 steps ends the walk if the parent numbers ever form a loop. A popover whose
    // parent is 5, whose own parent is 3, reaches window 3 on the second step.
    for (int steps = 0; parent && steps < 64; ++steps) {
        if (*parent == ancestor->number()) {
            return true;
        }
        const kit::Window* up = application.registry().byNumber(*parent);
        // A parent the registry does not know ends the walk as well.
        parent = up ? up->parentNumber() : std::nullopt;
    }
    return false;
}

// `over` laid on `base` (whose window frame is `baseFrame`) at its own frame; the canvas is the union of
// both frames, at the base picture's pixels per point. None when no finite scale or canvas comes of it.
std::shared_ptr<kit::Image> laidOver(const kit::Image& base, const kit::Rect& baseFrame,
                                     const kit::Image& over, const kit::Rect& overFrame)
{
    if (baseFrame.width <= 0 || base.pixelWidth() <= 0) {
        return nullptr;
    }
    // A 1600 pixel picture of an 800 point frame gives a scale of 2. If the other frame reaches 50
    // points below an 800×600 base, the union is 800×650 points and the canvas 1600×1300 pixels.
    const double s = double(base.pixelWidth()) / baseFrame.width;
    const kit::Rect u = baseFrame.united(overFrame);
    // Cut to whole pixels and divided by the scale again below, so that the point size and the
    // pixel size of the canvas agree.
    const double pixelsWide = std::floor(s * u.width);
    const double pixelsHigh = std::floor(s * u.height);
    if (!std::isfinite(s) || pixelsWide < 1 || pixelsHigh < 1) {
        return nullptr;
    }
    return kit::Graphics::drawImage({pixelsWide / s, pixelsHigh / s}, s, [&](kit::Canvas& canvas) {
        // Frames become canvas positions by subtracting the union's corner. Both pictures are
        // sized by their pixels at the base's scale, so at scale 2 a 400 pixel picture takes 200
        // points whatever its frame says.
        canvas.drawImage(
            base, {baseFrame.x - u.x, baseFrame.y - u.y, base.pixelWidth() / s, base.pixelHeight() / s});
        canvas.drawImage(
            over, {overFrame.x - u.x, overFrame.y - u.y, over.pixelWidth() / s, over.pixelHeight() / s});
    });
}

void writeReport(const std::string& scene, kit::Window* window, const kit::Image* image, bool saved,
                 const std::filesystem::path& file, AcceptanceHarness& harness)
{
    AcceptanceToolsFacts facts;
    facts.scene = scene;
    facts.toolsPage = toolsPage();
    facts.requested = toolsRequestedSize();
    facts.openRequests = toolsOpenRequests();
    facts.saved = saved;
    if (image) {
        facts.imagePixels = std::make_pair(image->pixelWidth(), image->pixelHeight());
    }
    // The content size serves both as bounds and as usable content, so the report finds no chrome
    // and a title bar inset of 0.
    if (window) {
        // The desktop's window manager draws the frame and title bar, outside the content.
        facts.window = AcceptanceToolsFacts::Window{window->number(), window->frame(), window->contentSize(),
                                                    window->contentSize(), window->minimumContentSize()};
    }
    // The popovers are listed as they are when the report is written, after the picture was taken.
    for (kit::Window* popover : popovers(*harness.application)) {
        facts.popovers.push_back({popover->number(), "popover", popover->frame(),
                                  descendsFrom(*harness.application, *popover, window),
                                  popover->parentNumber().value_or(-1)});
    }
    // The report lies beside the picture under the same name: "tools.png" gets "tools.json".
    auto report = file;
    report.replace_extension("json");
    // A report that cannot be made or written is only printed, so the run goes on to its next
    // scene.
    try {
        const kit::Json json = AcceptanceToolsReport::make(facts);
        harness.files->writeAtomically(report, json.dump(2) + "\n");
        harness.print("ShellAcceptance: " + report.string() + " geometryChecksPassed=" +
                      (json["geometryChecksPassed"].get<bool>() ? "true" : "false"));
    } catch (const std::exception& error) {
        harness.print("ShellAcceptance: geometry report failed for " + scene + ": " + error.what());
    }
}

} // namespace

// The two cases differ when no cover is visible: "rest-fullscreen" still asks for the cover and
// ends without a picture, while a "words-rest" scene falls back to the main window.
bool photographsCover(const std::string& scene, kit::Application& application)
{
    // A sea word pinned for a rest shows on the rest cover while one covers the screen.
    return scene == "rest-fullscreen" ||
           (scene.starts_with("words-rest") && protectionWindow(application) != nullptr);
}

void capture(const std::string& scene, const std::filesystem::path& file, AcceptanceHarness& harness)
{
    kit::Application& application = *harness.application;
    kit::Window* main = mainWindow(application);
    const bool tools = isToolScene(scene);
    kit::Window* target = photographsCover(scene, application) ? protectionWindow(application) : main;
    // A tools scene leaves its report even without a window or a picture, so the failure is on
    // record in the file and not only in the output.
    if (target == nullptr) {
        if (tools) {
            writeReport(scene, nullptr, nullptr, false, file, harness);
        }
        harness.print("ShellAcceptance: no window for " + scene);
        return;
    }
    std::shared_ptr<kit::Image> image = target->snapshot();
    if (!image) {
        if (tools) {
            writeReport(scene, target, nullptr, false, file, harness);
        }
        harness.print("ShellAcceptance: no image for " + scene);
        return;
    }
    // The window's own pixels, before any sheet or popover widens the canvas.
    const kit::Size pixels{double(image->pixelWidth()), double(image->pixelHeight())};
    for (kit::Window* sheet : application.registry().children(target->number())) {
        if (sheet->kind() == kit::WindowKind::sheet && sheet->isVisible()) {
            const auto shown = sheet->snapshot();
            // The sheet keeps the target's canvas: only its part inside the target shows.
            if (auto laid = shown ? laidOver(*image, target->frame(), *shown, sheet->frame()) : nullptr) {
                image = laid;
            }
            // Only the first visible sheet is considered, even when it gives no picture.
            break;
        }
    }
    // A tools scene's picture shows no popovers: its report names the canvas as the main window
    // only and counts any visible popover as a failed check.
    if (!tools) {
        for (kit::Window* popover : popovers(application)) {
            const auto shown = popover != target ? popover->snapshot() : nullptr;
            if (!shown) {
                continue;
            }
            if (auto laid = laidOver(*image, target->frame(), *shown, popover->frame())) {
                image = laid;
                const kit::Rect f = popover->frame();
                harness.print("ShellAcceptance: composited popover " + std::to_string(int(f.width)) + "×" +
                              std::to_string(int(f.height)) + " pt");
            }
        }
    }
    bool saved = false;
    const std::string bytes =
        harness.encodePNG ? harness.encodePNG(*image) : kit::Graphics::encodePNG(*image);
    if (bytes.empty()) {
        harness.print("ShellAcceptance: capture encode failed for " + scene);
    } else {
        try {
            harness.files->writeAtomically(file, bytes);
            // Set only once the write has returned, so a write that throws reaches the tools
            // report as not saved.
            saved = true;
            harness.print("ShellAcceptance: " + file.string());
            // A resize burst catches the window between two layouts on purpose: its pictures say only
            // what their world showed.
            writeSceneFacts(scene, *target, target != main, pixels, scene.starts_with("resize-"), file,
                            harness);
        } catch (const std::exception& error) {
            harness.print("ShellAcceptance: capture write failed for " + scene + ": " + error.what());
        }
    }
    // Comes last because it needs the final `saved`; a failed encoding or write still gets its
    // report.
    if (tools) {
        writeReport(scene, target, image.get(), saved, file, harness);
    }
}

void resize(double width, double height, AcceptanceHarness& harness)
{
    // Only the first ordinary window is resized, and unlike `mainWindow` this does not ask whether
    // it is visible.
    for (kit::Window* window : harness.application->registry().all()) {
        if (window->kind() != kit::WindowKind::window) {
            continue;
        }
        const auto screens = harness.application->backend().screens();
        const kit::Rect frame = window->frame();
        kit::Rect placed{frame.x, frame.y, width, height};
        // The window is centred on the first screen: 1360×860 on a 1920×1080 screen at the origin
        // lands at 280, 110. With no screen known it keeps its position and only changes size.
        if (!screens.empty()) {
            const kit::Rect& screen = screens.front();
            placed.x = std::round(screen.midX() - width / 2);
            placed.y = std::round(screen.midY() - height / 2);
        }
        window->setFrame(placed);
        return;
    }
}

namespace {

struct BurstSize {
    const char* name;
    double width;
    double height;
};
constexpr std::array<BurstSize, 3> burstSizes{
    {{"compact", 560, 380}, {"wide", 1360, 860}, {"tall", 700, 900}}};
// Milliseconds counted from the resize, not from the previous picture. They must ascend, because
// `burstStep` waits for the differences: 0, 50, 70, 180 and 700.
constexpr std::array<int, 5> burstDelays{0, 50, 120, 300, 1000};

// The burst's place, kept alive by the pending timer job: `size` and `delay` index the two tables
// above, and the three sizes with five delays make fifteen pictures.
struct Burst {
    std::filesystem::path directory;
    std::string prefix;
    AcceptanceHarness* harness;
    std::function<void()> done;
    std::size_t size = 0;
    std::size_t delay = 0;
};

void burstStep(const std::shared_ptr<Burst>& burst)
{
    AcceptanceHarness& harness = *burst->harness;
    // Past the last size the burst is over; `done` is called this once and must not be empty,
    // since calling an empty function throws.
    if (burst->size == burstSizes.size()) {
        burst->done();
        return;
    }
    const BurstSize& size = burstSizes[burst->size];
    // Each size is set once, before its first picture; the four later pictures watch the same
    // resize settle.
    if (burst->delay == 0) {
        resize(size.width, size.height, harness);
    }
    const int previous = burst->delay == 0 ? 0 : burstDelays[burst->delay - 1];
    const int delay = burstDelays[burst->delay];
    harness.after(
        double(delay - previous) / 1000, [burst, size, delay, alive = std::weak_ptr<bool>(harness.alive)] {
            // Checked before the burst's plain harness pointer is used, which would dangle once
            // the harness is gone. The burst then stops without calling `done`.
            if (!alive.lock()) {
                return;
            }
            const std::string scene = std::string("resize-") + size.name + "-" + std::to_string(delay) + "ms";
            capture(scene, burst->directory / (burst->prefix + scene + ".png"), *burst->harness);
            // After the 1000 ms picture the next size begins at delay 0, which makes the next step
            // resize again.
            if (++burst->delay == burstDelays.size()) {
                burst->delay = 0;
                ++burst->size;
            }
            burstStep(burst);
        });
}

} // namespace

void resizeBurst(const std::filesystem::path& directory, const std::string& prefix,
                 AcceptanceHarness& harness, std::function<void()> done)
{
    // Returns after the first resize, with its picture still to come; `done` runs later, from the
    // timer job that took the last picture.
    burstStep(std::make_shared<Burst>(Burst{directory, prefix, &harness, std::move(done)}));
}

} // namespace velmora::ShellAcceptance
