// Editable text: a caret and a selection moved by keys and the pointer, the
// clipboard, undo, Return to submit (or, in a multi-line field, to the default
// button, else a new line), a placeholder, and an input method's
// composition shown in place until it commits.
#include "kit/ui/TextField.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/TextEditBuffer.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>

namespace kit {
namespace {

// Carries the onSubmit action down to the fields: SubmitNode sets it, build copies it into the
// element's data, and a null pointer there leaves Return unhandled.
const EnvironmentKey<std::shared_ptr<const std::function<void()>>> submitKey{};

// What one build produces for layout and drawing. It is replaced on each build, so the caret,
// selection and undo history live in the host's state slot instead.
struct FieldData final : ElementData {
    TextStyle style;
    Paint paint;
    Paint placeholderPaint;
    std::string shown; // the text with any composition in place
    std::shared_ptr<const TextLayout> placed;
    std::shared_ptr<const std::function<void()>> submit;
};

// Serves both the editable field and the read-only selectable text. The binding owns the text: the
// buffer is synced to it on each access, edits change the buffer, and commit writes the result
// back.
class TextFieldNode final : public Node {
  public:
    std::optional<CursorShape> cursor(const Element& e) const override
    {
        return e.env->isEnabled ? std::optional(CursorShape::iBeam) : std::nullopt;
    }
    TextFieldNode(std::string p, Binding<std::string> b, Axis a, bool r = false)
        : placeholder(std::move(p)), binding(std::move(b)), axis(a), readOnly(r)
    {
    }
    std::string placeholder;
    Binding<std::string> binding;
    // Horizontal means one unwrapped line with newlines stripped from input; vertical wraps to the
    // width and lets Return break the line.
    Axis axis;
    // Selection and copying only: no typing, no composition, no caret.
    bool readOnly = false;
    // What a read-only text reports as its content.
    std::string content;

    Role role() const override { return readOnly ? Role::text : Role::textField; }
    bool isDrawingLeaf() const override { return true; }
    bool isFocusable() const override { return true; }
    bool acceptsText(const Element& e) const override
    {
        // A binding without a setter has nowhere to store typing, so such a field refuses text as
        // a disabled one does.
        return !readOnly && e.env->isEnabled && bool(binding.set);
    }
    bool tracksPointer(const Element&) const override { return true; }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    // Hands out a pointer, so it needs a string that the node owns; bound() returns only a
    // temporary.
    const std::string* textContent(const Element&) const override { return readOnly ? &content : nullptr; }
    void describe(const Element&, ViewInfo& info) const override
    {
        if (readOnly) {
            return;
        }
        // Fills in only what is still empty, so a value or label already in info wins over the
        // bound text and the placeholder.
        if (info.value.empty())
            info.value = bound();
        info.placeholder = placeholder;
        if (info.label.empty())
            info.label = placeholder;
    }

    static const FieldData& data(const Element& e) { return static_cast<const FieldData&>(*e.data); }
    std::string bound() const { return binding.get ? binding.get() : std::string{}; }
    // Mixing in a fixed string keeps the editing state apart from other state stored under the
    // element's own key.
    static std::uint64_t editKey(const Element& e) { return hashCombine(e.key, hashString("text-edit")); }
    // The one way to reach the editing state. The slot starts as an empty buffer, and syncing here
    // makes an outside change of the bound value take effect before any edit, draw or caret query
    // uses old offsets.
    TextEditBuffer& buffer(const Element& e, ViewHost& host) const
    {
        auto& b = host.stateSlot<TextEditBuffer>(editKey(e), [] { return TextEditBuffer{}; });
        b.sync(bound());
        return b;
    }

    void build(Element& e, BuildContext& ctx) const override
    {
        auto d = std::make_unique<FieldData>();
        const auto& env = *e.env;
        d->style.font = env.font;
        d->style.lineSpacing = env.lineSpacing;
        d->style.tracking = env.tracking;
        d->style.alignment = env.multilineTextAlignment;
        if (axis == Axis::horizontal) {
            // A single-line field ignores the environment's line limit; only a vertical one can
            // reserve a minimum number of lines.
            d->style.lineLimit = 1;
        } else {
            d->style.lineLimit = env.lineLimit;
            d->style.minimumLines = env.lineLimitMinimum;
        }
        // A field that takes no typing (disabled) fades its text as the other controls fade.
        const double alpha = env.isEnabled || readOnly ? 1 : disabledOpacity;
        d->paint = env.foregroundPaint().opacity(alpha);
        d->placeholderPaint =
            (env.colorScheme == ColorScheme::dark ? Color::white(0.25) : Color::black(0.25)).opacity(alpha);
        // Layout and drawing read this copy and not the buffer, so an edit or a composition shows
        // only after another build. This is why the input handlers invalidate the host.
        d->shown = buffer(e, ctx.host).displayed();
        d->submit = env.get(submitKey);
        e.data = std::move(d);
    }

