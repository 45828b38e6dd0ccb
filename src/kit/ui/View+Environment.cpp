// Modifiers that change the environment seen by the views below.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"

namespace kit {
namespace {

// Wraps a view in a node that edits the environment through a stored callback. Each modifier below
// supplies a small lambda to transformEnvironment, which makes the node. The lambdas capture their
// arguments by value because they run later, during build, after the modifier call has returned. A
// modifier leaves its receiver as it is and returns a new outer view. Where a lambda reads what it
// changes, as in disabled, the result also depends on the environment handed in from outside.
class EnvironmentNode final : public ModifierNode {
  public:
    EnvironmentNode(View c, std::function<void(EnvironmentValues&)> f)
        : ModifierNode(std::move(c)), change(std::move(f))
    {
    }
    std::function<void(EnvironmentValues&)> change;
    bool changesEnvironment() const override { return true; }
    // change is called without a test for empty, so transformEnvironment must be given a real
    // callable; an empty std::function throws when called.
    void modifyEnvironment(EnvironmentValues& env, Element&, BuildContext&) const override { change(env); }
};

} // namespace

View View::transformEnvironment(std::function<void(EnvironmentValues&)> change) const
{
    return View(std::make_shared<EnvironmentNode>(*this, std::move(change)));
}
View View::font(const Font& f) const
{
    return transformEnvironment([f](EnvironmentValues& e) { e.font = f; });
}
View View::foregroundStyle(const Paint& p) const
{
    return transformEnvironment([p](EnvironmentValues& e) { e.foreground = p; });
}
View View::lineSpacing(double s) const
{
    return transformEnvironment([s](EnvironmentValues& e) { e.lineSpacing = s; });
}
View View::lineLimit(std::optional<int> n) const
{
    // The minimum is reset along with the limit. Otherwise a range of 2 to 5 set further out would
    // leave its minimum of 2 beside a new limit of 1.
    return transformEnvironment([n](EnvironmentValues& e) {
        e.lineLimit = n;
        e.lineLimitMinimum = 0;
    });
}
View View::lineLimit(int mn, int mx) const
{
    return transformEnvironment([mn, mx](EnvironmentValues& e) {
        e.lineLimit = mx;
        e.lineLimitMinimum = mn;
    });
}
View View::minimumScaleFactor(double f) const
{
    return transformEnvironment([f](EnvironmentValues& e) { e.minimumScaleFactor = f; });
}
View View::elisionAllowed(bool allowed) const
{
    return transformEnvironment([allowed](EnvironmentValues& e) { e.elisionAllowed = allowed; });
}
View View::singleLineIntended(bool intended) const
{
    return transformEnvironment([intended](EnvironmentValues& e) { e.singleLineIntended = intended; });
}
View View::overlayIntended(bool intended) const
{
    return transformEnvironment([intended](EnvironmentValues& e) { e.overlayIntended = intended; });
}
View View::sidewaysScrollIntended(bool intended) const
{
    return transformEnvironment([intended](EnvironmentValues& e) { e.sidewaysScrollIntended = intended; });
}
View View::multilineTextAlignment(TextAlignment a) const
{
    return transformEnvironment([a](EnvironmentValues& e) { e.multilineTextAlignment = a; });
}
View View::tracking(double t) const
{
    return transformEnvironment([t](EnvironmentValues& e) { e.tracking = t; });
}
View View::underline(bool on) const
{
    return transformEnvironment([on](EnvironmentValues& e) { e.underline = on; });
}
View View::monospacedDigit() const
{
    // Changes one flag and keeps the rest of the current font, whereas font() replaces the whole
    // value, this flag included.
    return transformEnvironment([](EnvironmentValues& e) { e.font.monospacedDigits = true; });
}
View View::symbolRenderingMode(SymbolRenderingMode m) const
{
    return transformEnvironment([m](EnvironmentValues& e) { e.symbolRenderingMode = m; });
}
View View::disabled(bool d) const
{
    // Can only switch off, never back on: inside disabled(true), disabled(false) computes false &&
    // true and stays false.
    return transformEnvironment([d](EnvironmentValues& e) { e.isEnabled = e.isEnabled && !d; });
}
View View::preferredColorScheme(ColorScheme s) const
{
    return transformEnvironment([s](EnvironmentValues& e) { e.colorScheme = s; });
}
View View::tint(std::optional<Color> color) const
{
    // An empty color is stored too, so it clears a tint set further out instead of letting it
    // through.
    return transformEnvironment([color](EnvironmentValues& e) { e.tint = color; });
}
View View::scrollIndicators(ScrollIndicatorVisibility visibility, std::optional<Axis> only) const
{
    return transformEnvironment([visibility, only](EnvironmentValues& e) {
        // With no axis given both tests pass and both settings change; with one given, the other
        // axis keeps its inherited setting.
        if (!only || *only == Axis::vertical)
            e.verticalScrollIndicators = visibility;
        if (!only || *only == Axis::horizontal)
            e.horizontalScrollIndicators = visibility;
    });
}

} // namespace kit
