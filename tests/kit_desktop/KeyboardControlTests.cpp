// Sliders, toggles and scroll views worked from the keyboard, by real Qt key
// events and headless, and the focus ring that shows where the keys go.
#include "helpers/VariableBinding.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Codes for the keys sent through QtStage's input. HeadlessStage takes the kit's own Key values
// instead, so the two sets cannot be swapped.
constexpr std::uint16_t keyTab = 48, keySpace = 49, keyLeft = 123, keyRight = 124, keyDown = 125, keyUp = 126,
                        keyHome = 115, keyEnd = 119, keyPageUp = 116, keyPageDown = 121;

using sorelle_test::bind;

// Blue must be over half, lead red by more than 0.2 and be reasonably opaque. White fails the
// second condition, since 1 is not above 1.2, and a clear pixel fails the alpha one.
bool isRingBlue(Color c)
{
    return c.blue > 0.5 && c.blue > c.red + 0.2 && c.alpha > 0.3;
}

// Drives one window without Qt: keys and clicks go straight into the window's host, so a test can
// look at the outcome as soon as the call returns.
struct HeadlessStage {
    std::unique_ptr<Application> app = std::make_unique<Application>(
        std::make_unique<HeadlessBackend>(std::vector<Rect>{{0, 0, 1600, 1000}}));
    Window* window = nullptr;
    HeadlessStage(std::function<View()> root, Size size)
    {
        WindowDescriptor d;
        d.identifier = "stage";
        d.contentSize = size;
        d.origin = Point{0, 0};
        window = &app->makeWindow(d, std::move(root));
        window->show();
        // Tests look up frames by identifier straight after construction, so the host is brought
        // up to date here first.
        window->host().update();
    }
    void key(Key k, Modifiers m = {})
    {
        // Space is the one key that carries text here; the others pass an empty string.
        window->host().keyPressed(KeyEvent(k, k == Key::space ? " " : "", m));
    }
    void click(Point p)
    {
        window->host().pointerPressed(p);
        window->host().pointerReleased(p);
    }
    // The result of the search is dereferenced at once, so the identifier must belong to a view
    // that is in the tree.
    ViewInfo byId(const std::string& id) { return *window->host().find(ViewQuery::byIdentifier(id)); }
};

// The views bind to the caller's own variables, which must therefore outlive the stage. A null
// `editing` leaves the slider without an editing callback.
View sliderAndToggle(double& volume, bool& wifi, std::vector<bool>* editing = nullptr)
{
    SliderOptions o{0, 10, 1, {}};
    if (editing)
        o.onEditingChanged = [editing](bool e) { editing->push_back(e); };
    // The padding of 20 leaves space for the focus ring, which is looked for about 3 points
    // outside each control's frame.
    return VStack({Slider(bind(volume), o).frame(200, std::nullopt).accessibilityIdentifier("volume"),
                   Toggle("Wi-Fi", bind(wifi)).frame(200, std::nullopt).accessibilityIdentifier("wifi")},
                  20)
        .padding(20);
}

} // namespace

TEST(KeyboardControl, TabReachesTheSliderAndToggleAndTheirKeysWorkThroughQt)
{
    double volume = 5;
    bool wifi = false;
    std::vector<bool> editing;
    QtStage stage([&] { return sliderAndToggle(volume, wifi, &editing); }, {260, 140});
    stage.input->key(keyTab);
    stage.input->key(keyRight);
    stage.input->key(keyRight);
    stage.input->key(keyLeft);
    // Two steps right and one left: 5, 6, 7, 6.
    EXPECT_EQ(volume, 6);
    stage.input->key(keyUp);
    stage.input->key(keyDown);
    stage.input->key(keyDown);
    // Up and Down step the slider too: 6, 7, 6, 5.
    EXPECT_EQ(volume, 5);
    stage.input->key(keyEnd);
    EXPECT_EQ(volume, 10);
    stage.input->key(keyRight);
    EXPECT_EQ(volume, 10) << "held at the top of the range";
    stage.input->key(keyPageDown);
    // On this slider Page Down comes to a move of 1, from 10 to 9.
    EXPECT_EQ(volume, 9);
    stage.input->key(keyHome);
    EXPECT_EQ(volume, 0);
    // An edit reports true when it begins and false when it ends, so whole edits leave an even
    // count. An empty list would be even as well, which the next check rules out.
    EXPECT_EQ(editing.size() % 2, 0u) << "each key press is one whole edit";
    EXPECT_FALSE(editing.empty());

    stage.input->key(keyTab);
    stage.input->key(keySpace, " ");
    EXPECT_TRUE(wifi);
    stage.input->key(keySpace, " ");
    EXPECT_FALSE(wifi);
    stage.input->key(keyRight);
    // Home left the volume at 0, so an arrow that still reached the slider would show as 1.
    EXPECT_EQ(volume, 0) << "the arrows belong to the slider only while it has focus";
}

