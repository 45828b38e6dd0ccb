// Sheets and alerts: modal cards over the window's content, which is dimmed
// and takes no input while one shows.
#include "kit/ui/Button.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>

namespace kit {
namespace {

// Carries the closure that closes the enclosing modal; registerModal sets it and dismissAction
// reads it.
const EnvironmentKey<std::function<void()>> dismissKey{};

constexpr double alertWidth = 280;
// Kept free on both sides of a card but only once in height, since a sheet touches the top edge.
constexpr double sheetMargin = 20;

// Wraps the presenting view and holds the modal's content beside it, not as a child. The content
// reaches the screen through the host's modal list, which keeps it out of the presenter's layout
// and clipping.
class PresentationNode final : public ModifierNode {
  public:
    PresentationNode(View c, Binding<bool> b, View content, bool alert)
        : ModifierNode(std::move(c)), binding(std::move(b)), content(std::move(content)), isAlert(alert)
    {
    }
    Binding<bool> binding;
    View content;
    bool isAlert;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // The binding is read during the build, so a change of its value shows only once this
        // element is built again.
        if (binding.get && binding.get())
            ctx.host.registerModal(e, binding, content, isAlert);
    }
};

View alertButton(const AlertButton& b, Binding<bool> isPresented, bool isDefault)
{
    auto action = b.action;
    const bool destructive = b.role == AlertButton::Role::destructive;
    View label = Text(b.title).frame(FrameBounds{.maxWidth = 1e9}).padding(10, 5);
    View button = Button(label, [action, isPresented] {
                      // The alert is closed before the action runs, so an action that sets the
                      // same binding to true again is not undone.
                      if (isPresented.set)
                          isPresented.set(false);
                      if (action)
                          action();
                  }).buttonStyle([isDefault, destructive](const ButtonConfiguration& c) {
        // The default button is filled with the accent its window sets (`View::tint`); a light accent takes
        // a dark title so the title still reads on it.
        const Color ground = isDefault ? c.accent : Color::white(0.12);
        // Weighted brightness of the ground, green counting most. An accent of (1, 0.8, 0) gives
        // 0.2126 + 0.5722 = 0.78, above 0.65, so its title is dark; (0, 0.5, 1) gives 0.43 and
        // keeps the white one. A destructive title stays red on either.
        const double lightness = 0.2126 * ground.red + 0.7152 * ground.green + 0.0722 * ground.blue;
        const Color title = destructive                     ? Color::rgb(1, 0.42, 0.4)
                            : isDefault && lightness > 0.65 ? Color::rgb(0.04, 0.08, 0.11)
                                                            : Color::white(0.92);
        return c.label.foregroundColor(title).background(Shape::roundedRectangle(6, CornerStyle::continuous),
                                                         c.isPressed ? ground.opacity(0.7) : ground);
    });
    if (b.role == AlertButton::Role::cancel)
        return button.keyboardShortcut(KeyboardShortcut::cancelAction());
    if (isDefault)
        return button.keyboardShortcut(KeyboardShortcut::defaultAction());
    return button;
}

View alertCard(const std::string& title, const std::string& message, const std::vector<AlertButton>& buttons,
               Binding<bool> isPresented)
{
    std::vector<View> rows;
    // The first button with the normal role becomes the default, wherever it stands: in cancel,
    // normal, normal it is the second. With no normal button the search yields the end, which no
    // button equals, so none is default.
    const auto firstPlain = std::find_if(buttons.begin(), buttons.end(), [](const AlertButton& b) {
        return b.role == AlertButton::Role::normal;
    });
    for (auto it = buttons.begin(); it != buttons.end(); ++it)
        rows.push_back(alertButton(*it, isPresented, it == firstPlain));
    // An alert without buttons still closes with Return or Escape.
    if (buttons.empty())
        rows.push_back(alertButton({"OK", AlertButton::Role::normal, {}}, isPresented, true));
    std::vector<View> body{Text(title)
                               .font(Font::system(14, FontWeight::bold))
                               .multilineTextAlignment(TextAlignment::center)
                               .accessibilityAddTraits(AccessibilityTrait::header)};
    if (!message.empty())
        body.push_back(Text(message).font(Font::system(12)).multilineTextAlignment(TextAlignment::center));
    body.push_back(VStack(rows, 6).padding(EdgeInsets{6, 0, 0, 0}));
    return VStack(body, 8).padding(18).frame(alertWidth, std::nullopt);
}

} // namespace

// Gives the closure that closes the innermost modal around env, since each modal puts its own in
// the environment its content is built with.
std::function<void()> dismissAction(const EnvironmentValues& env)
{
    return env.get(dismissKey);
}

