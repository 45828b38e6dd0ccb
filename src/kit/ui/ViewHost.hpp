#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/LayoutFact.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Pasteboard.hpp"
#include "kit/ui/SheetOrder.hpp"
#include "kit/ui/TextEngine.hpp"
#include "kit/ui/Transition.hpp"
#include "kit/ui/View.hpp"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit {

class Canvas;
class DamageRecorder;

struct ViewQuery {
    std::optional<std::string> identifier;
    std::optional<std::string> text; // equals the text or the label
    std::optional<Role> role;
    static ViewQuery byIdentifier(std::string s)
    {
        ViewQuery q;
        q.identifier = std::move(s);
        return q;
    }
    static ViewQuery byText(std::string s)
    {
        ViewQuery q;
        q.text = std::move(s);
        return q;
    }
    static ViewQuery byRole(Role r)
    {
        ViewQuery q;
        q.role = r;
        return q;
    }
};

// What an assistive tool asks a listed view to do: its own press (a button's
// action, a toggle's flip, a menu's opening), or one step up or down of a
// slider or stepper.
enum class AccessibilityAction { press, increment, decrement };

struct HostStatistics {
    long builds = 0;
    long layouts = 0;
    long paints = 0;
};

// Holds a view tree for a window (or an image): builds it from the root
// function, keeps local state by identity, lays it out, draws it, routes input
// and answers queries. Rebuilds only after `invalidate`; paints only when
// something changed or an animation runs.
class ViewHost {
  public:
    using Clock = std::function<double()>;

    ViewHost(std::function<View()> root, std::shared_ptr<TextEngine> text, Clock clock = {});
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void setSize(Size size);
    Size size() const { return size_; }
    // The environment at the root (locale, reduce motion, colour scheme, keys).
    void setEnvironment(EnvironmentValues env);
    const EnvironmentValues& environment() const { return *baseEnv_; }
    double now() const { return clock_(); }

    // Something the root reads has changed: rebuild before the next frame.
    void invalidate();
    // Only the view `key` must be built again (its own look changed, or a
    // state its body reads): its subtree is rebuilt, laid out again as far as
    // its size reaches, and the rest of the tree stays as it is. A view no
    // longer in the tree asks for nothing.
    void invalidateElement(std::uint64_t key);
    // Rebuilds whenever `source` (a Signal or a Published value the root reads)
    // announces a change, for as long as the host lives.
    template <class Source> void invalidateOn(Source& source)
    {
        subscriptions_.push_back(source.subscribe([this](const auto&...) { invalidate(); }));
    }
    // Whether a frame would do any work: a rebuild, a layout or a repaint.
    bool needsFrame() const;
    // Brings the tree up to date (build and layout) without drawing.
    void update();
    // One frame: update, then draw onto `canvas` when anything changed. Returns
    // whether it painted.
    bool frame(Canvas& canvas);
    // Draws the current tree unconditionally.
    void draw(Canvas& canvas);
    const HostStatistics& statistics() const { return stats_; }
    // Damage: records the frame as it would draw now and returns the areas
    // (window points) where it differs from the last recording. The next draw
    // shows exactly the recorded moment. The whole window the first time.
    std::vector<Rect> damage();
    // Draws only what lies in `region` (window points), clipped to it; views
    // the recording saw nowhere near it are not drawn at all.
    void drawRegion(Canvas& canvas, const Rect& region);
    // --- used by DrawContext: the region being repainted and the recorder.
    std::optional<Rect> drawingRegion() const { return recordingCurrent_ ? region_ : std::nullopt; }
    DamageRecorder* damageRecording() const { return recording_; }
    bool drewNear(std::uint64_t key, const Rect& region) const;
    // Whether the recording found the shadowed view `key` opaque over all of
    // `region`, so its shadow shows nowhere there.
    bool shadowHiddenIn(std::uint64_t key, const Rect& region) const;
    // Whether a recording awaits its draw and the tree has not changed since.
    bool hasRecordedFrame() const { return pinnedTime_ && recordingCurrent_; }
    const Element* root() const { return root_.get(); }

    // Animation: state changes made inside `body` animate with `animation`.
    void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
    // The animation of the `withAnimation` running now; none outside one, or inside one without.
    std::optional<Animation> transactionAnimation() const
    {
        return inTransaction_ ? transaction_ : std::nullopt;
    }

