#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Environment.hpp"
#include "velmora/viewkit/DrawnPlanet.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Application;
class Calendar;
class FileSystem;
class Image;
class Resources;
} // namespace kit

namespace velmora {

class AppKeepsakeController;
class AppModel;
class CollectionController;
class DazirWorldStateFeed;
class EEGModeCenter;
class SeaWordsStage;

/// What the acceptance harness reaches of the running program: the live model, the application whose
/// windows it photographs, the main loop's timers, the clocks, the files it writes and the way out. The
/// program fills it once; headless tests fill it with a headless application and their own clocks.
struct AcceptanceHarness {
    AppModel* model = nullptr;
    kit::Application* application = nullptr;
    /// The environment the run reads: the program's (none set unless it hands its own in).
    kit::Environment environment{kit::Environment::Variables{}};
    /// Whether the acceptance mode may run now (the gate over `environment` and the running instance, which
    /// the program gives); none: it may not.
    std::function<bool()> gateOpen;
    /// Runs `job` once after `seconds` on the main loop.
    std::function<void(double seconds, std::function<void()> job)> after;
    std::function<kit::Date()> wallNow;
    std::function<double()> uptime;
    /// One line of the run's output (standard output, line by line).
    std::function<void(const std::string& line)> print;
    /// Where pictures and reports are written (atomically).
    std::shared_ptr<kit::FileSystem> files;
    /// A picture as PNG bytes, empty when it does not encode; the platform's encoder when empty.
    std::function<std::string(const kit::Image&)> encodePNG;
    /// The ordinary quit, with its final save; run on a later turn of the loop.
    std::function<void()> requestQuit;
    /// Whether the world beneath the main window has shown its first picture; none: the run does not wait
    /// for it.
    std::function<bool()> worldShown;
    /// Whether the world beneath the photographed window (the rest cover's when `cover`) has shown a
    /// picture; none when the program cannot tell or shows no world there (no GPU). A scene that
    /// photographs a world waits for it.
    std::function<std::optional<bool>(bool cover)> worldDrawn;
    /// The planet in the picture the photographed window's world (the rest cover's when `cover`) last
    /// showed, in that picture's pixels; none when no picture or no placement is known.
    std::function<std::optional<DrawnPlanet>(bool cover)> shownPlanet;
    /// Starts the last resort after the quit is asked for: ends the process if the quit has not by then.
    std::function<void()> startQuitFallback;

    // The program's shared controllers the keepsake, collection and sea-word scenes act on, looked up when
    // a scene runs (the program makes some of them after the harness); a scene whose controller is
    // missing changes nothing.
    std::function<AppKeepsakeController*()> keepsakes;
    /// Whether the keepsake controller has loaded its store and sent its scene; none: nothing to wait for.
    std::function<bool()> keepsakesSettled;
    std::function<DazirWorldStateFeed*()> worldFeed;
    std::function<CollectionController*()> collection;
    std::function<SeaWordsStage*()> seaWords;
    std::function<EEGModeCenter*()> eegMode;
    /// Where the built-in keepsake library is looked up.
    const kit::Resources* resources = nullptr;
    /// The calendar the record's days are counted in.
    std::function<kit::Calendar()> calendar;

    /// EEG watches still taking pictures: the run ends only after they have finished.
    int watchesRunning = 0;
    /// The run has started in this process; never reset.
    bool started = false;
    /// Jobs scheduled by the harness run only while it lives.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace velmora
