// Text fields used with a keyboard, a mouse and an input method, through real
// Qt events: editing keys, the clipboard, undo, Return, Tab, focus bindings
// and a Chinese composition shown in place before it commits.
#include "kit/desktop/KeyCodes.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Mac key codes of the keys these tests press.
constexpr std::uint16_t keyReturn = 36, keyTab = 48, keyBackspace = 51, keyLeft = 123, keyRight = 124,
                        keyEnd = 119, keyA = 0, keyC = 8, keyV = 9, keyX = 7, keyZ = 6;
// The braces fill Modifiers by position: command first, Alt (Option) second, Shift fourth. A
// change in the order of that struct's fields would still compile but make these tests hold other
// keys.
const Modifiers shift{false, false, false, true};
const Modifiers command{true, false, false, false};
const Modifiers commandShift{true, false, false, true};
const Modifiers alt{false, true, false, false};

// One window with two single-line fields, a multi-line field and two buttons. The views write into
// the members below, so a test sends keys through input() and then checks the strings, counters
// and flag. The view builder and its actions hold this object's address, so it has to stay where
// it was made.
struct FieldStage {
    std::shared_ptr<std::string> first = std::make_shared<std::string>();
    std::shared_ptr<std::string> second = std::make_shared<std::string>();
    std::shared_ptr<std::string> note = std::make_shared<std::string>();
    // Each counter belongs to one target: the first field's submit action, the ok button and the
    // cancel button. Together they show which one a key reached.
    int submits = 0, defaults = 0, cancels = 0;
    // Works both ways: the second field's focus binding writes it when focus moves, and a test may
    // set it to ask for focus.
    bool secondFocused = false;
    // Declared last because members are initialised in this order and destroyed in reverse: the
    // builder reads the strings, counters and flag above, so they must exist before the stage and
    // outlive it.
    QtStage stage;
    FieldStage()
        : stage(
              [this] {
                  // The differences between the fields matter: only the first has an onSubmit,
                  // only the second has a focus binding, and only the note runs along the vertical
                  // axis, which makes it multi-line.
                  return VStack(
                      {TextField("名字", Binding<std::string>::box(first))
                           .onSubmit([this] { ++submits; })
                           .frame(220, std::nullopt)
                           .accessibilityIdentifier("first"),
                       TextField("second", Binding<std::string>::box(second))
                           .focused({[this] { return secondFocused; }, [this](bool v) { secondFocused = v; }})
                           .frame(220, std::nullopt)
                           .accessibilityIdentifier("second"),
                       TextField("note", Binding<std::string>::box(note), Axis::vertical)
                           .lineLimit(2, 4)
                           .frame(220, std::nullopt)
                           .accessibilityIdentifier("note"),
                       Button("ok", [this] { ++defaults; })
                           .keyboardShortcut(KeyboardShortcut::defaultAction()),
                       Button("cancel", [this] { ++cancels; })
                           .keyboardShortcut(KeyboardShortcut::cancelAction())},
                      12);
              },
              {320, 300})
    {
    }
    QtInputDriver& input() { return *stage.input; }
    // Focus comes from a click on the view with this identifier, the way a user gives it, and not
    // from the host's setFocus.
    void focus(const std::string& id) { stage.click(id); }
    // Gives the key that the host's setFocus takes, for moving focus from the program without any
    // click.
    std::uint64_t byIdKey(const std::string& id) { return stage.byId(id).focusKey; }
};

