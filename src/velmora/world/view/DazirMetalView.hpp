#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/Texture.hpp"
#include "tessavin/keepsake/KeepsakeSceneItem.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/world/RenderPowerBudget.hpp"
#include "tessavin/world/RenderTargetRetention.hpp"
#include "tessavin/world/WorldMusicInput.hpp"
#include "velmora/world/frame/DazirRenderSurface.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/view/WorldTimers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace velmora {

class RenderPowerMonitor;

// The ocean view: the surface one renderer draws into, inside a window's GL surface. It decides whether and
// how fast it draws (its power budget), drives frames (a main-loop timer, or the window's paced update
// requests with "display-link"), hands each frame a free output texture, and turns pointer and key events
// into camera moves, picks and instrument notes. It draws through the GPU layer (OpenGL here). Main thread
// only; every timer and callback holds the view weakly.
class DazirMetalView : public DazirRenderSurface {
  public:
    enum class FrameDriver { displayLink, timer };
    static std::string_view toString(FrameDriver driver);
    // "display-link" exactly selects the paced driver; anything else (absent, other case, a trailing space)
    // the timer.
    static FrameDriver frameDriverFrom(const kit::Environment& environment);

    struct PixelSize {
        std::uint32_t width = 1;
        std::uint32_t height = 1;
        friend bool operator==(const PixelSize&, const PixelSize&) = default;
    };
    // Pixels for `width` × `height` points at `backing` pixels per point, never wider than 1920 pixels
    // (1600 for a rest overlay), never denser than `backing`, each side at least 1.
    static PixelSize drawableSize(double width, double height, double backing, bool restOverlay);

    // The drawn scale follows the measured frame time: a frame slower than the frame interval lowers it by
    // one step per side, down to `floor` of the window's pixels; a frame faster than half the interval
    // raises it a step, up to 1; in between it holds. The picture is stretched to the window with linear
    // filtering. Where frames fit their interval (a GPU) it stays 1.
    //
    // The view raises it only after `quickFramesToRaise` quick frames in a row. One quick reading is often
    // not a quick frame: when the main thread is held (a surface opening, a picture taken of the window),
    // the pictures finished meanwhile are shown one right after the other, and the one behind reads as
    // taking no time. A raise on it, and the fall on the next frame, drew two frames at other sizes and
    // made every target of the world again twice, each time at a new place in memory.
    //
    // The floor is `minimumDrawnScale`, and `softwareMinimumDrawnScale` on a software rasteriser: there every
    // pixel of every pass is shaded on the CPU, and the last steps from half to 0.4 a side take a third of
    // the pixels off each frame, while the picture stretched back to the window keeps its colours region by
    // region and only softens.
    static constexpr double minimumDrawnScale = 0.5;
    static constexpr double softwareMinimumDrawnScale = 0.4;
    static constexpr double drawnScaleStep = 0.85;
    // More than the pictures a held main thread can show back to back (the drawable pool's three).
    static constexpr int quickFramesToRaise = 4;
    static double nextDrawnScale(double scale, double frameSeconds, double frameInterval,
                                 double floor = minimumDrawnScale);
    // The floor this view's device draws down to.
    double drawnScaleFloor() const;
    // `size` at `scale` per side, each side at least 1.
    static PixelSize scaled(PixelSize size, double scale);

    // What the view reads of the window it sits in.
    class Window {
      public:
        virtual ~Window() = default;
        // The application is active and the window shown, not minimised and exposed. X11 tells nobody when
        // other windows cover one, so a covered window counts as visible.
        virtual bool isVisible() const = 0;
        virtual bool isKey() const = 0;
        virtual double backingScale() const = 0;
        // What stops Escape from meaning "overview".
        virtual bool hasSheet() const { return false; }
        virtual bool textFieldFocused() const { return false; }
        virtual bool childWindowVisible() const { return false; }
        // The paced driver: asks the platform for one update callback (`displayLinkUpdate`).
        virtual void requestUpdate() {}
    };

    struct Drawable {
        int id = 0;
        std::shared_ptr<kit::Texture> texture;
    };
    // Up to three output textures; `next` hands out one whose last frame has been shown, none when all are
    // busy (their frames still on the render thread), so asking never blocks.
    class DrawableSource {
      public:
        virtual ~DrawableSource() = default;
        virtual std::optional<Drawable> next(PixelSize size) = 0;
    };

