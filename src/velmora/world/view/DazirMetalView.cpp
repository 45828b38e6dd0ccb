/*
 * Handles the view's setup and teardown, its moves between windows, and what it tells the host
 * about zoom, captions and the camera boundary. Delayed work goes through one helper that captures
 * a weak handle, and the timer id it returns, kept in an optional, doubles as the sign that such
 * work is pending. Overlay state is stored first and announced through overlayChanged afterwards.
 * Losing the window or key focus drops pending input before rendering activity is evaluated again.
 */
#include "velmora/world/view/DazirMetalView.hpp"

#include "velmora/l10n/L10n.hpp"
#include "velmora/world/view/DazirCameraOperations.hpp"
#include "velmora/world/echo/DazirEchoCaption.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr double zoomFlushSeconds = 0.25;
constexpr double captionSeconds = 6;

} // namespace

std::string_view DazirMetalView::toString(FrameDriver driver)
{
    return driver == FrameDriver::displayLink ? "display-link" : "timer";
}

DazirMetalView::FrameDriver DazirMetalView::frameDriverFrom(const kit::Environment& environment)
{
    const std::optional<std::string> value = environment.value("VELMORA_FRAME_DRIVER");
    return value && *value == "display-link" ? FrameDriver::displayLink : FrameDriver::timer;
}

// The member order matters: services_ is declared first, so the later initialisers read the
// environment after it has been moved in. The view keeps the strong self_, so weak handles expire
// once it is destroyed.
DazirMetalView::DazirMetalView(Services services)
    : services_(std::move(services)), frameDriver_(frameDriverFrom(services_.environment)),
      self_(std::make_shared<DazirMetalView*>(this)),
      renderingDiagnosticsEnabled_(services_.environment.value("VELMORA_FRAME_TELEMETRY_PATH").has_value())
{
    // The budget of a hidden view until the first evaluation.
    powerBudget_.tier = tessavin::RenderPowerBudget::Tier::hidden;
    powerBudget_.framesPerSecond = 0;
    powerBudget_.releasesTargetsAfter = 60;
    if (services_.initialDrawnScale) {
        // A floor of 0.5 turns a requested 0.3 into 0.5 and 1.4 into 1. std::clamp needs the floor
        // to be no greater than 1.
        drawnScale_ = std::clamp(*services_.initialDrawnScale, drawnScaleFloor(), 1.0);
    }
}

DazirMetalView::~DazirMetalView()
{
    invalidateDisplayLink();
    removeObserversAndTimers();
    // A rest overlay counts only while it sits in a window, so the pointer is cleared before the
    // registry is asked to update.
    window_ = nullptr;
    updateRestOverlayRegistry();
}

RenderPowerMonitor& DazirMetalView::monitor() const
{
    return services_.monitor ? *services_.monitor : RenderPowerMonitor::shared();
}

// Accepts an empty id, and empties the id even without a timer service, so later checks read it as
// not running.
void DazirMetalView::cancel(std::optional<WorldTimers::TimerId>& timer)
{
    if (timer && services_.timers) {
        services_.timers->cancel(*timer);
    }
    timer.reset();
}

// Without a timer service nothing is scheduled and the result is empty. A caption then stays until
// it is replaced or dismissed, and each zoom report is flushed at once because zoomFlush_ never
// gets a value.
std::optional<WorldTimers::TimerId> DazirMetalView::scheduleWeak(double seconds, bool repeats,
                                                                 std::function<void(DazirMetalView&)> fire)
{
    if (!services_.timers) {
        return std::nullopt;
    }
    Weak weak = self_;
    return services_.timers->schedule(seconds, repeats, [weak, fire = std::move(fire)] {
        // Locking shows that the view still exists; it holds only the small pointer cell, not the
        // view itself.
        if (auto self = weak.lock()) {
            fire(**self);
        }
    });
}

void DazirMetalView::showFailure(std::string text)
{
    failureText_ = std::move(text);
    overlayChanged();
}

void DazirMetalView::removeObserversAndTimers()
{
    powerSubscription_.reset();
    overlaySubscription_.reset();
    cancel(releaseTimer_);
    cancel(zoomFlush_);
    cancel(echoCaptionTimer_);
}