TEST(KeyboardControl, AClickFocusesTheSliderForTheArrows)
{
    double volume = 5;
    bool wifi = false;
    QtStage stage([&] { return sliderAndToggle(volume, wifi); }, {260, 140});
    const Rect f = stage.byId("volume").frame;
    // The track is 8 points in from each side of the 200 point frame, which leaves 184. The click
    // lands 55.2 points along it, 30% of the way, and 30% of the range 0 to 10 is 3.
    stage.input->click({f.x + 8 + 184 * 0.3, f.midY()});
    EXPECT_EQ(volume, 3);
    stage.input->key(keyRight);
    EXPECT_EQ(volume, 4);
}

TEST(KeyboardControl, TheFocusRingShowsAroundTheFocusedControlOnly)
{
    double volume = 5;
    bool wifi = false;
    HeadlessStage stage([&] { return sliderAndToggle(volume, wifi); }, {260, 140});
    const Rect slider = stage.byId("volume").frame, toggle = stage.byId("wifi").frame;
    // Renders anew on each call and wants blue on both the left and the right side, so a stray
    // blue pixel on one side does not pass for a ring.
    const auto ringAt = [&](const Rect& r) {
        auto img = stage.window->render(2);
        return isRingBlue(img->pixelAt(r.x - 3, r.midY())) &&
               isRingBlue(img->pixelAt(r.maxX() + 2.9, r.midY()));
    };
    EXPECT_FALSE(ringAt(slider));
    EXPECT_FALSE(ringAt(toggle));
    stage.key(Key::tab);
    EXPECT_TRUE(ringAt(slider));
    EXPECT_FALSE(ringAt(toggle));
    stage.key(Key::tab);
    EXPECT_FALSE(ringAt(slider));
    EXPECT_TRUE(ringAt(toggle));
    stage.key(Key::space);
    EXPECT_TRUE(wifi);
}

TEST(KeyboardControl, DisabledControlsIgnoreTheirKeys)
{
    double volume = 5;
    bool wifi = false;
    HeadlessStage stage([&] { return sliderAndToggle(volume, wifi).disabled(true); }, {260, 140});
    // If a key got through, Right would give 6, End would give 10 and Space would turn Wi-Fi on.
    // The second Tab gives the toggle its chance at a Space as well.
    for (Key k : {Key::tab, Key::right, Key::end, Key::space, Key::tab, Key::space})
        stage.key(k);
    EXPECT_EQ(volume, 5);
    EXPECT_FALSE(wifi);
}

namespace {

View longList()
{
    // Fifty rows of 20 with no spacing make 1000 points in a view 200 high, so the furthest scroll
    // is 800.
    std::vector<View> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(Text("Row " + std::to_string(i))
                           .frame(std::nullopt, 20)
                           .accessibilityIdentifier("row" + std::to_string(i)));
    return ScrollView(VStack(HAlign::leading, 0, rows)).frame(200, 200).accessibilityIdentifier("list");
}

// Where the first row sits above the list's top; scrolling adds to it.
double scrolledBy(const std::function<ViewInfo(const std::string&)>& byId)
{
    return byId("list").frame.y - byId("row0").frame.y;
}

} // namespace

TEST(KeyboardControl, AFocusedScrollViewScrollsByLinePageAndToItsEndsThroughQt)
{
    QtStage stage(longList, {200, 200});
    const auto raw = [&] { return scrolledBy([&](const std::string& id) { return stage.byId(id); }); };
    // Read before any scrolling, so that at() starts from 0 wherever the first row happens to lie.
    const double start = raw();
    auto at = [&] { return raw() - start; };
    // The click gives the list the focus; without it the keys below would have no scroll view to
    // go to.
    stage.input->click(stage.centre("list"));
    stage.input->key(keyDown);
    EXPECT_EQ(at(), 40);
    stage.input->key(keyPageDown);
    // An arrow scrolls 40 and a page 160, which is four fifths of the visible 200.
    EXPECT_EQ(at(), 40 + 160);
    stage.input->key(keyUp);
    EXPECT_EQ(at(), 160);
    stage.input->key(keyEnd);
    EXPECT_EQ(at(), 50 * 20 - 200);
    stage.input->key(keyPageUp);
    EXPECT_EQ(at(), 800 - 160);
    stage.input->key(keyHome);
    EXPECT_EQ(at(), 0);
    stage.input->key(keyUp);
    EXPECT_EQ(at(), 0) << "held at the top";
}