    struct Services {
        std::shared_ptr<kit::Device> device;
        WorldTimers* timers = nullptr;
        // Runs a job on the main thread on a later turn of the loop: the timer driver's acquisition step.
        std::function<void(std::function<void()>)> post;
        DrawableSource* drawables = nullptr;
        // One frame of the renderer into a drawable; the frame routine of the renderer. Returns what became
        // of it: only a submitted frame counts as drawn.
        std::function<DazirRenderer::FrameStatus(DazirRenderer&, const Drawable&)> drawFrame;
        RenderPowerMonitor* monitor = nullptr;
        // Whether the host reports each frame's time (`frameFinished`) because frames finish after
        // `drawFrame` returns (a render thread); otherwise the view times the call itself.
        bool reportsFrameTimes = false;
        // The lowest drawn scale; unset, the device's (`softwareMinimumDrawnScale` on a software rasteriser,
        // `minimumDrawnScale` elsewhere).
        std::optional<double> drawnScaleFloor;
        // The drawn scale the first frames start at, within the floor and 1; unset, 1. A view that opens
        // beside another on the same device (a rest cover's world over the main window's) starts where that
        // one has settled: stepping down from the whole screen would make a full-size set of targets and
        // drawables for each step and draw its slowest frames first.
        std::optional<double> initialDrawnScale;
        // The frame driver and telemetry switches; none set unless the program hands its own in.
        kit::Environment environment{kit::Environment::Variables{}};
        // Where the rendering diagnostics go, one line each (standard error unless given).
        std::function<void(const std::string&)> diagnosticLine;
    };

    struct ZoomBinding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    // Events in the view's own points (origin bottom left, y up).
    struct Point {
        double x = 0;
        double y = 0;
    };
    struct Modifiers {
        bool shift = false;
        bool command = false; // Ctrl on this platform
        bool option = false;  // Alt
        bool control = false; // Super
        bool shortcut() const { return command || option || control; }
    };
    enum class Phase { none, began, changed, ended, cancelled };
    struct PointerEvent {
        Point location;
        int clickCount = 1;
        Modifiers modifiers;
    };
    struct ScrollEvent {
        double deltaX = 0;
        double deltaY = 0;
        bool precise = false;
        Phase phase = Phase::none;
        bool momentum = false;
    };
    struct MagnifyEvent {
        double magnification = 0;
        Phase phase = Phase::none;
    };
    struct KeyEvent {
        std::uint16_t keyCode = 0;
        bool isRepeat = false;
        Modifiers modifiers;
    };

    explicit DazirMetalView(Services services);
    ~DazirMetalView() override;
    DazirMetalView(const DazirMetalView&) = delete;
    DazirMetalView& operator=(const DazirMetalView&) = delete;

    std::shared_ptr<kit::Device> device() const override { return services_.device; }
    // What the frame routine reads of the view: its drawable's size and its power budget (which may ask
    // for frames only when the picture changes), and the rate its frame driver runs at
    // (`preferredFramesPerSecond`), which the routine lowers while frames stay unchanged.
    Size drawableSize() const override;
    std::optional<Budget> renderBudget(bool interacting) const override;
    double frameRate() const override { return preferredFramesPerSecond; }
    void setFrameRate(double rate) override;
    // Empty once the view is gone: what callbacks towards the view hold.
    std::weak_ptr<DazirMetalView*> weakHandle() const { return self_; }

    // Host side.
    void setRenderer(std::weak_ptr<DazirRenderer> renderer) { renderer_ = std::move(renderer); }
    std::shared_ptr<DazirRenderer> renderer() const { return renderer_.lock(); }
    void showFailure(std::string text);
    const std::optional<std::string>& failureText() const { return failureText_; }
    void clearInput();
    void removeObserversAndTimers();

    // Window.
    void moveToWindow(Window* window);
    Window* window() const { return window_; }
    void setBounds(double width, double height);
    void windowStateChanged();
    void windowResignedKey();

    // Frame drivers.
    void refreshDisplayLinkRate();
    struct FrameRateRange {
        int minimum = 0;
        int maximum = 0;
        int preferred = 0;
        friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
    };
    // The paced driver's range for a rate: at least 24 (or the rate when lower) up to the rate.
    static FrameRateRange displayLinkRange(int rate);
    FrameRateRange currentDisplayLinkRange() const { return displayLinkRange_; }
    void acquireTimerDrawable();
    void displayLinkUpdate();
    void invalidateDisplayLink();
    // A frame drawn elsewhere has been shown after `frameSeconds` of work: the drawn scale follows it.
    void frameFinished(double frameSeconds);
    void updateDrawableSize();

    // Power.
    tessavin::RenderPowerBudget renderPowerBudget(bool interacting) const;
    void updateRenderingActivity();
    void updateTargetRetention();
    // A rest overlay in a window counts with the monitor (`RenderPowerMonitor::restOverlayCount`) until it
    // leaves the window, stops being one or goes.
    void updateRestOverlayRegistry();