// Adds a modal to the list and builds its content, or makes it wait. Only sheets asked for by the
// window's own content can wait; alerts, and sheets asked for inside another modal, are added at
// once.
void ViewHost::registerModal(const Element& anchor, Binding<bool> binding, View content, bool isAlert)
{
    detail::SheetOrder& order = sheetOrder_;
    // The depth is above zero only while a modal's content is being built, so zero means the
    // request came from the window.
    const bool fromWindow = order.depth == 0;
    if (fromWindow && !isAlert) {
        // A waiting sheet is not built at all; only the fact that one waited is noted.
        if (order.waits(anchor.key)) {
            order.waited = true;
            return;
        }
        if (!order.front || order.front->anchorKey != anchor.key)
            order.front = detail::SheetOrder::Front{anchor.key, binding};
        order.fromWindow.insert(anchor.key);
    }
    // In the list before its content is built, so a sheet that content asks for comes after it: in front.
    Modal& m = *modals_.emplace_back(std::make_unique<Modal>());
    // The list holds pointers, so this reference stays valid when building the content below adds
    // further modals and the list grows.
    m.anchorKey = anchor.key;
    m.binding = binding;
    m.isAlert = isAlert;
    // The content inherits a copy of the presenter's environment, but not its text colour, which
    // was chosen for another background.
    auto env = std::make_shared<EnvironmentValues>(*anchor.env);
    env->foreground.reset();
    env->set(dismissKey, std::function<void()>([binding] {
                 if (binding.set)
                     binding.set(false);
             }));
    // Must be paired with the decrement after the build, or later window sheets would count as
    // nested and skip the waiting. The root's key comes from the anchor's key and the kind of
    // modal, so it stays the same across builds while the anchor's does.
    ++order.depth;
    // The view that had the focus before the card came has it again once the card has gone.
    buildElement(m.root, content.holdsFocus(false),
                 hashCombine(anchor.key, hashString(isAlert ? "alert" : "sheet")), std::move(env));
    --order.depth;
}

// Sizes and places each card for the current window size, and sets the body that drawing and
// sheetEdgeCrosses rely on.
void ViewHost::layoutModals()
{
    LayoutContext ctx(*this, *text_);
    for (auto& m : modals_) {
        // An 800 by 600 window leaves 760 by 580. The lower bound of zero keeps a tiny window from
        // giving a negative size.
        const Size room{std::max(0.0, size_.width - 2 * sheetMargin),
                        std::max(0.0, size_.height - sheetMargin)};
        // Measured first with no proposal for the size the content would like, then capped, then
        // measured again at the capped size because narrower text may wrap and need another
        // height. Content wanting 900 by 300 is measured again at 760 by 300.
        Size s = ctx.sizeThatFits(m->root, {});
        s = {std::min(s.width, room.width), std::min(s.height, room.height)};
        s = ctx.sizeThatFits(m->root, ProposedSize::of(s));
        // A sheet hangs from the top edge, just under the title bar; an alert sits higher than the
        // middle.
        const double x = (size_.width - s.width) / 2;
        // A 200 high alert in a 600 high window sits at 400 * 0.38 = 152, where the middle would
        // be 200. One taller than the window starts at the top edge.
        const double y = m->isAlert ? std::max(0.0, (size_.height - s.height) * 0.38) : 0;
        m->body = {x, y, s.width, s.height};
        ctx.place(m->root, m->body);
    }
}

// True when r lies partly under a sheet and partly outside it. For a sheet reaching down to 300, a
// rectangle within its width from 280 to 320 crosses, while one from 100 to 140 or from 400 on
// does not. Alerts are not counted.
bool ViewHost::sheetEdgeCrosses(const Rect& r) const
{
    return std::any_of(modals_.begin(), modals_.end(), [&r](const auto& m) {
        const Rect both = m->body.intersected(r);
        return !m->isAlert && both.width > 0 && both.height > 0 && both != r;
    });
}

void ViewHost::drawModals(Canvas& canvas)
{
    DrawContext dc(*this, canvas, drawTime());
    // Drawn in list order, so later modals cover earlier ones. The dimming is repeated for each,
    // which darkens the card behind as well as the window.
    for (auto& m : modals_) {
        canvas.fill(Path::rect({0, 0, size_.width, size_.height}), Color::black(0.35),
                    {0, 0, size_.width, size_.height});
        const Path card = m->isAlert ? Path::roundedRect(m->body, 12, true)
                                     : Path::roundedRect(m->body.insetBy(0, 0), 10, true);
        // The layer reaches 40 beyond the card to leave room for the shadow. It holds only the
        // card's ground, so the shadow follows the card's outline and not the content drawn
        // afterwards.
        canvas.beginLayer(m->body.insetBy(-40, -40));
        canvas.fill(card, Color::rgb(0.16, 0.17, 0.19), m->body);
        LayerEffect fx;
        fx.shadow = Shadow{Color::black(0.45), 16, 0, 6};
        canvas.endLayer(fx);
        // The clip keeps content that is too large inside the card, and the restore lifts it
        // before the next modal is drawn.
        canvas.save();
        canvas.clipRect(m->body);
        dc.draw(m->root);
        canvas.restore();
    }
}

View View::sheet(Binding<bool> isPresented, View content) const
{
    return View(std::make_shared<PresentationNode>(*this, std::move(isPresented), std::move(content), false));
}

View View::alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
                 std::string message) const
{
    // The card has to be made before isPresented is moved into the node, because its buttons need
    // their own copy of the binding to close the alert.
    View card = alertCard(title, message, buttons, isPresented);
    return View(std::make_shared<PresentationNode>(*this, std::move(isPresented), std::move(card), true));
}

} // namespace kit
