// The keyboard focus around a modal card: a sheet whose field takes the focus gives it back to the window's
// field when it closes; a card that holds the focus takes it from the field while it shows and hands it
// back when it goes, unless the user put it in another field meanwhile; a view gone meanwhile gets none.
#include "kit/ui/Binding.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace {

// A window with two fields ("field" and, while `withOther`, "other"), a sheet with a field of its own that
// asks for the focus, and a card that holds the focus while it shows.
struct FocusWindow {
    bool sheet = false, card = false, withOther = true, sheetFieldFocused = false;
    std::string field, other, inSheet;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    FocusWindow()
    {
        host.setSize({600, 500});
        host.update();
    }
    static Binding<std::string> text(std::string& value)
    {
        return {[&value] { return value; }, [&value](std::string v) { value = std::move(v); }};
    }
    View body()
    {
        const Binding<bool> sheetShown{[this] { return sheet; }, [this](bool v) { sheet = v; }};
        const Binding<bool> focused{[this] { return sheetFieldFocused; },
                                    [this](bool v) { sheetFieldFocused = v; }};
        std::vector<View> rows{TextField("", text(field)).accessibilityIdentifier("field")};
        if (withOther) {
            rows.push_back(TextField("", text(other)).accessibilityIdentifier("other"));
        }
        if (card) {
            rows.push_back(Text("card").holdsFocus(true));
        }
        View sheetContent =
            sheet ? TextField("", text(inSheet)).focused(focused).frame(200, 40) : EmptyView();
        return VStack(rows, 8).sheet(sheetShown, sheetContent);
    }
    void set(bool& flag, bool value)
    {
        flag = value;
        host.invalidate();
        host.update();
        host.update();
    }
    void click(const std::string& id)
    {
        const auto view = host.find(ViewQuery::byIdentifier(id));
        ASSERT_TRUE(view) << id;
        host.pointerPressed(view->frame.center());
        host.pointerReleased(view->frame.center());
        host.update();
    }
    void type(const std::string& s)
    {
        host.insertText(s);
        host.update();
    }
};

TEST(FocusHold, ASheetWhoseFieldTookTheFocusGivesItBackWhenItCloses)
{
    FocusWindow w;
    w.click("field");
    w.sheetFieldFocused = true;
    w.set(w.sheet, true);
    w.type("s");
    EXPECT_EQ(w.inSheet, "s") << "the sheet's field has the focus while it shows";
    w.set(w.sheet, false);
    w.type("f");
    EXPECT_EQ(w.field, "f") << "the window's field has it again";
}

TEST(FocusHold, ACardHoldsTheFocusWhileItShowsAndHandsItBack)
{
    FocusWindow w;
    w.click("field");
    w.set(w.card, true);
    w.type("x");
    EXPECT_EQ(w.field, "") << "typing does not reach the field beneath the card";
    w.set(w.card, false);
    w.type("y");
    EXPECT_EQ(w.field, "y");

    // Another field chosen while the card shows keeps the focus.
    w.set(w.card, true);
    w.click("other");
    w.set(w.card, false);
    w.type("z");
    EXPECT_EQ(w.other, "z");
    EXPECT_EQ(w.field, "y");

    // A field that went while the card showed gets nothing back.
    w.set(w.card, true);
    w.set(w.withOther, false);
    w.set(w.card, false);
    EXPECT_EQ(w.host.focusedKey(), 0u);
}

} // namespace