    // Pointer and keyboard input, in window points.
    void pointerMoved(Point p);
    void pointerExited();
    // The pointer's look at a point: the innermost view under it that sets one,
    // else the arrow. Told to the observer whenever the pointer's look changes.
    CursorShape cursorAt(Point p);
    CursorShape currentCursor() const { return cursor_; }
    void setCursorObserver(std::function<void(CursorShape)> observer)
    {
        cursorObserver_ = std::move(observer);
    }
    // A press; `clickCount` 2 for the second press of a double click.
    void pointerPressed(Point p, int clickCount = 1);
    void pointerReleased(Point p);
    void secondaryPressed(Point p);
    // A wheel or trackpad scroll at `p` (see `View::onScrollWheel` for the deltas); the innermost view
    // there that takes it, else the innermost scroll view.
    void scrolled(Point p, double dx, double dy, bool precise = false);
    // A pinch at `p`: the change of magnification since the last event.
    void magnified(Point p, double amount);
    // How far a scroll view moves for one notch of a mouse wheel.
    static constexpr double pointsPerWheelLine = 40;
    bool keyPressed(const KeyEvent& event);
    bool keyReleased(const KeyEvent& event);
    // Text input for the focused view: what an input method commits, and the
    // composition it shows in place until then (empty ends it).
    bool insertText(const std::string& text);
    void setMarkedText(const std::string& text, int cursorBytes);
    bool acceptsTextInput() const;
    Rect textInputCaretRect() const;
    // The focused text view's text around the caret; nothing when no view that takes text has focus.
    std::optional<SurroundingText> textInputSurrounding() const;
    // Told just before keyboard focus moves to another view (an input method
    // ends its composition in the field it began in) and just after (it reads
    // the new one).
    struct FocusObserver {
        std::function<void()> willMove;
        std::function<void()> moved;
    };
    void setFocusObserver(FocusObserver observer) { focusObserver_ = std::move(observer); }
    std::optional<std::string> tooltipAt(Point p);

    // Open popovers as the desktop layer lists them: one per presented popover,
    // keyed by its identity, its frame (card and arrow) in window points.
    struct PopoverPresentation {
        std::uint64_t key = 0;
        std::string identifier;
        Rect frame;
        Edge arrowEdge = Edge::bottom;
        friend bool operator==(const PopoverPresentation&, const PopoverPresentation&) = default;
    };
    std::vector<PopoverPresentation> popoverPresentations() const;
    // Told after a layout that opened, moved or closed a popover.
    void setPopoverObserver(std::function<void()> observer) { popoverObserver_ = std::move(observer); }
    // Draws one open popover alone (ground, arrow and content), its frame's
    // top-left corner at the canvas origin.
    void drawPopover(std::uint64_t key, Canvas& canvas);
    // Closes an open popover, as a click outside it would.
    void dismissPopover(std::uint64_t key);