    // Shapes the text, else the placeholder, else a single space, so an empty field still has the
    // height of a line. A horizontal field passes no width, which keeps it from wrapping.
    std::shared_ptr<const TextLayout> layout(const Element& e, std::optional<double> w,
                                             LayoutContext& ctx) const
    {
        const auto& d = data(e);
        const std::string& shown = d.shown.empty() ? placeholder : d.shown;
        if (w && !std::isfinite(*w))
            w.reset();
        return ctx.text.layout(shown.empty() ? std::string(" ") : shown, d.style,
                               axis == Axis::vertical ? w : std::nullopt, std::nullopt);
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        auto l = layout(e, p.width, ctx);
        if (readOnly)
            return l->size;
        // An editable field takes the whole finite width offered; without one it is as wide as its
        // text but at least 100. Text 40 wide gives 100, text 250 wide gives 250, and an offer of
        // 300 gives 300 for either.
        double w = p.width && std::isfinite(*p.width) ? *p.width : std::max(l->size.width, 100.0);
        return {w, l->size.height};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        static_cast<FieldData&>(*e.data).placed = layout(e, r.width, ctx);
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        auto l = layout(e, s.width, ctx);
        return first ? l->firstBaseline : l->lastBaseline;
    }

    // The offset counts bytes in the displayed text, which is what the placed layout was shaped
    // from.
    Rect caretAt(const Element& e, std::size_t offset) const
    {
        const auto& d = data(e);
        // With nothing typed the placed layout is the placeholder's, so its glyph positions do not
        // apply: the caret stands at the frame's origin, one line high, or 14 high before
        // placement.
        if (!d.placed || d.shown.empty()) {
            const double h = d.placed ? d.placed->size.height / std::max(1, d.placed->lineCount) : 14;
            return {e.frame.x, e.frame.y, 1, h};
        }
        return d.placed->caretRect(offset).offsetBy(e.frame.x, e.frame.y);
    }
    Rect caretRect(const Element& e, ViewHost& host) const override
    {
        // Uses the displayed caret because the placed layout includes the composition; the plain
        // caret would fall short by the bytes composed before the cursor.
        return caretAt(e, buffer(e, host).displayedCaret());
    }
    std::optional<SurroundingText> surroundingText(const Element& e, ViewHost& host) const override
    {
        // Reports the committed text with its own caret and anchor, so the composition is left
        // out.
        const auto& b = buffer(e, host);
        return SurroundingText{b.text(), b.caret(), b.anchor(), axis == Axis::vertical};
    }

    // The selection as one band per line it covers.
    void drawSelection(const Element& e, DrawContext& ctx, const TextEditBuffer& b) const
    {
        const Rect from = caretAt(e, b.selectionStart());
        const Rect to = caretAt(e, b.selectionEnd());
        const Paint band = Color::rgb(0.3, 0.5, 0.95, 0.45);
        // Carets less than half a point apart vertically count as the same line, which absorbs
        // rounding. Otherwise the first band runs to the frame's right edge and the last starts at
        // its left edge.
        if (std::abs(from.y - to.y) < 0.5) {
            ctx.canvas.fill(Path::rect({from.x, from.y, to.x - from.x, from.height}), band, e.frame);
            return;
        }
        ctx.canvas.fill(Path::rect({from.x, from.y, e.frame.maxX() - from.x, from.height}), band, e.frame);
        if (to.y - from.maxY() > 0.5)
            ctx.canvas.fill(Path::rect({e.frame.x, from.maxY(), e.frame.width, to.y - from.maxY()}), band,
                            e.frame);
        ctx.canvas.fill(Path::rect({e.frame.x, to.y, to.x - e.frame.x, to.height}), band, e.frame);
    }
    // The composition is underlined where it stands in the text.
    void drawComposition(const Element& e, DrawContext& ctx, const TextEditBuffer& b) const
    {
        const Rect from = caretAt(e, b.selectionStart());
        // The composition replaces the selection in the displayed text, so it covers its own byte
        // length from the selection's start.
        const Rect to = caretAt(e, b.selectionStart() + b.marked().size());
        const double y = from.maxY() - 1.5;
        ctx.canvas.fill(Path::rect({from.x, y, std::max(1.0, to.x - from.x), 1}), data(e).paint, e.frame);
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const auto& d = data(e);
        if (!d.placed)
            return;
        const bool focused = ctx.host.focusedKey() == e.key;
        // Only the focused field looks at the buffer; a null pointer here switches off selection,
        // composition line and caret together.
        const TextEditBuffer* b = focused ? &buffer(e, ctx.host) : nullptr;
        ctx.canvas.save();
        // Keeps a long unwrapped line from running over its neighbours. The two points of slack
        // leave room for a caret at the frame's edge.
        ctx.canvas.clipRect(e.frame.insetBy(-2, -2));
        // Drawn before the text so that the band lies behind the glyphs. It is skipped during a
        // composition, which stands in the selection's place and would make these offsets point at
        // the wrong characters.
        if (b && b->hasSelection() && b->marked().empty())
            drawSelection(e, ctx, *b);
        ctx.canvas.drawText(*d.placed, e.frame.origin(), d.shown.empty() ? d.placeholderPaint : d.paint,
                            e.frame);
        if (b && !b->marked().empty())
            drawComposition(e, ctx, *b);
        if (b && !b->hasSelection() && !readOnly)
            ctx.canvas.fill(Path::rect(caretAt(e, b->displayedCaret()).insetBy(0, 1)), d.paint, e.frame);
        ctx.canvas.restore();
    }