TEST(QtTextInput, EditingKeysClipboardAndUndo)
{
    FieldStage f;
    f.focus("first");
    f.input().type("hello world");
    // Five steps left from the end of "hello world" with Shift held select "world", which the copy
    // below puts on the clipboard.
    for (int i = 0; i < 5; ++i)
        f.input().key(keyLeft, {}, shift);
    f.input().key(keyC, "c", command);
    // End drops the selection and puts the caret after the last letter. Without it the paste would
    // replace "world" with itself and the text would not grow.
    f.input().key(keyEnd);
    f.input().key(keyV, "v", command);
    EXPECT_EQ(*f.first, "hello worldworld");
    f.input().key(keyZ, "z", command);
    EXPECT_EQ(*f.first, "hello world");
    f.input().key(keyZ, "z", commandShift);
    EXPECT_EQ(*f.first, "hello worldworld");

    // Select all and cut empties the field and leaves "hello worldworld" on the clipboard. The
    // paste brings it back and Backspace takes its last letter, leaving "hello worldworl" for the
    // word step.
    f.input().key(keyA, "a", command);
    f.input().key(keyX, "x", command);
    EXPECT_EQ(*f.first, "");
    f.input().key(keyV, "v", command);
    f.input().key(keyBackspace);
    f.input().key(keyLeft, {}, Modifiers{false, true, false, false}); // Option-Left: a word back
    f.input().type("big ");
    EXPECT_EQ(*f.first, "hello big worldworl");
    f.input().key(keyZ, "z", command); // undo takes back the typing run, not one letter
    EXPECT_EQ(*f.first, "hello worldworl");
    // The deletion is an undo step of its own, apart from the typing that followed it, so this
    // second undo returns only the final "d".
    f.input().key(keyZ, "z", command);
    EXPECT_EQ(*f.first, "hello worldworld") << "then the deletion";
}

TEST(QtTextInput, AChineseCompositionShowsInPlaceAndCommitsAtTheCaret)
{
    FieldStage f;
    f.focus("first");
    f.input().type("ab");
    // Puts the caret between "a" and "b", so a commit that ignored the caret would show up as
    // "ab中".
    f.input().key(keyLeft);
    // The number matches the length of the text in UTF-8 bytes: 5 for "zhong", 3 for the single
    // character 中 below, 0 for an empty composition.
    f.input().compose("zhong", 5);
    EXPECT_EQ(*f.first, "ab") << "a composition is not yet the text";
    EXPECT_TRUE(f.stage.host().acceptsTextInput());
    const Rect caret = f.stage.host().textInputCaretRect();
    EXPECT_GT(caret.x, f.stage.byId("first").frame.x) << "the candidates open at the caret";
    f.input().compose("中", 3);
    f.input().commit("中");
    // An empty composition after the commit closes it and must neither remove nor repeat the
    // committed character.
    f.input().compose("", 0);
    EXPECT_EQ(*f.first, "a中b");
    f.input().compose("wen", 3);
    f.input().compose("", 0); // cancelled: nothing lands
    // The cancelled composition leaves the caret between 中 and "b", so one step right reaches the
    // end and 文 lands last.
    f.input().key(keyRight);
    f.input().type("文");
    EXPECT_EQ(*f.first, "a中b文");
}

TEST(QtTextInput, ReturnSubmitsOrReachesTheDefaultButtonAndEscapeCancels)
{
    FieldStage f;
    f.focus("first");
    f.input().key(keyReturn);
    EXPECT_EQ(f.submits, 1);
    EXPECT_EQ(f.defaults, 0);
    f.focus("second");
    f.input().key(keyReturn);
    EXPECT_EQ(f.defaults, 1) << "a field without a submit action leaves Return to the default button";
    // 53 is the Mac key code of Escape, the key that the cancel button's shortcut answers.
    f.input().key(53);
    EXPECT_EQ(f.cancels, 1);
}

// A multi-line field: Return runs the default action where there is one (an enabled default button in
// front), else breaks the line; Alt+Return always breaks the line.
TEST(QtTextInput, ReturnInAMultiLineFieldRunsTheDefaultActionAndAltReturnBreaksTheLine)
{
    FieldStage f;
    f.focus("note");
    f.input().type("one");
    f.input().key(keyReturn);
    EXPECT_EQ(f.defaults, 1) << "Return reaches the default button";
    EXPECT_EQ(*f.note, "one");
    f.input().key(keyReturn, {}, alt);
    f.input().type("two");
    EXPECT_EQ(*f.note, "one\ntwo") << "Alt+Return starts a line";
    EXPECT_EQ(f.defaults, 1);
}

