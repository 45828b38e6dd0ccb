// The keyboard guard of a card drawn in a window, on the real Qt backend with real Qt key events: Esc with
// no modifier or with Shift runs the card's newest close action and goes no further; Ctrl, Alt or Super with
// it, any other key, or a window that is not the key window pass the press on untouched. While the card
// shows it has the keyboard, so typing no longer reaches the field beneath; when it goes, the field that
// had the keyboard has it again, unless the user put it in another field meanwhile.
#include "velmora/viewkit/ModalKeyboardGuard.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t keyEscape = 53, keyReturn = 36;

// A window with two fields and, while `shown`, a card that places the guard behind its content.
struct GuardedCard {
    bool shown = false;
    std::string closedBy = "none";
    std::string action = "first";
    std::string field, other;
    std::vector<kit::KeyEvent> heard; // the presses that reached the window's views
    kit_stage::QtStage stage{[this] { return root(); }, {480, 320}};

    GuardedCard()
    {
        stage.input->activate(true);
        stage.settle();
    }
    kit::View root()
    {
        using namespace kit;
        std::vector<View> rows{TextField("", Binding<std::string>{[this] { return field; },
                                                                  [this](std::string s) { field = s; }})
                                   .accessibilityIdentifier("field"),
                               TextField("", Binding<std::string>{[this] { return other; },
                                                                  [this](std::string s) { other = s; }})
                                   .accessibilityIdentifier("other")};
        if (shown) {
            const std::string name = action;
            rows.push_back(Text("card").padding(20).background(
                velmora::ModalKeyboardGuard::guard([this, name] { closedBy = name; }, 0)));
        }
        return VStack(rows, 8).onKeyPress([this](const KeyEvent& event) {
            heard.push_back(event);
            return false;
        });
    }
    void show(bool value)
    {
        shown = value;
        stage.host().invalidate();
        stage.settle();
    }
    void type(const std::string& text)
    {
        stage.input->type(text);
        stage.settle();
    }
};

struct Press {
    const char* name;
    std::uint16_t key;
    kit::Modifiers modifiers;
    bool closes;
};

TEST(ModalKeyboardGuard, EscAndShiftEscCloseTheCardAndOtherPressesPassOnUntouched)
{
    const Press presses[] = {
        {"Esc", keyEscape, {}, true},
        {"Shift+Esc", keyEscape, {.shift = true}, true},
        {"Ctrl+Esc", keyEscape, {.command = true}, false},
        {"Alt+Esc", keyEscape, {.option = true}, false},
        {"Super+Esc", keyEscape, {.control = true}, false},
        {"Return", keyReturn, {}, false},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        GuardedCard card;
        card.show(true);
        ASSERT_TRUE(card.stage.window->isKey());
        card.stage.input->key(press.key, "", press.modifiers);
        card.stage.settle();
        EXPECT_EQ(card.closedBy, press.closes ? "first" : "none");
        if (press.closes) {
            EXPECT_TRUE(card.heard.empty()) << "the Esc went no further";
        } else {
            ASSERT_EQ(card.heard.size(), 1u) << "the press went on to the window";
            EXPECT_EQ(card.heard.front().modifiers, press.modifiers) << "untouched";
        }
    }
}

TEST(ModalKeyboardGuard, AnEscInAWindowThatIsNotKeyPassesOnAndTheNewestActionRuns)
{
    GuardedCard card;
    card.show(true);
    card.stage.window->peerKeyChanged(false);
    card.stage.input->key(keyEscape);
    card.stage.settle();
    EXPECT_EQ(card.closedBy, "none");
    EXPECT_EQ(card.heard.size(), 1u);

    card.stage.window->peerKeyChanged(true);
    card.action = "second";
    card.stage.host().invalidate();
    card.stage.settle();
    card.stage.input->key(keyEscape);
    card.stage.settle();
    EXPECT_EQ(card.closedBy, "second") << "the action of the latest evaluation";
}

TEST(ModalKeyboardGuard, TheCardHasTheKeyboardWhileItShowsAndHandsItBack)
{
    GuardedCard card;
    card.stage.click("field");
    card.type("ab");
    ASSERT_EQ(card.field, "ab");

    card.show(true);
    card.type("x");
    EXPECT_EQ(card.field, "ab") << "typing while the card shows does not reach the field beneath";

    card.show(false);
    card.type("c");
    EXPECT_EQ(card.field, "abc") << "the field has the keyboard again";
}

TEST(ModalKeyboardGuard, AFieldTheUserChoseWhileTheCardShowedKeepsTheKeyboard)
{
    GuardedCard card;
    card.stage.click("field");
    card.show(true);
    card.stage.click("other");
    card.show(false);
    card.type("z");
    EXPECT_EQ(card.other, "z") << "the field chosen meanwhile keeps the keyboard";
    EXPECT_EQ(card.field, "");
}

} // namespace