TEST(KeyboardControl, TheScrollIndicatorShowsTheVisibleShareAndFollowsThePosition)
{
    HeadlessStage stage(longList, {200, 200});
    const auto raw = [&] { return scrolledBy([&](const std::string& id) { return stage.byId(id); }); };
    const double start = raw();
    auto at = [&] { return raw() - start; };
    // Where the indicator's bar is lit along the right edge.
    const auto barSpan = [&] {
        auto img = stage.window->render(2);
        double first = -1, last = -1;
        for (double y = 0; y < 200; y += 0.5)
            if (img->pixelAt(200 - 3.5, y).red > 0.2) {
                if (first < 0)
                    first = y;
                last = y;
            }
        return std::pair{first, last};
    };
    const auto [top0, bottom0] = barSpan();
    EXPECT_NEAR(top0, 2, 1);
    // The track is the 200 point height less 2 at each end, so the bar should be 196 * 200 / 1000
    // = 39.2 long.
    EXPECT_NEAR(bottom0 - top0, 196 * 200.0 / 1000, 2) << "a fifth of the track: a fifth is visible";
    stage.click(stage.byId("list").frame.center());
    stage.key(Key::end);
    EXPECT_EQ(at(), 800);
    const auto [top1, bottom1] = barSpan();
    EXPECT_NEAR(bottom1, 198, 1);

    // Content that fits shows no indicator.
    HeadlessStage shortList([] { return ScrollView(Text("One row")).frame(200, 200); }, {200, 200});
    auto img = shortList.window->render(2);
    for (double y = 0; y < 200; y += 4)
        EXPECT_LT(img->pixelAt(200 - 3.5, y).red, 0.2);
}

namespace {

// A column as a window's side shows it: a scroll view holding a button and a toggle, with room below.
View column(int& presses, bool& wifi)
{
    // The spacer of 120 keeps the lower part of the column free of controls, so that a press near
    // its bottom edge lands on bare ground.
    return ScrollView(
               VStack(HAlign::leading, 12,
                      {Button("Add", [&presses] { ++presses; }).accessibilityIdentifier("add"),
                       Toggle("Wi-Fi", bind(wifi)).frame(160, std::nullopt).accessibilityIdentifier("wifi"),
                       Spacer().frame(std::nullopt, 120)})
                   .padding(16))
        .frame(220, 220)
        .accessibilityIdentifier("column");
}

} // namespace

// Clicks are not keyboard focus: neither a press on a button in the column nor on the column's own ground
// rings the column or a control; Tab still shows where the keys go.
TEST(KeyboardControl, APointerPressLeavesNoRingAndTabShowsOne)
{
    int presses = 0;
    bool wifi = false;
    QtStage stage([&] { return column(presses, wifi).padding(10); }, {240, 240});
    // One blue side is enough here, unlike in ringAt: most uses expect no ring, and then blue on
    // either side must fail the test.
    const auto ringAround = [&](const std::string& id) {
        stage.settle();
        const Rect r = stage.byId(id).frame;
        auto img = stage.window->render(2);
        return isRingBlue(img->pixelAt(r.x - 3, r.midY())) ||
               isRingBlue(img->pixelAt(r.maxX() + 2.9, r.midY()));
    };
    // The place is a function, so it is worked out from the layout at the time of the press.
    struct Press {
        const char* name;
        std::function<Point()> at;
    };
    const Press pressesToTry[] = {
        {"the button", [&] { return stage.centre("add"); }},
        {"the column's ground",
         [&] {
             return Point{stage.byId("column").frame.midX(), stage.byId("column").frame.maxY() - 20};
         }},
        {"the toggle", [&] { return stage.centre("wifi"); }},
    };
    // The toggle comes last so that it is the control the Space key below goes to.
    for (const Press& press : pressesToTry) {
        SCOPED_TRACE(press.name);
        stage.input->move(press.at());
        stage.input->click(press.at());
        EXPECT_FALSE(ringAround("column"));
        EXPECT_FALSE(ringAround("wifi"));
    }
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(wifi) << "the toggle took its click";
    stage.input->key(keySpace, " ");
    EXPECT_FALSE(wifi) << "a clicked toggle still takes its key";
    stage.input->key(keyTab);
    EXPECT_TRUE(ringAround("wifi")) << "the keyboard's focus shows";
    stage.input->click(stage.centre("add"));
    EXPECT_FALSE(ringAround("wifi")) << "and goes with the next press";
}