TEST(QtTextInput, ReturnInAMultiLineFieldBreaksTheLineOnlyWhereNoDefaultButtonTakesIt)
{
    // One row of the table: presses is how often the default button should run, and defaultEnabled
    // has no effect when hasDefault is false.
    struct Case {
        std::string name;
        bool hasDefault;
        bool defaultEnabled;
        std::string expected;
        int presses;
    };
    const std::vector<Case> cases = {
        {"no default button", false, true, "a\nb", 0},
        {"a disabled default button", true, false, "a\nb", 0},
        {"an enabled default button", true, true, "ab", 1},
    };
    for (const auto& c : cases) {
        auto text = std::make_shared<std::string>();
        // Declared before the stage, as the text is, because the builder and the button's action
        // refer to both for as long as the stage lives.
        int presses = 0;
        QtStage stage(
            [&] {
                std::vector<View> rows{TextField("note", Binding<std::string>::box(text), Axis::vertical)
                                           .lineLimit(2, 4)
                                           .frame(220, std::nullopt)
                                           .accessibilityIdentifier("note")};
                if (c.hasDefault)
                    rows.push_back(Button("ok", [&] { ++presses; })
                                       .keyboardShortcut(KeyboardShortcut::defaultAction())
                                       .disabled(!c.defaultEnabled));
                return VStack(rows, 12);
            },
            {320, 200});
        stage.click("note");
        stage.input->type("a");
        // Return falls between two letters so that the text itself shows its effect: a line break
        // gives "a\nb", while a Return taken by the button leaves "ab".
        stage.input->key(keyReturn);
        stage.input->type("b");
        EXPECT_EQ(*text, c.expected) << c.name;
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

// In a sheet, the sheet's own default button answers Return; the window's behind it does not count.
TEST(QtTextInput, AMultiLineFieldInASheetReturnsToTheSheetsDefaultAction)
{
    auto text = std::make_shared<std::string>();
    bool shown = true;
    int sheetDefaults = 0, windowDefaults = 0;
    const auto sheetWith = [&](bool withDefault) {
        // withDefault is captured by value because the parameter is gone once sheetWith returns.
        // The rest are locals of the test, which outlive both stages, so references to them hold.
        return [&, withDefault] {
            std::vector<View> rows{TextField("note", Binding<std::string>::box(text), Axis::vertical)
                                       .frame(220, std::nullopt)
                                       .accessibilityIdentifier("note")};
            if (withDefault)
                rows.push_back(Button("save", [&] {
                                   ++sheetDefaults;
                               }).keyboardShortcut(KeyboardShortcut::defaultAction()));
            // The window's own button has the default action in both stages, so it would count a
            // Return that got past the sheet.
            return Button("behind", [&] { ++windowDefaults; })
                .keyboardShortcut(KeyboardShortcut::defaultAction())
                .frame(400, 300)
                .sheet({[&] { return shown; }, [&](bool v) { shown = v; }}, VStack(rows, 12).padding(20));
        };
    };
    {
        QtStage stage(sheetWith(true), {400, 300});
        stage.click("note");
        stage.input->type("x");
        stage.input->key(keyReturn);
        EXPECT_EQ(sheetDefaults, 1);
        EXPECT_EQ(*text, "x");
    }
    {
        // The text is shared with the stage before and starts here as "x", which is why one Return
        // with no typing is expected to give "x\n".
        QtStage stage(sheetWith(false), {400, 300});
        stage.click("note");
        stage.input->key(keyReturn);
        EXPECT_EQ(windowDefaults, 0) << "the window behind the sheet takes no keys";
        EXPECT_EQ(*text, "x\n") << "without a default action of its own the sheet's field breaks the line";
    }
}

TEST(QtTextInput, TabOrderFocusBindingsAndMouseSelection)
{
    FieldStage f;
    // Fields are named by their placeholders.
    const auto focusedId = [&]() -> std::string {
        for (const auto& v : f.stage.host().findAll(ViewQuery::byRole(Role::textField)))
            if (v.key == f.stage.host().focusedKey())
                return v.label;
        return "";
    };
    f.input().key(keyTab);
    EXPECT_EQ(focusedId(), "名字");
    f.input().key(keyTab);
    EXPECT_EQ(focusedId(), "second");
    EXPECT_TRUE(f.secondFocused) << "focus moving in sets the bound flag";
    f.input().key(keyTab, {}, shift);
    EXPECT_EQ(focusedId(), "名字");
    EXPECT_FALSE(f.secondFocused);

    f.secondFocused = true;
    // The flag is a plain bool that tells nobody of a change, so the host is asked to look at its
    // views again and settle before focus can follow it.
    f.stage.host().invalidate();
    f.stage.settle();
    EXPECT_EQ(focusedId(), "second") << "setting the flag focuses the field";

    f.focus("first");
    f.input().type("alpha beta");
    const Rect field = f.stage.byId("first").frame;
    f.input().doubleClick({field.maxX() - 4, field.midY()}); // past the end: the last word
    // Typing replaces the selected "beta", so the result proves which word the double click took.
    f.input().type("gamma");
    EXPECT_EQ(*f.first, "alpha gamma");
    f.input().drag({field.x + 1, field.midY()}, {field.maxX() - 2, field.midY()});
    f.input().type("x");
    EXPECT_EQ(*f.first, "x") << "a drag across the field selects all of it";
}

// An input method reads the field that has the keys through Qt's queries, and
// reads again only when told (QInputMethod::update) that the input changed.
// The kit's fields all live in the window's one widget, so the widget tells it
// whenever focus moves between them or the caret moves; else the method keeps
// what it read when the window took focus (often: no text here) and lets the
// keys through as they are.
TEST(QtTextInput, TheInputMethodIsToldOfTheFieldThatHasTheKeysAndOfItsCaret)
{
    FieldStage f;
    QWidget* widget = kit::qt::widgetShowing(*f.stage.window);
    ASSERT_NE(widget, nullptr);
    // The input method is told about the widget that has keyboard focus, so the window is
    // activated and its events processed before anything is measured.
    widget->activateWindow();
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus()) << "the window has the keyboard";
    // Counts the cursor rectangle signal as the visible sign of an update. How many signals one
    // action causes is not fixed, so later checks compare with a count taken just before.
    int told = 0;
    const auto connection = QObject::connect(QGuiApplication::inputMethod(),
                                             &QInputMethod::cursorRectangleChanged, [&told] { ++told; });
    // sendEvent delivers at once, so the answer is what the widget reports at this moment, not
    // something the input method read earlier.
    const auto ask = [widget](Qt::InputMethodQuery query) {
        QInputMethodQueryEvent e(query);
        QApplication::sendEvent(widget, &e);
        return e.value(query);
    };
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool()) << "no field has the keys";

    f.focus("first");
    EXPECT_TRUE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(ask(Qt::ImEnabled).toBool());
    EXPECT_GE(told, 1) << "focus reaching a field is told";
    // The caret in the still empty field, kept to show that typing moves it to the right.
    const QRect start = ask(Qt::ImCursorRectangle).toRect();

    int before = told;
    f.input().type("中文ab");
    EXPECT_GT(told, before) << "typing moves the caret";
    EXPECT_EQ(ask(Qt::ImSurroundingText).toString(), QStringLiteral("中文ab"));
    // 中文ab is 4 UTF-16 units but 8 UTF-8 bytes (3 + 3 + 1 + 1), so an unconverted byte offset
    // would fail here.
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 4) << "in UTF-16 units, not UTF-8 bytes";
    EXPECT_GT(ask(Qt::ImCursorRectangle).toRect().x(), start.x());
    before = told;
    f.input().key(keyLeft, {}, shift);
    f.input().key(keyLeft, {}, shift);
    EXPECT_GT(told, before) << "the caret moving by keys is told";
    // Two steps left with Shift move the caret from 4 to 2 while the anchor stays at 4, so "ab" is
    // selected.
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(ask(Qt::ImAnchorPosition).toInt(), 4);

    f.focus("note");
    // The note is empty, so reading the first field's 中文ab here would mean the answers still came
    // from the field that lost focus.
    EXPECT_EQ(ask(Qt::ImSurroundingText).toString(), QString()) << "the other field is read now";
    EXPECT_TRUE(Qt::InputMethodHints(ask(Qt::ImHints).toInt()).testFlag(Qt::ImhMultiLine));
    before = told;
    f.stage.host().setFocus(0); // the program takes the keys away from every field
    f.stage.settle();
    f.stage.host().setFocus(f.byIdKey("second"));
    QApplication::processEvents(); // told once the host is done moving it
    EXPECT_GT(told, before) << "focus moved by the program is told too";
    f.stage.host().setFocus(0);
    QApplication::processEvents();
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool());
    EXPECT_FALSE(widget->testAttribute(Qt::WA_InputMethodEnabled)) << "keys reach no method with no field";
    // The slot refers to the local counter, while the input method object outlives this test, so
    // the connection must end before the counter does.
    QObject::disconnect(connection);
}

} // namespace
