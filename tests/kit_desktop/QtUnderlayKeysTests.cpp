// Keys on a window whose world lies beneath its views, pressed as real Qt key events on the window: the
// world takes the keys nothing above it wants, but a card's Esc (an application key monitor, as a card over
// the world keeps) and a sheet standing over the window take theirs first.
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/UnderlayInput.hpp"
#include "kit/desktop/qt/QtUnderlayInput.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

constexpr std::uint16_t escapeKey = 53;

// A world that takes every key it is given, as the ocean does Esc (it flies back to the overview).
class KeenWorld final : public UnderlayInput {
  public:
    int keys = 0;

    void pressed(bool, double, double, int, const Modifiers&) override {}
    void dragged(bool, double, double, const Modifiers&) override {}
    void released(bool, double, double, const Modifiers&) override {}
    void scrolled(double, double, bool, Phase, bool) override {}
    void magnified(double, Phase) override {}
    bool keyDown(const KeyEvent&) override
    {
        ++keys;
        return true;
    }
    bool keyUp(const KeyEvent&) override { return true; }
    void modifiersChanged(const Modifiers&) override {}
    void focusLost() override {}
};

} // namespace

TEST(QtUnderlayKeys, ACardsEscAndASheetOverTheWindowComeBeforeTheWorld)
{
    bool sheetShown = false;
    int sheetEscapes = 0;
    QtStage stage(
        [&] {
            const Binding<bool> shown{[&] { return sheetShown; }, [&](bool on) { sheetShown = on; }};
            return View(VStack({Text("world above"), Spacer()}))
                .sheet(shown, Button("Done", [&] {
                                  ++sheetEscapes;
                                  sheetShown = false;
                              }).keyboardShortcut(KeyboardShortcut::cancelAction()));
        },
        {400, 300});
    KeenWorld world;
    const auto input = installQtUnderlayInput(*stage.window, world);
    ASSERT_TRUE(input);
    stage.window->peerKeyChanged(true);

    stage.input->key(escapeKey);
    stage.settle();
    EXPECT_EQ(world.keys, 1) << "with nothing over it the world takes Esc";

    // A card over the world closes on Esc through its key monitor.
    int cardEscapes = 0;
    Subscription card = KeyMonitor::shared().add([&](Window&, const KeyEvent& event) {
        if (event.key != Key::escape)
            return false;
        ++cardEscapes;
        return true;
    });
    stage.input->key(escapeKey);
    stage.settle();
    EXPECT_EQ(cardEscapes, 1) << "the card's Esc";
    EXPECT_EQ(world.keys, 1) << "the world never saw it";
    card.reset();

    sheetShown = true;
    stage.host().invalidate();
    stage.settle();
    ASSERT_TRUE(stage.host().find(ViewQuery::byText("Done"))) << "the sheet shows";
    stage.input->key(escapeKey);
    stage.settle();
    EXPECT_EQ(sheetEscapes, 1) << "the sheet in front took Esc";
    EXPECT_FALSE(sheetShown);
    EXPECT_EQ(world.keys, 1) << "the world never saw it";
}
