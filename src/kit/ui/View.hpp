#pragma once

#include "kit/ui/Cursor.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Binding.hpp"
#include "kit/ui/Environment.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/Input.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace kit {

class Node;
struct ButtonConfiguration;
struct AlertButton;

// The flexible frame: every bound is optional.
struct FrameBounds {
    std::optional<double> minWidth{}, idealWidth{}, maxWidth{};
    std::optional<double> minHeight{}, idealHeight{}, maxHeight{};
    Alignment alignment = Alignment::center();
};

enum class AccessibilityTrait : unsigned { button = 1, header = 2, selected = 4, image = 8, staticText = 16 };

using ButtonStyle = std::function<class View(const ButtonConfiguration&)>;

// Where a drag is: where it started, where the pointer is, and the distance
// between them (window points).
struct DragValue {
    Point startLocation;
    Point location;
    Size translation;
};
struct DragGesture {
    std::function<void(const DragValue&)> onChanged;
    std::function<void(const DragValue&)> onEnded;
    double minimumDistance = 10; // points the pointer moves before the drag begins
};

// A view is a cheap immutable value: a shared pointer to a node. Modifiers wrap
// the node in another node; nothing is changed after construction.
class View {
  public:
    View();
    explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

    const Node& node() const { return *node_; }
    const std::shared_ptr<const Node>& nodePointer() const { return node_; }

    // Layout.
    View frame(std::optional<double> width, std::optional<double> height,
               Alignment alignment = Alignment::center()) const;
    View frame(const FrameBounds& bounds) const;
    View padding(double all = 16) const;
    View padding(const EdgeInsets& insets) const;
    View padding(double horizontal, double vertical) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View layoutPriority(double priority) const;
    View overlay(const View& content, Alignment alignment = Alignment::center()) const;
    View background(const View& content, Alignment alignment = Alignment::center()) const;
    View background(const Shape& shape, const Paint& paint) const;
    View position(double x, double y) const;

    // Drawing (render-only; none of these changes layout).
    View offset(double x, double y) const;
    View opacity(double value) const;
    View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
    View rotationEffect(double degrees, UnitPoint anchor = UnitPoint::center()) const;
    View clipShape(const Shape& shape) const;
    View clipped() const;
    View shadow(Color color, double radius, double x = 0, double y = 0) const;
    // A Gaussian blur of the view's drawing, `radius` points its standard deviation; animatable.
    View blur(double radius) const;
    View hidden() const;

    // Environment.
    View font(const Font& font) const;
    View foregroundStyle(const Paint& paint) const;
    View foregroundColor(Color color) const { return foregroundStyle(color); }
    View lineSpacing(double spacing) const;
    View lineLimit(std::optional<int> limit) const;
    View lineLimit(int minimum, int maximum) const;
    View minimumScaleFactor(double factor) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View tracking(double tracking) const;
    View underline(bool on = true) const;
    // The texts below may be elided where they do not fit, by design (see
    // `ViewHost::layoutFacts`).
    View elisionAllowed(bool allowed = true) const;
    // The texts below are meant to take one line: one that wraps is reported
    // (see `ViewHost::layoutFacts`). It changes no layout.
    View singleLineIntended(bool intended = true) const;
    // This view lies over others on purpose: its texts over theirs are no
    // overlap fault (see `ViewHost::layoutFacts`). It changes no layout.
    View overlayIntended(bool intended = true) const;
    // The scroll views below scroll sideways on purpose: a view reached only
    // that way is no fault (see `ViewHost::layoutFacts`). It changes no layout.
    View sidewaysScrollIntended(bool intended = true) const;
    View monospacedDigit() const;
    View symbolRenderingMode(SymbolRenderingMode mode) const;
    View disabled(bool disabled) const;
    View preferredColorScheme(ColorScheme scheme) const;
    // The accent of the controls below (none: the kit's own).
    View tint(std::optional<Color> color) const;
    // Shows or hides the indicators of the scroll views below, along both
    // axes or only the one given.
    View scrollIndicators(ScrollIndicatorVisibility visibility,
                          std::optional<Axis> only = std::nullopt) const;
    View transformEnvironment(std::function<void(EnvironmentValues&)> change) const;
    template <class T> View environment(const EnvironmentKey<T>& key, T value) const
    {
        return transformEnvironment([&key, value](EnvironmentValues& env) { env.set(key, value); });
    }