void DazirMetalView::clearInput()
{
    const std::vector<tessavin::WorldMusicInput::Event> released = musicInput_.clear();
    (void)released; // the notes ring out; the instrument is told to stop them all
    if (onNotesStopped) {
        onNotesStopped();
    }
    heldKeys_.clear();
    // The renderer may already be gone, and the view's own pointer state is reset either way.
    // lastClickPoint_ stays, because a caption may still be placed there.
    if (auto r = renderer()) {
        r->camera.stopInput();
        r->isDragging = false;
    }
    pointerDown_.reset();
    pointerLast_.reset();
    pointerTravel_ = 0;
    pointerWasDoubleClick_ = false;
    isMagnifying_ = false;
}

void DazirMetalView::moveToWindow(Window* window)
{
    window_ = window;
    updateRestOverlayRegistry();
    invalidateDisplayLink();
    clearInput();
    if (window_) {
        // Subscriptions outlive a move between windows, so the check keeps a second move from
        // subscribing twice.
        if (!powerSubscription_.isActive()) {
            Weak weak = self_;
            powerSubscription_ = monitor().didChange.subscribe([weak] {
                if (auto self = weak.lock()) {
                    (*self)->updateRenderingActivity();
                }
            });
        }
        if (!overlaySubscription_.isActive()) {
            Weak weak = self_;
            overlaySubscription_ = monitor().restOverlaysDidChange.subscribe([weak] {
                if (auto self = weak.lock()) {
                    (*self)->updateRenderingActivity();
                }
            });
        }
        if (services_.device) {
            updateDrawableSize();
            isFrameDriverInstalled_ = true;
            if (renderingDiagnosticsEnabled_) {
                startDiagnosticHeartbeat();
            }
        }
    }
    // Runs for a null window as well, and last, so the evaluation sees the new window, size and
    // driver.
    updateRenderingActivity();
}

void DazirMetalView::setBounds(double width, double height)
{
    width_ = width;
    height_ = height;
    const PixelSize before = drawableSize_;
    updateDrawableSize();
    // Compared in pixels: a change of bounds that gives the same drawable size asks for no new
    // drawable.
    if (drawableSize_ != before && frameDriver_ == FrameDriver::timer) {
        acquireTimerDrawable();
    }
}

void DazirMetalView::windowStateChanged()
{
    updateRenderingActivity();
}

void DazirMetalView::windowResignedKey()
{
    clearInput();
    updateRenderingActivity();
}

// Zoom reports.

void DazirMetalView::reportZoom(float zoom, const ZoomBinding& binding)
{
    zoomBinding_ = binding;
    pendingZoom_ = static_cast<double>(zoom);
    // A running timer means a value went out recently, so this one only replaces the pending
    // value. With reports of 1.0, 1.2 and 1.5 inside 0.25 s, the host gets 1.0 at once and 1.5
    // when the timer fires; 1.2 is lost.
    if (!zoomFlush_) {
        flushZoom();
        scheduleZoomFlush();
    }
}

void DazirMetalView::flushZoom()
{
    if (!pendingZoom_ || !zoomBinding_) {
        return;
    }
    const double value = *pendingZoom_;
    // The state is settled before set runs, so a host that reports or reads the zoom from inside
    // set finds no stale pending value.
    pendingZoom_.reset();
    reportedZoom_ = value;
    // The tolerance absorbs the widening from float: 0.1f differs from 0.1 by about 1.5e-9, so the
    // host is not written to for it.
    if (std::abs(zoomBinding_->get() - value) > 1e-6) {
        zoomBinding_->set(value);
    }
}

void DazirMetalView::scheduleZoomFlush()
{
    zoomFlush_ = scheduleWeak(zoomFlushSeconds, false, [](DazirMetalView& view) {
        // The one-shot timer has fired, so its id is dropped first. It is armed again only if a
        // value arrived meanwhile; after a quiet interval the next report goes out immediately.
        view.zoomFlush_.reset();
        if (view.pendingZoom_) {
            view.flushZoom();
            view.scheduleZoomFlush();
        }
    });
}

void DazirMetalView::clearReportedZoom()
{
    pendingZoom_.reset();
    reportedZoom_.reset();
}

// Captions.

