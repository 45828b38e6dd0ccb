#pragma once

#include "kit/ui/Cursor.hpp"
#include "kit/ui/Environment.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Canvas;
class TextEngine;
class TextLayout;
class ViewHost;
struct Element;

struct ViewInfo;

// What an input method reads of the text around the caret: the text (without
// any composition), the caret and the selection's other end (byte offsets).
struct SurroundingText {
    std::string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool multiline = false;
    friend bool operator==(const SurroundingText&, const SurroundingText&) = default;
};

// Per-element data a node keeps between its layout calls (shaped text, …).
struct ElementData {
    virtual ~ElementData() = default;
};

// The instance of a view in a host: the node it came from, its identity, the
// environment it sees, its children and its place after layout.
struct Element {
    std::shared_ptr<const Node> node;
    std::uint64_t key = 0;
    std::shared_ptr<const EnvironmentValues> env;
    std::vector<Element> children;
    Rect frame;
    double layoutPriority = 0;
    Axis stackAxis = Axis::horizontal; // of the stack that holds it, for spacers
    bool inStack = false;
    int drawingLeaves = 0; // how many leaves draw below (for group opacity)
    // Placed at `frame` with nothing inside changed since: placing it at the
    // same rectangle again is skipped.
    bool placed = false;
    std::unique_ptr<ElementData> data;

    struct CacheEntry {
        ProposedSize proposal;
        Size size;
    };
    std::array<CacheEntry, 6> cache{};
    int cacheCount = 0;
    int cacheNext = 0;
};

class BuildContext {
  public:
    BuildContext(ViewHost& host) : host(host) {}
    ViewHost& host;
    // Builds `view` as child `index` of `parent` with the environment `env`.
    void buildChild(Element& parent, const View& view, std::size_t index,
                    std::shared_ptr<const EnvironmentValues> env);
    void buildChildren(Element& parent, const std::vector<View>& views);
};

// What a scroll view gathers while it places its content: how far what shows
// must move along its axis to stay put on screen, because cells measured only
// now (in lazy stacks) came out longer or shorter than they were taken to be.
struct ScrollAdjustment {
    Axis axis = Axis::vertical;
    double delta = 0;
};

class LayoutContext {
  public:
    LayoutContext(ViewHost& host, TextEngine& text) : host(host), text(text) {}
    ViewHost& host;
    TextEngine& text;
    // The part of the window a scroll view around the views being placed
    // shows (window points); absent: the whole window.
    std::optional<Rect> visibleBounds;
    // The innermost scroll view placing the views being placed, if any.
    ScrollAdjustment* scrollAdjustment = nullptr;
    Size sizeThatFits(Element& e, ProposedSize p);
    void place(Element& e, const Rect& r);
    double baseline(Element& e, Size s, bool first);
};

class DamageRecorder;

class DrawContext {
  public:
    DrawContext(ViewHost& host, Canvas& canvas, double now);
    ViewHost& host;
    Canvas& canvas;
    double now;
    void draw(const Element& e);
    void drawChildren(const Element& e);
    // Runs `body` (drawing `e`) under an extra transform: a departing view's look.
    void drawWith(const Element& e, const Transform& t, const std::function<void()>& body);
    // A repaint of part of the window: views that drew nowhere near `region`
    // (window points) in the recording are skipped. Absent: everything draws.
    std::optional<Rect> region;
    // The part of `region` in the current drawing's coordinates (after the
    // offsets, scales and rotations around it), for layers to cover no more.
    std::optional<Rect> visibleRect() const;
    // The window in the current drawing's coordinates.
    Rect windowRect() const;
    // While damage is recorded: the recorder that files drawings by view.
    DamageRecorder* recorder = nullptr;

  private:
    Transform transform_; // the current drawing's coordinates to window points
};

// A node knows how to build its children, size itself for a proposal, place
// its children in a rectangle and draw.
class Node {
  public:
    virtual ~Node() = default;

    virtual void build(Element& e, BuildContext& ctx) const;
    virtual Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const;
    virtual void place(Element& e, const Rect& r, LayoutContext& ctx) const;
    virtual double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const;
    virtual void draw(const Element& e, DrawContext& ctx) const;
    // Transform of this element's drawing, relative to its parent (offset, scale, …).
    virtual Transform drawTransform(const Element&, ViewHost&) const { return {}; }
    // Whether a point (in this element's coordinates) hits what this node itself draws.
    virtual bool hitsSelf(const Element&, Point) const { return false; }
    virtual bool blocksHitTesting(const Element&) const { return false; }
    // Whether the child at `index` is shown: a view that shows one of its children hides the rest from
    // pointers, keys and the accessibility tree as well as from the screen.
    virtual bool showsChild(const Element&, std::size_t) const { return true; }
    virtual Role role() const { return Role::none; }
    // Adds what this node says about itself to the description of the view it
    // belongs to (identifier, label, value, help, …).
    virtual void describe(const Element&, ViewInfo&) const {}
    virtual const std::string* textContent(const Element&) const { return nullptr; }
    // The shaped text this node drew at its last placing, if it draws text.
    virtual const TextLayout* placedText(const Element&) const { return nullptr; }
    virtual bool hidesFromAccessibility() const { return false; }
    // How the view arrives and leaves with an animated change, if it says.
    virtual const struct Transition* transition() const { return nullptr; }