    // Input and behaviour.
    View buttonStyle(ButtonStyle style) const;
    View onTapGesture(std::function<void()> action) const;
    View onHover(std::function<void(bool)> action) const;
    // The pointer's place while it is over the view (absent when it leaves).
    View onContinuousHover(std::function<void(std::optional<Point>)> action) const;
    View gesture(DragGesture drag) const;
    // A secondary (right) click, at its place in window points: context menus.
    View onSecondaryClick(std::function<void(Point)> action) const;
    // The pointer takes this look over the view (unless a view inside sets its own).
    View pointerStyle(CursorShape shape) const;
    View contentShape(const Shape& shape) const;
    View allowsHitTesting(bool enabled) const;
    View help(std::string text) const;
    View keyboardShortcut(KeyboardShortcut shortcut) const;
    // Key presses and releases while this view or one inside it has focus (or,
    // with nothing focused, the first such view in the window). A handler
    // returns whether it used the key; unused keys go on to shortcuts.
    // Focus bound to a caller's flag (the first view inside that takes focus).
    View focused(Binding<bool> isFocused) const;
    // The window's keyboard focus while this view shows (a modal card, a sheet): as it appears it
    // remembers the view that has the focus and, with `take`, takes the focus itself, so typing no longer
    // reaches a field beneath; as it goes, the remembered view has the focus back (no view, when that one
    // has gone too), unless a view still in the window took the focus meanwhile.
    View holdsFocus(bool take) const;
    // Return in a text field inside runs `action`.
    View onSubmit(std::function<void()> action) const;
    View onKeyPress(std::function<bool(const KeyEvent&)> down,
                    std::function<bool(const KeyEvent&)> up = {}) const;
    // A wheel or trackpad scroll over this view, before any scroll view around it: `dx`, `dy` in points
    // as a scroll view would move its content (a mouse wheel notch is `ViewHost::pointsPerWheelLine`),
    // `precise` for a trackpad's pixel deltas. The handler returns whether it used the scroll; an unused
    // one goes on to the views around.
    View onScrollWheel(std::function<bool(double dx, double dy, bool precise)> action) const;
    // A pinch over this view: the change of magnification since the last one (positive spreads).
    View onMagnify(std::function<void(double amount)> action) const;
    View onAppear(std::function<void()> action) const;
    View onDisappear(std::function<void()> action) const;
    template <class T>
    View onChange(const T& value, std::function<void(const T& oldValue, const T& newValue)> action) const
    {
        return onChangeErased(
            std::any(value),
            [](const std::any& a, const std::any& b) {
                return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
            },
            [action](const std::any& o, const std::any& n) {
                action(*std::any_cast<T>(&o), *std::any_cast<T>(&n));
            });
    }
    // Changes below animate with `animation` when `value` differs from the last build.
    template <class T> View animation(std::optional<Animation> animation, const T& value) const
    {
        return animationErased(animation, std::any(value), [](const std::any& a, const std::any& b) {
            return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
        });
    }
    View popover(Binding<bool> isPresented, Edge arrowEdge, View content,
                 std::optional<Paint> background = std::nullopt) const;
    // Modal presentations over the window: a sheet sized to its content at the
    // top edge, or an alert (also the confirmation dialog) in the middle. The
    // rest of the window takes no input while one shows.
    View sheet(Binding<bool> isPresented, View content) const;
    View alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
               std::string message = {}) const;
    View symbolEffect(SymbolEffect effect) const;
    // How this view arrives and leaves when an animated change inserts or removes it.
    View transition(const struct Transition& transition) const;
    // An explicit identity: local state below it follows the id, not the position.
    View id(std::string identity) const;

    // Accessibility.
    View accessibilityIdentifier(std::string identifier) const;
    View accessibilityLabel(std::string label) const;
    View accessibilityHint(std::string hint) const;
    View accessibilityValue(std::string value) const;
    View accessibilityHidden(bool hidden = true) const;
    View accessibilityAddTraits(AccessibilityTrait trait) const;
    // An action assistive tools offer by `name` on this view's element.
    View accessibilityAction(std::string name, std::function<void()> action) const;
    // Asks assistive tools to say `text` once, when this view comes on screen (ViewHost::announce).
    View accessibilityAnnouncement(std::string text) const;
    // The role queries and assistive tools list this view under (controls).
    View accessibilityRole(Role role) const;
    // Makes this view one accessibility element, whatever its role; `children`
    // says what becomes of the elements inside it.
    View accessibilityElement(AccessibilityChildren children = AccessibilityChildren::ignore) const;

    // Applies a function to this view; reads like a modifier of the caller's own.
    View modifier(const std::function<View(View)>& f) const { return f(*this); }

  private:
    View onChangeErased(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                        std::function<void(const std::any&, const std::any&)> action) const;
    View animationErased(std::optional<Animation> animation, std::any value,
                         std::function<bool(const std::any&, const std::any&)> equal) const;
    std::shared_ptr<const Node> node_;
};

} // namespace kit