    // Pointer, scroll and key input, and the Escape shortcut that runs before key handling.
    void mouseDown(const PointerEvent& event);
    void mouseDragged(const PointerEvent& event);
    void mouseUp(const PointerEvent& event);
    void rightMouseDown(const PointerEvent& event);
    void rightMouseDragged(const PointerEvent& event);
    void rightMouseUp(const PointerEvent& event);
    void scrollWheel(const ScrollEvent& event);
    void magnify(const MagnifyEvent& event);
    // True when the view used the key; false passes it on.
    bool keyDown(const KeyEvent& event);
    bool keyUp(const KeyEvent& event);
    void flagsChanged(const Modifiers& modifiers);
    void resignFirstResponder();
    bool overviewShortcut(const KeyEvent& event);

    // Zoom reports to the host: the first value at once, then at most one every 0.25 s.
    void reportZoom(float zoom, const ZoomBinding& binding);

    // Captions and the boundary notice, drawn by the host over the world.
    void echoPicked(const std::optional<tessavin::WorldEchoTrace>& trace);
    void keepsakePicked(const tessavin::KeepsakeSceneItem& item);
    void showEchoCaption(std::string text, Point at);
    void placeEchoCaption(Point at);
    void dismissEchoCaption();
    void echoAnchorMoved(std::optional<DazirRenderer::ScreenPoint> point);
    void showCameraBoundary(bool blocked);
    // The notice shown while the camera is blocked, in the user's language.
    static std::string boundaryNoticeText();
    // What assistive technology reads for the view: the instrument's keys while it plays, else the planet's
    // controls.
    std::string accessibilityLabel() const;
    struct Caption {
        std::string text;
        Point origin;
        double width = 0;
        double height = 0;
        bool hidden = false;
    };
    const std::optional<Caption>& echoCaption() const { return echoCaption_; }
    std::optional<bool> boundaryShown() const { return boundaryShown_; }
    // How wide a caption of this text is; the host's text measure.
    std::function<std::pair<double, double>(const std::string&)> measureCaption;
    // The caption, the boundary notice or the failure text changed: the host redraws what lies over the
    // world.
    std::function<void()> onOverlayChanged;

    // First-frame fade-in: armed while the shared set loads, so the sea rises once it can be drawn.
    void armFadeIn() { fadesInOnFirstFrame_ = true; }
    bool fadesInOnFirstFrame() const { return fadesInOnFirstFrame_; }
    // After each driven frame: once armed, asks the host (`onFadeIn`) to fade the picture in.
    void finishFadeIn();
    std::function<void(double delay, double duration)> onFadeIn;

    // Rendering diagnostics (VELMORA_FRAME_TELEMETRY_PATH present): lines on standard error.
    bool renderingDiagnosticsEnabled() const { return renderingDiagnosticsEnabled_; }
    bool hasDiagnosticHeartbeat() const { return diagnosticTimer_.has_value(); }
    void reportRenderingActivity(std::string_view reason);

    // Fields the host sets on every update.
    bool instrumentEnabled = false;
    bool instrumentAudible = false;
    bool overviewShortcutEnabled = true;
    bool applicationActive = true;
    tessavin::SessionPhase renderPhase = tessavin::SessionPhase::idle;
    bool isRestOverlay = false;
    bool reducedMotion = false;
    std::function<void(float)> onZoomChanged;
    std::function<void(int)> onNoteOn;
    std::function<void(int)> onNoteOff;
    std::function<void()> onNotesStopped;
    std::function<void()> onEchoBottle;
    // A successful click: where the focus ring shows.
    std::function<void(Point)> onFocusAcknowledged;

    // State others read (tests, diagnostics, the host).
    int preferredFramesPerSecond = 24;
    bool isPaused() const override { return isPaused_; }
    bool isRenderingActive() const { return isRenderingActive_; }
    bool isFrameDriverInstalled() const { return isFrameDriverInstalled_; }
    bool hasFrameTimer() const { return frameTimer_.has_value(); }
    int displayLinkFPS() const { return displayLinkFPS_; }
    int timerAcquireCount() const { return timerAcquireCount_; }
    int timerNilDrawableCount() const { return timerNilDrawableCount_; }
    int timerStaleDrawableCount() const { return timerStaleDrawableCount_; }
    // Frames that went to the GPU; attempts that did not (no free output texture, the renderer refused
    // one); frames the routine left out because nothing changed (or it was paused); and driver ticks at
    // which no frame was asked at all because the renderer already had its most frames in flight.
    int framesDrawn() const { return framesDrawn_; }
    int framesDropped() const { return framesDropped_; }
    int framesUnchanged() const { return framesUnchanged_; }
    int framesHeld() const { return framesHeld_; }
    double drawnScale() const { return drawnScale_; }
    PixelSize currentDrawableSize() const { return drawableSize_; }
    const tessavin::RenderPowerBudget& powerBudget() const { return powerBudget_; }
    bool hasReleaseTimer() const { return releaseTimer_.has_value(); }
    std::optional<double> reportedZoom() const { return reportedZoom_; }
    void clearReportedZoom();
    const std::set<std::uint16_t>& heldKeys() const { return heldKeys_; }
    const std::optional<Point>& lastClickPoint() const { return lastClickPoint_; }
    const std::optional<Point>& pointerDown() const { return pointerDown_; }
    bool isMagnifying() const { return isMagnifying_; }
    double boundsWidth() const { return width_; }
    double boundsHeight() const { return height_; }