    // Input. A pressable node takes clicks (buttons, tap gestures).
    virtual bool isPressable(const Element&) const { return false; }
    virtual void activate(const Element&, ViewHost&) const {}
    virtual bool tracksHover() const { return false; }
    virtual void hoverChanged(const Element&, bool) const {}
    // Whether the view looks different under the pointer: it is built again as the pointer comes and
    // goes (reading ViewHost::isHovered), as a pressed one is when its press shows.
    virtual bool showsHover(const Element&) const { return false; }
    virtual const KeyboardShortcut* shortcut() const { return nullptr; }
    virtual bool isFocusable() const { return false; }
    // Whether Tab stops here: text views, and the controls that work by keys.
    virtual bool joinsTabOrder(const Element& e) const { return acceptsText(e); }
    virtual bool handleKey(const Element&, const KeyEvent&, ViewHost&) const { return false; }
    virtual bool handleKeyUp(const Element&, const KeyEvent&, ViewHost&) const { return false; }
    // Takes keys when nothing in the window has focus (a window's own key view).
    virtual bool takesKeysUnfocused() const { return false; }
    // Text input (editable text): committed text, an input method's
    // composition shown in place, and where the caret is for its candidates.
    virtual bool acceptsText(const Element&) const { return false; }
    virtual void insertText(const Element&, const std::string&, ViewHost&) const {}
    virtual void setMarkedText(const Element&, const std::string&, int, ViewHost&) const {}
    virtual Rect caretRect(const Element& e, ViewHost&) const { return e.frame; }
    virtual std::optional<SurroundingText> surroundingText(const Element&, ViewHost&) const
    {
        return std::nullopt;
    }
    // A press that lands on this node (after it took focus), in window points,
    // and the drags that follow it while the button is held.
    virtual void pointerDown(const Element&, Point, int, ViewHost&) const {}
    virtual void pointerDragged(const Element&, Point, ViewHost&) const {}
    virtual void pointerUp(const Element&, Point, ViewHost&) const {}
    virtual bool tracksPointer(const Element&) const { return false; }
    virtual bool takesSecondaryClick(const Element&) const { return false; }
    virtual void secondaryClick(const Element&, Point, ViewHost&) const {}
    virtual bool tracksHoverLocation() const { return false; }
    // The pointer's look over this view; absent: as the view around it says.
    virtual std::optional<CursorShape> cursor(const Element&) const { return std::nullopt; }
    virtual void hoverMoved(const Element&, std::optional<Point>) const {}
    virtual void scroll(const Element&, double, double, ViewHost&) const {}
    // A wheel scroll or a pinch offered to this view before any scroll view around it; true: used.
    virtual bool wheel(const Element&, double, double, bool, ViewHost&) const { return false; }
    virtual bool magnify(const Element&, double, ViewHost&) const { return false; }
    virtual bool isScrollable() const { return false; }
    // The axis a scrollable view moves its content along.
    virtual Axis scrollAxis() const { return Axis::vertical; }
    // Scrolls so `target` (window points, inside this scrollable view) shows:
    // with `anchor`, that point of the target lines up with the same point of
    // the view; without, by the least movement that shows it.
    virtual void scrollToReveal(const Element&, const Rect&, std::optional<UnitPoint>, ViewHost&) const {}
    // A container that builds only some of its children (lazy stacks): has the
    // child with explicit identity `id` built by the next update, if it has
    // one among those it did not build. False when it has none.
    virtual bool buildChildWithId(const Element&, const std::string&, ViewHost&) const { return false; }
    // Whether only points inside the frame reach the children (clips, scroll views).
    virtual bool clipsContent() const { return isScrollable(); }
    virtual double presentedOpacity(const Element&, ViewHost&) const { return 1; }
    virtual bool isSpacer() const { return false; }
    virtual bool isEmpty() const { return false; }
    virtual bool isGroup() const { return false; }     // spliced into its stack
    virtual bool isContainer() const { return false; } // lays out several children
    virtual bool isDrawingLeaf() const { return false; }
    virtual const std::string* explicitId() const { return nullptr; }
    // A name that separates node kinds in identities (so an `if` branch of a
    // different kind gets fresh state).
    virtual std::uint64_t kindHash() const { return typeid(*this).hash_code(); }

    std::vector<View> children;
};

// A node with one child whose layout it leaves alone.
class ModifierNode : public Node {
  public:
    explicit ModifierNode(View child) { children.push_back(std::move(child)); }
    void build(Element& e, BuildContext& ctx) const override;
    // The environment the child sees; the default passes it through.
    virtual void modifyEnvironment(EnvironmentValues&, Element&, BuildContext&) const {}
    virtual bool changesEnvironment() const { return false; }
};

// `s` placed in `container` by `alignment`.
Rect alignedRect(const Rect& container, Size s, Alignment alignment);

// Inline: digests of every drawing call go through it each frame.
inline std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t value)
{
    // splitmix-style mixing: identities stay stable across runs and builds.
    std::uint64_t z = seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t hashString(const std::string& s);

} // namespace kit
