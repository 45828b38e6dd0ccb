// Cursor shapes: the pointer's look follows the view under it, on the Qt
// window through real pointer moves and headless through the host.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Checks which cursor shape a point resolves to on a small board of tiles and a text field, first
// through pointer moves on the Qt stage and then on a bare host. The board mixes views with their
// own pointer style, one that takes it from the stack around it, and one with none. The field
// reads and writes the caller's draft by reference, so the draft must outlive the stage or host.
View board(std::string& draft)
{
    const auto tile = [](const char* id) {
        return Shape::rectangle().fill(Color::white(0.2)).frame(80, 40).accessibilityIdentifier(id);
    };
    return VStack({tile("link").pointerStyle(CursorShape::pointingHand),
                   // A look set inside wins over the one around it.
                   HStack({tile("grab").pointerStyle(CursorShape::openHand), tile("plain")})
                       .pointerStyle(CursorShape::crosshair),
                   TextField("Name", Binding<std::string>{[&draft] { return draft; },
                                                          [&draft](std::string s) { draft = std::move(s); }})
                       .frame(160, 24)
                       .accessibilityIdentifier("field"),
                   tile("nothing")},
                  10)
        .padding(10);
}

} // namespace

TEST(Cursors, ThePointerTakesTheLookOfTheViewUnderItOnTheQtWindow)
{
    std::string draft;
    QtStage stage([&] { return board(draft); }, {240, 220});
    EXPECT_EQ(stage.input->cursorShape(), CursorShape::arrow);
    // The order matters: "nothing" follows the field, so the arrow there proves that the I-beam
    // was dropped, and the return to "link" leaves a hand showing before the pointer exits.
    const std::pair<const char*, CursorShape> cases[] = {
        {"link", CursorShape::pointingHand}, {"grab", CursorShape::openHand},
        {"plain", CursorShape::crosshair},   {"field", CursorShape::iBeam},
        {"nothing", CursorShape::arrow},     {"link", CursorShape::pointingHand}};
    for (const auto& [id, shape] : cases) {
        stage.input->move(stage.centre(id));
        EXPECT_EQ(stage.input->cursorShape(), shape) << id;
    }
    // The pointer is over "link" at this point, so an arrow afterwards can come only from the
    // exit.
    stage.input->leave();
    EXPECT_EQ(stage.host().currentCursor(), CursorShape::arrow);
}

TEST(Cursors, HeadlessTheHostTellsEachChangeOnce)
{
    std::string draft;
    ViewHost host([&] { return board(draft); }, Graphics::textEngine());
    host.setSize({240, 220});
    std::vector<CursorShape> told;
    host.setCursorObserver([&](CursorShape s) { told.push_back(s); });
    const Point link = host.find(ViewQuery::byIdentifier("link"))->frame.center();
    host.pointerMoved(link);
    // One point to the right is still inside the 80 by 40 tile, so this move must add no entry:
    // three events give two notices, hand and then arrow.
    host.pointerMoved({link.x + 1, link.y});
    host.pointerExited();
    EXPECT_EQ(told, (std::vector<CursorShape>{CursorShape::pointingHand, CursorShape::arrow}));
    // This asks about a position directly, with the pointer already outside the board.
    EXPECT_EQ(host.cursorAt(host.find(ViewQuery::byIdentifier("field"))->frame.center()), CursorShape::iBeam);
}