    // Ends each handled edit or move. The setter runs only when the text differs, so moving the
    // caret does not write the binding, while the redraw is requested either way. If the setter
    // stores something else, the next buffer() call adopts that value.
    void commit(ViewHost& host, const TextEditBuffer& b) const
    {
        if (b.text() != bound())
            binding.set(b.text());
        host.invalidate();
    }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost& host) const override;
    bool handleReadOnlyKey(const Element& e, const KeyEvent& k, ViewHost& host) const;

    void insertText(const Element& e, const std::string& text, ViewHost& host) const override
    {
        auto& b = buffer(e, host);
        std::string clean = text;
        // A single-line field joins pasted lines: "a\nb" goes in as "ab".
        if (axis == Axis::horizontal)
            std::erase(clean, '\n');
        b.insert(clean);
        commit(host, b);
    }
    // Leaves the binding alone, since a composition is not yet text. A negative cursor becomes 0
    // here, because the conversion to an unsigned size would make it huge; setMarked caps the
    // upper end.
    void setMarkedText(const Element& e, const std::string& text, int cursor, ViewHost& host) const override
    {
        buffer(e, host).setMarked(text, std::size_t(std::max(0, cursor)));
        host.invalidate();
    }
    std::size_t offsetAt(const Element& e, Point p) const
    {
        const auto& d = data(e);
        // An empty field shows the placeholder, whose character positions mean nothing in the
        // text, so a click there gives offset 0.
        if (!d.placed || d.shown.empty())
            return 0;
        return d.placed->offsetAt({p.x - e.frame.x, p.y - e.frame.y});
    }
    // Three or more clicks select everything, two select a word, and one drops the selection and
    // sets the anchor that a following drag extends from.
    void pointerDown(const Element& e, Point p, int clicks, ViewHost& host) const override
    {
        auto& b = buffer(e, host);
        const std::size_t at = offsetAt(e, p);
        if (clicks >= 3)
            b.selectAll();
        else if (clicks == 2)
            b.selectWord(at);
        else
            b.setCaret(at, false);
        host.invalidate();
    }
    void pointerDragged(const Element& e, Point p, ViewHost& host) const override
    {
        // Moves only the caret; the anchor stays where the press left it, so dragging back across
        // it flips the selection.
        buffer(e, host).setCaret(offsetAt(e, p), true);
        host.invalidate();
    }
};

// The editing keys a text field takes: moves, selection, deletion, and the Command (Ctrl) shortcuts.
bool TextFieldNode::handleKey(const Element& e, const KeyEvent& k, ViewHost& host) const
{
    // Returning false passes the key on, true consumes it. Cases that break out of the switch
    // share the commit at its end, while those that insert text commit through insertText.
    if (readOnly)
        return handleReadOnlyKey(e, k, host);
    if (!acceptsText(e))
        return false;
    auto& b = buffer(e, host);
    const bool shift = k.modifiers.shift;
    const bool command = k.modifiers.command;
    using Move = TextEditBuffer::Move;
    switch (k.key) {
    case Key::character:
        // Shortcuts come before plain typing so that Command+A is not inserted as a letter. Copy
        // and cut without a selection fall through to the last branch and go on to the window.
        if (command && !k.modifiers.option) {
            if (k.text == "a")
                b.selectAll();
            else if (k.text == "c" && b.hasSelection())
                host.pasteboard().setText(b.selectedText());
            else if (k.text == "x" && b.hasSelection()) {
                // The copy must come first, as inserting an empty string deletes the selection.
                host.pasteboard().setText(b.selectedText());
                b.insert({});
            } else if (k.text == "v")
                insertText(e, host.pasteboard().text(), host);
            else if (k.text == "z" && !shift)
                b.undo();
            else if ((k.text == "z" && shift) || k.text == "y")
                b.redo();
            else
                return false; // a shortcut for the window
            // A paste has already been committed by insertText. When the setter stored that text,
            // this second call finds no difference and only invalidates.
            commit(host, b);
            return true;
        }
        if (command || k.modifiers.control)
            return false;
        insertText(e, k.text, host);
        return true;
    case Key::space:
        if (command || k.modifiers.control)
            return false;
        insertText(e, " ", host);
        return true;
    case Key::backspace:
        b.deleteBackward(k.modifiers.option || command);
        break;
    case Key::deleteForward:
        b.deleteForward();
        break;
    case Key::left:
        // Command wins over Option when both are held. Start and end are those of the whole text,
        // not of the current line.
        b.move(command ? Move::start : k.modifiers.option ? Move::wordLeft : Move::left, shift);
        break;
    case Key::right:
        b.move(command ? Move::end : k.modifiers.option ? Move::wordRight : Move::right, shift);
        break;
    // Up and Home share a case, so in a multi-line field Up also goes to offset 0, and Down
    // likewise to the end.
    case Key::home:
    case Key::up:
        b.move(Move::start, shift);
        break;
    case Key::end:
    case Key::down:
        b.move(Move::end, shift);
        break;
    case Key::enter:
        // A multi-line field: Alt+Return always breaks the line; Return goes on to the default button
        // where an enabled one answers it, and breaks the line where none does.
        if (axis == Axis::vertical && !command) {
            if (!k.modifiers.option)
                return false; // the host hands it back as Alt+Return when no default button takes it
            insertText(e, "\n", host);
            return true;
        }
        // Reached in a single-line field, or by Command+Return in a multi-line one.
        if (!data(e).submit)
            return false; // Return goes on to the default button
        (*data(e).submit)();
        return true;
    default:
        return false;
    }
    commit(host, b);
    return true;
}

// A read-only text takes the selecting and copying shortcuts and the moves; every other key goes on.
bool TextFieldNode::handleReadOnlyKey(const Element& e, const KeyEvent& k, ViewHost& host) const
{
    auto& b = buffer(e, host);
    // Option rules out the letter shortcuts only; the arrows below test Command by itself.
    const bool command = k.modifiers.command && !k.modifiers.option;
    using Move = TextEditBuffer::Move;
    switch (k.key) {
    case Key::character:
        if (command && k.text == "a")
            b.selectAll();
        else if (command && k.text == "c" && b.hasSelection())
            host.pasteboard().setText(b.selectedText());
        else
            return false;
        break;
    case Key::left:
        b.move(k.modifiers.command ? Move::start : Move::left, k.modifiers.shift);
        break;
    case Key::right:
        b.move(k.modifiers.command ? Move::end : Move::right, k.modifiers.shift);
        break;
    default:
        return false;
    }
    // No commit is needed: the selecting and moving keys leave the text as it is, and
    // SelectableText gives its binding no setter to call.
    host.invalidate();
    return true;
}

// Wraps a view to place its action in the environment, from where each field built inside picks it
// up.
class SubmitNode final : public ModifierNode {
  public:
    SubmitNode(View c, std::function<void()> a)
        : ModifierNode(std::move(c)), action(std::make_shared<const std::function<void()>>(std::move(a)))
    {
    }
    // Shared and const, so the environment and the fields' data hold one function object without
    // copying it.
    std::shared_ptr<const std::function<void()>> action;
    bool changesEnvironment() const override { return true; }
    void modifyEnvironment(EnvironmentValues& env, Element&, BuildContext&) const override
    {
        env.set(submitKey, action);
    }
};

} // namespace

View TextField(std::string placeholder, Binding<std::string> text, Axis axis)
{
    return View(std::make_shared<TextFieldNode>(std::move(placeholder), std::move(text), axis));
}

// Reuses the field node with a getter but no setter. The vertical axis makes the text wrap and
// follow the environment's line limit.
View SelectableText(std::string text)
{
    // Copies the text before it is moved into content below. The getter captures the pointer, so
    // copies of the binding share one string.
    auto shared = std::make_shared<const std::string>(text);
    auto node = std::make_shared<TextFieldNode>(
        std::string{}, Binding<std::string>{[shared] { return *shared; }, {}}, Axis::vertical, true);
    node->content = std::move(text);
    return View(std::move(node));
}

View View::onSubmit(std::function<void()> action) const
{
    return View(std::make_shared<SubmitNode>(*this, std::move(action)));
}

} // namespace kit