void DazirMetalView::echoPicked(const std::optional<tessavin::WorldEchoTrace>& trace)
{
    // An empty trace stands for the bottle: the caption goes and the host takes over.
    if (!trace) {
        dismissEchoCaption();
        if (onEchoBottle) {
            onEchoBottle();
        }
        return;
    }
    const auto r = renderer();
    const std::string text = r ? DazirEchoCaption::echoCaptionText(*trace, r->echoScene().todayKey) : "";
    showEchoCaption(text, lastClickPoint_.value_or(Point{width_ / 2, height_ / 2}));
}

void DazirMetalView::keepsakePicked(const tessavin::KeepsakeSceneItem& item)
{
    const auto r = renderer();
    const std::string text = r ? DazirEchoCaption::keepsakeCaptionText(item, r->echoScene().todayKey) : "";
    showEchoCaption(text, lastClickPoint_.value_or(Point{width_ / 2, height_ / 2}));
}

void DazirMetalView::showEchoCaption(std::string text, Point at)
{
    // The previous caption's timer would otherwise end the new caption early.
    cancel(echoCaptionTimer_);
    Caption caption;
    const auto fitted = measureCaption ? measureCaption(text) : std::pair<double, double>{0, 0};
    caption.width = fitted.first + 12;
    caption.height = fitted.second + 4;
    caption.text = std::move(text);
    echoCaption_ = std::move(caption);
    placeEchoCaption(at); // which tells the host
    echoCaptionTimer_ =
        scheduleWeak(captionSeconds, false, [](DazirMetalView& view) { view.dismissEchoCaption(); });
}

void DazirMetalView::placeEchoCaption(Point at)
{
    if (!echoCaption_) {
        return;
    }
    const double w = echoCaption_->width;
    const double h = echoCaption_->height;
    // Centred on the point, then kept 8 points from the sides. In an 800-point view, a 200-point
    // caption at x 790 would start at 690 and is pulled back to 592. If the view is too narrow for
    // both margins, the inner max makes the left one win.
    echoCaption_->origin.x = std::min(std::max(8.0, at.x - w / 2), std::max(8.0, width_ - w - 8));
    echoCaption_->origin.y = std::min(std::max(8.0, at.y + 16), std::max(8.0, height_ - h - 8));
    overlayChanged();
}

void DazirMetalView::dismissEchoCaption()
{
    cancel(echoCaptionTimer_);
    const bool shown = echoCaption_.has_value();
    echoCaption_.reset();
    // The host hears only of a caption that was there, while the renderer's anchors are cleared
    // regardless.
    if (shown) {
        overlayChanged();
    }
    if (auto r = renderer()) {
        r->echoCaptionAnchor.reset();
        r->reportedEchoAnchor.reset();
    }
}

void DazirMetalView::echoAnchorMoved(std::optional<DazirRenderer::ScreenPoint> point)
{
    if (!echoCaption_) {
        return;
    }
    // Set before placing, which notifies the host, so one call covers both changes. A missing
    // point only hides the caption; its timer runs on and a later point shows it again.
    echoCaption_->hidden = !point.has_value();
    if (point) {
        // The anchor is a fraction of the view: (0.5, 0.25) in 800 × 600 points becomes (400,
        // 150).
        placeEchoCaption(Point{point->x * width_, point->y * height_});
    } else {
        overlayChanged();
    }
}

std::string DazirMetalView::boundaryNoticeText()
{
    return L10n::text("前方是岛岸或建筑；沿边轻滑，或合拢双指退远。");
}

std::string DazirMetalView::accessibilityLabel() const
{
    if (instrumentEnabled) {
        return L10n::text("海洋乐器。点击海洋后，下两排字母和标点键演奏；方向键移动，捏合缩放。");
    }
    return L10n::text("海洋星球。双指轻滑绕球心旋转；三指拖移或鼠标拖动在近景环顾；张开放大、合拢缩小。单击选"
                      "择观察位置，Esc "
                      "退回全景。");
}

void DazirMetalView::showCameraBoundary(bool blocked)
{
    // Empty means never blocked so far. Calls with false, true, true, false leave it empty, true,
    // true, false, and the host is told at the second and fourth.
    const std::optional<bool> before = boundaryShown_;
    if (blocked && !boundaryShown_) {
        boundaryShown_ = true;
    }
    if (boundaryShown_) {
        boundaryShown_ = blocked;
    }
    if (boundaryShown_ != before) {
        overlayChanged();
    }
}

} // namespace velmora
