#pragma once

#include "kit/desktop/DesktopSettings.hpp"
#include "kit/desktop/services/SystemEventSource.hpp"
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/foundation/HttpClient.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "velmora/SessionWriter.hpp"
#include "velmora/audio/AudioEngineFactory.hpp"
#include "velmora/headband/MuseTransporting.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Application;
class Defaults;
class GpuContext;
class GpuShareGroup;
class MainMenu;
class NotificationCenter;
class PowerStatus;
class SoundTheme;
class UnderlayInput;
class UnderlayPresenter;
class Window;
class Workspace;
} // namespace kit

namespace tessavin {
class KeepsakeClock;
}

namespace velmora {

/// What the program is assembled from: the desktop and everything else outside the process. The program
/// hands in the real ones; tests hand in headless ones and run the same assembly. An empty field means the
/// service is absent, and the part that needs it stays inert or says why.
struct SorelleServices {
    /// The desktop: windows, timers, the tray, the file panels. Must outlive the program.
    kit::Application* application = nullptr;

    // Time, place and record ----------------------------------------------------------------------------
    std::shared_ptr<const kit::WallClock> wallClock;
    std::shared_ptr<const kit::UptimeClock> uptimeClock;
    /// The user's calendar; the current time zone's when empty.
    std::optional<kit::Calendar> calendar;
    /// Which instance runs: the record's place, the preferences suite, the badge. `main` decides it once
    /// from the process's environment; empty: decided from `environment`.
    std::optional<tessavin::VelmoraInstance> instance;
    /// The one preferences suite every part reads and writes; the instance's when empty.
    std::shared_ptr<kit::Defaults> defaults;
    /// The record file; the instance's when empty.
    std::filesystem::path recordURL;
    /// A uniform random word (a new sea's seed); the system's entropy when empty.
    std::function<std::uint64_t()> randomWord;
    SessionWriter::Environment writer;
    /// Where the program's own files (keepsake library, build info) are read from.
    const kit::Resources* resources = nullptr;
    /// The variables the program reads: the developer's switches (the frame driver and telemetry, the
    /// keepsake relay, EEG mode's test switches) and the desktop's. The program hands in the process's own;
    /// a test hands in the ones it means. None are set until one is handed in.
    kit::Environment environment{kit::Environment::Variables{}};

    // The desktop's services ----------------------------------------------------------------------------
    std::shared_ptr<kit::SystemEventSource> systemEvents;
    std::shared_ptr<kit::DesktopSettings> desktopSettings;
    std::shared_ptr<kit::NotificationCenter> notifications;
    /// Other applications' windows, for focus protection and the hide commands; none: protection is inert.
    std::shared_ptr<kit::Workspace> workspace;
    std::function<std::optional<kit::Point>()> pointerLocation;
    std::shared_ptr<kit::SoundTheme> sound;
    AudioEngineFactory audioEngines;
    /// The headband bridge's transport, made once.
    std::function<std::unique_ptr<MuseTransporting>()> headbandTransport;
    /// Shows a file in the desktop's file manager.
    std::function<void(const std::filesystem::path&)> revealFile;
    /// The keepsake relay's transport; none: keepsakes come from the built-in library.
    std::shared_ptr<kit::HttpClient> relayHttp;
    /// The keepsake keeper's time and waits; the system's when empty.
    std::shared_ptr<tessavin::KeepsakeClock> keepsakeClock;
    /// Whether the desktop shows a tray for the program's item; empty: as the status item says now,
    /// following a tray host that ends and comes back. Without one a closed window could never come back,
    /// so closing it quits.
    std::optional<bool> trayShown;

    // Windows as the desktop shows them -----------------------------------------------------------------
    /// Raises a shown window and makes it the active one.
    std::function<void(kit::Window&)> raiseWindow;
    /// The window items of the standard menus ("performMiniaturize:", "performZoom:",
    /// "toggleFullScreen:", "performClose:").
    std::function<void(kit::Window&, const std::string& action)> windowAction;
    std::function<bool(const kit::Window&)> isFullScreen;
    /// Whether the program is the active application.
    std::function<bool()> applicationActive;
    /// Shows the main menu bar on the main window; dropped with the handle.
    std::function<std::shared_ptr<void>(kit::MainMenu&, int windowNumber)> showMainMenu;
    /// Runs a job on a later turn of the event loop.
    std::function<void(std::function<void()>)> postLater;

    // The ocean beneath the main window -----------------------------------------------------------------
    /// The renderers' GPU share group; none: the ocean view only says why.
    std::function<std::shared_ptr<kit::GpuShareGroup>()> gpu;
    std::function<std::unique_ptr<kit::PowerStatus>()> powerStatus;
    /// Shows finished frames beneath a window's interface.
    std::function<std::shared_ptr<kit::UnderlayPresenter>(kit::Window&)> underlayPresenter;
    /// Hands a window's input that the interface leaves to `input`; dropped with the handle.
    std::function<std::shared_ptr<void>(kit::Window&, kit::UnderlayInput& input)> underlayInput;
    /// Paced updates of a window: returns the request and keeps the pacing alive with the handle.
    struct UpdateRequests {
        std::function<void()> request;
        std::shared_ptr<void> handle;
    };
    std::function<UpdateRequests(kit::Window&, std::function<void()> onUpdate)> updateRequests;
    std::function<double(const kit::Window&)> backingScale;

    // The acceptance run ---------------------------------------------------------------------------------
    /// The variables the acceptance gate and run read; `environment` when empty.
    std::optional<kit::Environment> acceptanceEnvironment;
    /// Where the run's lines go; standard output (line by line) when empty.
    std::function<void(const std::string&)> acceptanceOutput;
    /// The run's last resort once it asked to quit, told how to learn whether the quit completed; the
    /// 10-second fallback thread when empty.
    std::function<void(std::function<bool()> quitCompleted)> acceptanceQuitFallback;
};

} // namespace velmora