    // The clipboard text fields use; the desktop layer installs the system's.
    void setPasteboard(std::shared_ptr<Pasteboard> pasteboard) { pasteboard_ = std::move(pasteboard); }
    Pasteboard& pasteboard() { return *pasteboard_; }
    // Opens an address for links; the desktop layer installs the system's
    // opener. Without one nothing opens and the call says so.
    void setURLOpener(std::function<bool(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    bool openURL(const std::string& url) { return urlOpener_ && urlOpener_(url); }
    // Asks assistive tools to say `text` now: what comes by itself (a toast, a line over the sea) and
    // would otherwise pass a person who does not see it. Empty texts are not said. The desktop layer
    // tells the tools through `announced`; every text said so far stays in `announcements`, in order.
    void announce(std::string text)
    {
        if (text.empty())
            return;
        announcements_.push_back(std::move(text));
        announced.emit(announcements_.back());
    }
    const std::vector<std::string>& announcements() const { return announcements_; }
    Signal<std::string> announced;
    // Moves focus to the next (or previous) view that takes focus, in the
    // order they appear, wrapping round; as Tab and Shift-Tab do.
    bool moveFocus(bool forward);
    // Whether the focused control shows its ring: after the keyboard moved focus (Tab), not after a pointer
    // press, as desktop toolkits show focus. A host starts without rings.
    bool focusRingShown() const { return focusRingShown_; }
    void showFocusRing(bool shown);
    // Scrolls the scroll views around the view with explicit identity `id`
    // (found inside the view `within`) so it shows. False when there is none.
    bool scrollTo(std::uint64_t within, const std::string& id, std::optional<UnitPoint> anchor);

    // Queries for tests and the acceptance mode.
    std::vector<ViewInfo> findAll(const ViewQuery& query);
    std::optional<ViewInfo> find(const ViewQuery& query);
    std::vector<ViewInfo> inspect();
    // Whether the view `key` lay wholly outside what shows at the last
    // `inspect`: outside the window, or outside a scroll view or clip around
    // it (a row scrolled away). Such a view is listed, but not showing.
    bool isOffScreen(std::uint64_t key) const { return offScreen_.count(key) != 0; }
    // What the window as laid out now does not show as written: elided texts,
    // lines broken inside a word, texts and controls that lie outside the
    // window or a clip around them with no scroll view to bring them in,
    // views reached only by scrolling sideways, and controls a scroll bar is
    // drawn over; over
    // the window's own views, then each sheet, alert and popover in front.
    // Views faded out or hidden are left out.
    std::vector<LayoutFact> layoutFacts();
    bool press(const ViewInfo& view);
    // An assistive tool's action on the listed view `key`: the view is
    // scrolled into sight, then its control's own action runs (never a click
    // at a point, which could land on whatever covers it). False when the
    // view is gone, disabled or has no such action.
    bool canPerform(std::uint64_t key, AccessibilityAction action);
    bool perform(std::uint64_t key, AccessibilityAction action);
    // Scrolls the scroll views around the view `key` so it shows; false when
    // there is no such view.
    bool scrollIntoView(std::uint64_t key);
    void hover(const ViewInfo& view);
    void unhover();
    bool type(const ViewInfo& view, const std::string& text);

    // --- used by nodes ---
    template <class T> T& stateSlot(std::uint64_t key, const std::function<T()>& initial)
    {
        auto it = states_.find(key);
        if (it == states_.end())
            it = states_.emplace(key, StateEntry{std::any(initial())}).first;
        touch(it->second);
        return *std::any_cast<T>(&it->second.value);
    }
    // The view whose body declares the state `key`: a change to it rebuilds
    // that view's subtree only.
    void claimState(std::uint64_t key, std::uint64_t owner);
    bool hasState(std::uint64_t key) const { return states_.count(key) != 0; }
    void stateChanged(std::uint64_t key);
    std::optional<Animation> animationForState(std::uint64_t key) const;
    // Registers the target of an animatable value and returns nothing; the draw
    // reads `presented`.
    void setAnimatableTarget(std::uint64_t key, const std::vector<double>& target,
                             const std::optional<Animation>& animation);
    std::vector<double> presented(std::uint64_t key, const std::vector<double>& fallback) const;
    // Whether the value `key` is on its way between two targets now.
    bool isAnimating(std::uint64_t key) const;
    // Sizes that animate lay the window out again on every frame until they rest.
    void animateLayoutUntil(double time) { layoutAnimatingUntil_ = std::max(layoutAnimatingUntil_, time); }
    // Symbol effects: a discrete play started at a time, or a continuous run.
    struct EffectTrack {
        std::optional<long long> lastValue;
        double playStarted = -1e9;
        bool active = false;
        double activeSince = 0;
        bool seen = false;
        long generation = 0;
        std::uint64_t builtBy = 0;
    };
    EffectTrack& effectTrack(std::uint64_t key);
    void noteAppear(std::uint64_t key, std::function<void()> onAppear, std::function<void()> onDisappear);
    bool noteChange(std::uint64_t key, const std::any& value,
                    const std::function<bool(const std::any&, const std::any&)>& equal, std::any* old);
    void queueAfterBuild(std::function<void()> f) { afterBuild_.push_back(std::move(f)); }
    void registerPopover(const Element& anchor, Binding<bool> binding, Edge edge, View content,
                         std::optional<Paint> background);
    std::uint64_t pressedKey() const { return pressedKey_; }
    // Whether the pointer is over the view of `key`, which tracks hover.
    bool isHovered(std::uint64_t key) const { return hovered_.count(key) != 0; }
    // Whether the view of `key` follows the pointer while the button is held (a slider being dragged).
    bool isPointerTarget(std::uint64_t key) const { return key != 0 && pointerTarget_ == key; }
    std::uint64_t focusedKey() const { return focusedKey_; }
    void setFocus(std::uint64_t key);
    void requestContinuousFrames(double until) { animatingUntil_ = std::max(animatingUntil_, until); }
    // Asked while drawing by what moves on every frame for as long as it shows.
    void requestNextFrame() { wantsNextFrame_ = true; }
    TextEngine& textEngine() { return *text_; }
    void buildElement(Element& e, const View& view, std::uint64_t key,
                      std::shared_ptr<const EnvironmentValues> env);

    // A sheet or alert: modal over the window until its flag turns false.
    struct Modal {
        std::uint64_t anchorKey = 0;
        Binding<bool> binding;
        bool isAlert = false;
        Element root;
        Rect body;
    };
    void registerModal(const Element& anchor, Binding<bool> binding, View content, bool isAlert);
    bool hasModal() const { return !modals_.empty(); }
    // Whether the edge of a shown sheet runs through `r` (window points): part of it lies under the card,
    // part beside or below it.
    bool sheetEdgeCrosses(const Rect& r) const;

    struct Popover {
        std::uint64_t anchorKey = 0;
        Binding<bool> binding;
        Edge requestedEdge = Edge::bottom;
        Edge edge = Edge::bottom; // where it went: flipped when the other side has the room
        std::optional<Paint> background;
        Element root;
        Rect body; // the popover's card, without the arrow
        Point arrowTip;
        std::string identifier;
    };

  private:
    // What the kit keeps for a view between builds is forgotten once a build
    // that could have seen it did not: `builtBy` names the view whose build
    // last used it, so a rebuilt subtree forgets what it no longer shows.
    struct StateEntry {
        std::any value;
        long generation = 0;
        std::uint64_t builtBy = 0;
        std::uint64_t owner = 0; // the view whose body declares it; 0: unknown
    };
    struct AnimTrack {
        std::vector<double> from, to;
        double start = 0;
        std::optional<Animation> animation;
        long generation = 0;
        std::uint64_t builtBy = 0;
    };
    struct AppearEntry {
        std::function<void()> onDisappear;
        long generation = 0;
        std::uint64_t builtBy = 0;
    };
    struct ChangeEntry {
        std::any value;
        long generation = 0;
        std::uint64_t builtBy = 0;
    };
    template <class Entry> void touch(Entry& entry)
    {
        entry.generation = generation_;
        if (building_)
            entry.builtBy = building_;
    }
    std::uint64_t building_ = 0; // the view being built, while a build runs

    void rebuild();
    // Rebuilds the subtrees of the views asked for by invalidateElement;
    // false when only a whole rebuild can bring them up to date.
    bool rebuildSubtrees();
    bool rebuildSubtree(std::uint64_t key);
    void forgetUnseen(const std::function<bool(std::uint64_t builtBy)>& inRebuiltPart);
    std::vector<Element*> pathTo(std::uint64_t key);
    std::set<std::uint64_t> dirtyElements_;
    void layout();
    void layoutPopovers();
    void drawPopoverSurface(Popover& p, Canvas& canvas);
    void ensureUpToDate();
    bool hitTest(const Element& e, Point p, std::vector<const Element*>& chain);
    std::vector<const Element*> hitChain(Point p);
    const Element* findElement(std::uint64_t key) const;
    const Element* focusedElement() const { return focusedKey_ ? findElement(focusedKey_) : nullptr; }
    void updateHover(Point p, bool inside);
    void showPressed(std::uint64_t key);
    const Element* pointerTargetElement() const;
    std::vector<const Element*> keyResponders() const;
    bool chainHolds(Point p, std::uint64_t key);
    // Lists `e` and what it holds into `out`; `parent` is the listed view around it.
    // `shown` is the part of the window (window points) the clips and scroll views around `e` let show.
    void collectInfo(const Element& e, const Transform& t, double opacity, std::vector<ViewInfo>& out,
                     std::uint64_t parent, ViewInfo* pending, bool enabled, const Rect& shown);
    // The element that runs `action` for the listed view `e`, enabled or not; null when it has none.
    const Element* actionTarget(const Element& e, AccessibilityAction action) const;

    double drawTime() const { return pinnedTime_ ? *pinnedTime_ : clock_(); }
    std::unique_ptr<DamageRecorder> damage_;
    DamageRecorder* recording_ = nullptr;
    bool recordingCurrent_ = false; // the tree has not changed since the recording
    std::optional<double> pinnedTime_;
    double layoutAnimatingUntil_ = -1;
    bool updatingAgain_ = false;
    std::optional<Rect> region_;

    std::function<View()> rootFn_;
    std::shared_ptr<TextEngine> text_;
    Clock clock_;
    Size size_{400, 300};
    std::shared_ptr<const EnvironmentValues> baseEnv_;
    std::unique_ptr<Element> root_;
    bool needsBuild_ = true;
    bool needsLayout_ = true;
    bool needsPaint_ = true;
    double animatingUntil_ = -1;
    // The moment the last drawn frame showed: an animation whose end passed after it still wants the
    // frame that draws its views at rest.
    double drawnAt_ = -1;
    bool wantsNextFrame_ = false;
    long generation_ = 0;
    HostStatistics stats_;

    std::unordered_map<std::uint64_t, StateEntry> states_;
    std::unordered_map<std::uint64_t, Animation> stateAnimations_;
    std::optional<Animation> transaction_;
    bool inTransaction_ = false;
    std::unordered_map<std::uint64_t, AnimTrack> anims_;
    std::unordered_map<std::uint64_t, EffectTrack> effects_;
    std::unordered_map<std::uint64_t, AppearEntry> appeared_;
    std::unordered_map<std::uint64_t, ChangeEntry> changes_;
    std::vector<std::function<void()>> afterBuild_;
    std::vector<std::unique_ptr<Popover>> popovers_;
    std::vector<PopoverPresentation> reportedPopovers_;
    std::vector<std::unique_ptr<Modal>> modals_;
    detail::SheetOrder sheetOrder_;
    void layoutModals();
    void drawModals(Canvas& canvas);
    // The tree that takes input: the front-most modal's, or the window's.
    const Element* inputRoot() const { return modals_.empty() ? root_.get() : &modals_.back()->root; }
    std::function<void()> popoverObserver_;
    void updateCursor();
    CursorShape cursor_ = CursorShape::arrow;
    std::function<void(CursorShape)> cursorObserver_;

    std::uint64_t pressedKey_ = 0;    // shown pressed: tracked and under the pointer
    std::uint64_t trackedKey_ = 0;    // took the press; takes the release
    std::uint64_t pointerTarget_ = 0; // follows the pointer while the button is held (text, drags)
    std::uint64_t focusedKey_ = 0;
    bool focusRingShown_ = false;
    FocusObserver focusObserver_;
    std::unordered_set<std::uint64_t> offScreen_; // noted by the last inspect()
    std::set<std::uint64_t> hovered_;
    std::optional<Point> pointer_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<Pasteboard> pasteboard_ = std::make_shared<MemoryPasteboard>();
    std::function<bool(const std::string&)> urlOpener_;
    std::vector<std::string> announcements_;
    struct FocusWatch {
        std::uint64_t key = 0;
        Binding<bool> binding;
    };
    std::vector<FocusWatch> focusWatches_;
    // The views holding the focus while they show, each with the view that had it before.
    std::unordered_map<std::uint64_t, std::uint64_t> focusHolds_;
    void releaseFocus(std::uint64_t key);
    void reportFocus();
    bool focusWithin(std::uint64_t ancestor) const;

  public:
    // --- used by nodes: a focus binding on the view `key` (rebuilt each build).
    void watchFocus(std::uint64_t key, Binding<bool> binding)
    {
        focusWatches_.push_back({key, std::move(binding)});
    }
    void focusFirstIn(std::uint64_t ancestor);
    void resignFocusIn(std::uint64_t ancestor);
    // --- used by nodes: the view `key` holds the focus while it shows (see `View::holdsFocus`); called
    // at each build, it remembers the focus the first time and hands it back once the view has gone.
    void holdFocus(std::uint64_t key, bool take);

    // --- transitions: views leaving with an animated change stay drawn (after
    // their parent's content) until their removal transition ends.
    void noteTransition(const Element& e, std::uint64_t progressKey);
    bool hasDepartures() const { return !departures_.empty(); }
    void drawDepartures(std::uint64_t parentKey, DrawContext& ctx);

  private:
    // Cleared when the host is destroyed: an action may close the window that owns this host while the host
    // is still handling the key that ran it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    struct Departure {
        Element element;
        std::uint64_t parentKey = 0;
        Transition transition;
        Animation animation;
        double start = 0;
    };
    std::vector<Departure> departures_;
    bool hasTransitions_ = false;
    void collectDepartures(Element& old, const Element& fresh);
    void forgetEndedDepartures();
};

} // namespace kit