  private:
    using Weak = std::weak_ptr<DazirMetalView*>;
    // The move from the last pointer position (none for the first event of a gesture); remembers `p`.
    std::optional<kit::Float2> takePointerDelta(Point p);
    void beginManipulation(DazirRenderer& renderer);
    void endManipulation(DazirRenderer& renderer);
    void reportEndZoom(DazirRenderer& renderer);
    void fastFrames() { preferredFramesPerSecond = 60; }
    void applyHeldKeys(bool shift);
    void overview();
    void drawInto(const Drawable& drawable);
    // Whether the renderer can take a frame now: frames are asked at the rate they complete, so a driver
    // tick that finds the renderer's frames all in flight asks nothing (counted in `framesHeld`).
    bool rendererHasFrameSlot(const DazirRenderer& renderer);
    void adaptDrawnScale(double frameSeconds);
    void finishAcquisition(std::uint64_t generation, Window* window, std::weak_ptr<DazirRenderer> renderer);
    void stopFrameTimer();
    void flushZoom();
    void scheduleZoomFlush();
    void cancel(std::optional<WorldTimers::TimerId>& timer);
    std::optional<WorldTimers::TimerId> scheduleWeak(double seconds, bool repeats,
                                                     std::function<void(DazirMetalView&)> fire);
    RenderPowerMonitor& monitor() const;
    void overlayChanged();
    double now() const;
    void startDiagnosticHeartbeat();
    void diagnostic(const std::string& line) const;
    void recordTimerAcquisition(std::uint64_t generation, bool drawn, bool stale, double requestedAt);

    Services services_;
    FrameDriver frameDriver_;
    std::shared_ptr<DazirMetalView*> self_;
    std::weak_ptr<DazirRenderer> renderer_;
    // Held only by the view: work that finishes later (a click's depth reading) checks it before it touches
    // the view, which may have gone by then while the renderer stays.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>(0);
    Window* window_ = nullptr;
    double width_ = 0;
    double height_ = 0;
    PixelSize drawableSize_;
    double drawnScale_ = 1;
    int quickFramesInRow_ = 0;
    std::optional<std::string> failureText_;

    bool isPaused_ = true;
    bool isRenderingActive_ = false;
    bool isFrameDriverInstalled_ = false;
    bool displayLinkPaused_ = true;
    bool updateRequested_ = false;
    int displayLinkFPS_ = 0;
    std::uint64_t frameDriverGeneration_ = 0;
    std::optional<WorldTimers::TimerId> frameTimer_;
    bool timerAcquirePending_ = false;
    int timerAcquireCount_ = 0;
    int timerNilDrawableCount_ = 0;
    int timerStaleDrawableCount_ = 0;
    int framesDrawn_ = 0;
    int framesDropped_ = 0;
    int framesUnchanged_ = 0;
    int framesHeld_ = 0;

    tessavin::RenderPowerBudget powerBudget_;
    tessavin::RenderTargetRetention targetRetention_;
    std::optional<WorldTimers::TimerId> releaseTimer_;
    kit::Subscription powerSubscription_;
    kit::Subscription overlaySubscription_;
    kit::Subscription restOverlayCounted_;
    FrameRateRange displayLinkRange_;
    double lastPacedFrame_ = -1;

    std::optional<ZoomBinding> zoomBinding_;
    std::optional<double> pendingZoom_;
    std::optional<double> reportedZoom_;
    std::optional<WorldTimers::TimerId> zoomFlush_;

    tessavin::WorldMusicInput musicInput_;
    std::set<std::uint16_t> heldKeys_;
    std::optional<Point> pointerDown_;
    std::optional<Point> pointerLast_;
    double pointerTravel_ = 0;
    bool pointerWasDoubleClick_ = false;
    bool isMagnifying_ = false;
    bool shiftHeld_ = false;
    std::optional<Point> lastClickPoint_;

    std::optional<Caption> echoCaption_;
    std::optional<WorldTimers::TimerId> echoCaptionTimer_;
    std::optional<bool> boundaryShown_;

    bool fadesInOnFirstFrame_ = false;
    bool renderingDiagnosticsEnabled_ = false;
    std::optional<WorldTimers::TimerId> diagnosticTimer_;
    std::optional<double> timerAcquireRequestedAt_;
    double lastFrameAt_ = 0;
    int displayLinkEntryCount_ = 0;
    int rejectedDisplayLinkEntryCount_ = 0;
};

} // namespace velmora
