// Rest and distraction panels as windows of a headless desktop with two screens and a pointer the test
// places, driven by focus protection; Esc pressed in panel 1 lifts the stretch.
#include "kit/desktop/Application.hpp"
#include "support/doubles/ManualClock.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/protection/DesktopProtectionPanels.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/ProtectionDoubles.hpp"
#include "velmora/protection/ProtectionOverlayView.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::FocusProtectionPhase;

TEST(DesktopProtectionPanels, PanelOneOpensOnThePointersScreenAndEscLiftsTheRest)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    const kit::Rect left{0, 0, 1920, 1080};
    // The screens stand side by side: the right one starts at x 1920, so the pointer at x 2400
    // lies on it.
    const kit::Rect right{1920, 0, 2560, 1440};
    kit::Application application(std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{left, right}));
    kit::Point pointer{2400, 700};
    // The pointer is read through a reference, so assigning the variable later in the test moves
    // it for the panels.
    auto panels = std::make_shared<velmora::DesktopProtectionPanels>(application, [&] { return pointer; });
    kit::ManualClock clock{kit::Date{700'000'000}, 1};
    protection_test::ManualRunLoop runLoop;
    auto workspace = std::make_shared<kit::ScriptedWorkspace>();
    auto protection = velmora::FocusProtectionController::make(
        {workspace, std::make_shared<protection_test::SetReader>(), panels, runLoop.loop()}, clock);
    int exits = 0;
    protection->onEmergencyExit = [&] { ++exits; };
    // The factory builds the overlay for each panel number, and the signal passed with it tells
    // the panels when the presentation has changed. It reads the controller, so the content is set
    // before a rest is started.
    panels->setContent(
        [&](int number, velmora::ProtectionPresentation::Kind, bool) {
            velmora::ProtectionOverlayView view;
            view.presentation = &protection->presentation();
            view.showsDazir = number == 1;
            view.onReturn = [&] { protection->returnToTask(); };
            view.onExit = [&] { protection->emergencyExit(); };
            view.now = [&] { return clock.now(); };
            return view.body();
        },
        &protection->presentation().changed);

    velmora::FocusProtectionRules rules;
    rules.coverAllScreensDuringRest = true;
    protection->configure(rules);
    protection->update(FocusProtectionPhase::resting, "rest:R", {});
    // Panel numbers follow the order of this list. The pointer's screen comes first although it
    // was given to the backend second, so the right screen holds panel 1.
    ASSERT_EQ(panels->windowNumbers().size(), 2u);
    kit::Window* first = application.registry().byNumber(panels->windowNumbers()[0]);
    kit::Window* second = application.registry().byNumber(panels->windowNumbers()[1]);
    EXPECT_EQ(first->frame(), right);
    EXPECT_EQ(second->frame(), left);
    EXPECT_EQ(first->identifier(), "velmora.protection.1");
    EXPECT_EQ(first->title(), "Sorelle · 休息保护 · 屏幕 1");
    EXPECT_EQ(first->level(), kit::WindowLevel::screenSaver);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    // The host has to build its view tree before a view can be looked up in it.
    first->host().update();
    EXPECT_TRUE(first->host().find(kit::ViewQuery::byIdentifier("velmora.protection.rest.screen-1")));
    EXPECT_TRUE(protection->isShowingRest.get());

    kit::KeyEvent escape(kit::Key::escape);
    escape.keyCode = 53;
    first->host().keyPressed(escape);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(panels->windowNumbers().empty());
    // The list of panels is empty by now, so the second window is looked up by its literal number.
    EXPECT_EQ(application.registry().byNumber(2), nullptr) << "closed, not only hidden";
    EXPECT_FALSE(protection->isShowingRest.get());

    // Without cover-all, the one rest panel follows the pointer to the other screen.
    pointer = {100, 100};
    rules.coverAllScreensDuringRest = false;
    rules.automaticFullScreenRest = true;
    protection->configure(rules);
    // A new stretch identifier is used, because Esc has lifted the rest named rest:R.
    protection->update(FocusProtectionPhase::resting, "rest:S", {});
    ASSERT_EQ(panels->windowNumbers().size(), 1u);
    EXPECT_EQ(application.registry().byNumber(panels->windowNumbers()[0])->frame(), left);
    protection->stop();
    EXPECT_TRUE(panels->windowNumbers().empty());
}

TEST(FocusProtectionAssembly, TheProgramsPiecesShowARestWhoseExitButtonEndsIt)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    kit::Application application(
        std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1280, 800}}));
    kit::ManualClock clock{kit::Date{700'000'000}, 1};
    // The pointer supplier returns nothing here, so the panel has to open without a known pointer
    // position.
    auto assembly = velmora::FocusProtectionAssembly::make(
        application, std::make_shared<kit::ScriptedWorkspace>(), [] { return std::nullopt; }, clock);
    int exits = 0;
    assembly.controller->onEmergencyExit = [&] { ++exits; };
    velmora::FocusProtectionRules rules;
    rules.automaticFullScreenRest = true;
    assembly.controller->configure(rules);
    assembly.controller->update(FocusProtectionPhase::resting, "rest:R", {});
    kit::Window* panel = application.registry().byIdentifier("velmora.protection.1");
    ASSERT_NE(panel, nullptr);
    // Updating lays the views out; the click below needs the button's frame.
    panel->host().update();
    const auto exit = panel->host().find(kit::ViewQuery::byIdentifier("protectionEmergencyExit"));
    ASSERT_TRUE(exit);
    panel->host().pointerPressed(exit->frame.center());
    panel->host().pointerReleased(exit->frame.center());
    EXPECT_EQ(exits, 1);
    // Looked up afresh, because the exit closes the window and the earlier pointer must not be
    // used after it.
    EXPECT_EQ(application.registry().byIdentifier("velmora.protection.1"), nullptr);
}

// The world beneath a rest: set on the first screen's panel only, through the program's hook, and
// released before that panel's window goes; a hook that makes none leaves the panel its own ground.
TEST(FocusProtectionAssembly, ARestsWorldLiesBeneathTheFirstPanelAndGoesBeforeItsWindow)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    kit::Application application(std::make_unique<kit::HeadlessBackend>(
        std::vector<kit::Rect>{{0, 0, 1280, 800}, {1280, 0, 1280, 800}}));
    kit::ManualClock clock{kit::Date{700'000'000}, 1};
    auto assembly = velmora::FocusProtectionAssembly::make(
        application, std::make_shared<kit::ScriptedWorkspace>(), [] { return std::nullopt; }, clock);
    std::vector<std::string> madeFor;
    // A weak pointer lets the test see when the world is released without keeping it alive itself.
    std::weak_ptr<void> made;
    bool windowOutlivedWorld = false;
    bool makesWorld = true;
    // Installed before the rest starts, since the hook is called while the first panel is being
    // opened.
    assembly.showRestWorld([&](kit::Window& panel) -> std::shared_ptr<void> {
        madeFor.push_back(panel.identifier());
        if (!makesWorld) {
            return nullptr;
        }
        // The world is just an integer holding its panel's window number. Its deleter asks the
        // registry for that number, which records whether the window still existed at the moment
        // the last owner let go.
        std::shared_ptr<void> world(new int(panel.number()), [&application, &windowOutlivedWorld](int* held) {
            windowOutlivedWorld = application.registry().byNumber(*held) != nullptr;
            delete held;
        });
        made = world;
        return world;
    });
    velmora::FocusProtectionRules rules;
    rules.coverAllScreensDuringRest = true;
    assembly.controller->configure(rules);
    assembly.controller->update(FocusProtectionPhase::resting, "rest:R", {});
    ASSERT_EQ(assembly.panels->windowNumbers().size(), 2u);
    // Two panels are open but the hook ran once, for panel 1.
    EXPECT_EQ(madeFor, std::vector<std::string>{"velmora.protection.1"});
    EXPECT_TRUE(assembly.panels->showsWorld());
    EXPECT_FALSE(made.expired());

    assembly.controller->emergencyExit();
    EXPECT_TRUE(assembly.panels->windowNumbers().empty());
    EXPECT_TRUE(made.expired());
    EXPECT_TRUE(windowOutlivedWorld) << "the world went before the window it lay beneath";
    EXPECT_FALSE(assembly.panels->showsWorld());

    // The hook reads this flag by reference, so the next rest gets no world without a second hook
    // being installed.
    makesWorld = false;
    assembly.controller->update(FocusProtectionPhase::resting, "rest:S", {});
    // The count rises from one to two, which shows that the hook was asked again and its null
    // answer was taken, rather than the hook being skipped.
    EXPECT_EQ(madeFor.size(), 2u);
    EXPECT_FALSE(assembly.panels->showsWorld()) << "no world: the panel keeps its ground";
    assembly.controller->stop();
}

} // namespace

namespace {

// A rest on one headless screen, its overlay able to take the next step, driven through the desktop layer.
struct RestPanelTest : testing::Test {
    // Members are initialised in the order they are declared, and the order is needed: the panels
    // take the application, and the controller takes the panels, the run loop and the clock.
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    kit::Application application{
        std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{kit::Rect{0, 0, 1280, 800}})};
    std::shared_ptr<velmora::DesktopProtectionPanels> panels =
        std::make_shared<velmora::DesktopProtectionPanels>(application, [] {
            return std::optional<kit::Point>(kit::Point{10, 10});
        });
    kit::ManualClock clock{kit::Date{700'000'000}, 1};
    protection_test::ManualRunLoop runLoop;
    std::shared_ptr<velmora::FocusProtectionController> protection = velmora::FocusProtectionController::make(
        {std::make_shared<kit::ScriptedWorkspace>(), std::make_shared<protection_test::SetReader>(), panels,
         runLoop.loop()},
        clock);
    int exits = 0;

    void SetUp() override
    {
        protection->onEmergencyExit = [this] { ++exits; };
        protection->onSaveNextStep = [](const std::string&) {};
        panels->setContent(
            [this](int number, velmora::ProtectionPresentation::Kind, bool) {
                velmora::ProtectionOverlayView view;
                view.presentation = &protection->presentation();
                view.showsDazir = number == 1;
                view.onExit = [this] { protection->emergencyExit(); };
                view.onSaveNextStep = [this](const std::string& text) { protection->saveNextStep(text); };
                view.now = [this] { return clock.now(); };
                return view.body();
            },
            &protection->presentation().changed);
        // The rules go in before the phase update, so that the update already finds full-screen
        // rest switched on and opens the panel.
        velmora::FocusProtectionRules rules;
        rules.automaticFullScreenRest = true;
        protection->configure(rules);
        protection->update(FocusProtectionPhase::resting, "rest:R", {});
        ASSERT_EQ(panels->windowNumbers().size(), 1u);
        ASSERT_TRUE(protection->isShowingRest.get());
    }
    // Needs at least one open panel, as it takes the front of the list and dereferences the
    // lookup. The window is found anew on each call, so a reopened panel is picked up.
    kit::Window& first() { return *application.registry().byNumber(panels->windowNumbers().front()); }
    // Updates before the lookup so the frame is current, and again after the release so the caller
    // sees the result. A failed assertion here leaves this helper but not the test that called it.
    void click(const std::string& identifier)
    {
        first().host().update();
        const auto view = first().host().find(kit::ViewQuery::byIdentifier(identifier));
        ASSERT_TRUE(view) << identifier;
        first().host().pointerPressed(view->frame.center());
        first().host().pointerReleased(view->frame.center());
        first().host().update();
    }
    void pressEscape()
    {
        kit::KeyEvent escape(kit::Key::escape);
        escape.keyCode = 53;
        first().keyDown(escape);
        // Esc may have closed the panel, and then there is no first window left to update.
        if (panels->isOpen()) {
            first().host().update();
        }
    }
};

TEST_F(RestPanelTest, CoveringThePanelOrHidingTheApplicationTakesTheRestOffScreen)
{
    struct Row {
        const char* what;
        std::function<void(kit::Window&, bool)> set;
    };
    // Each row drives the window through the callback by which the desktop reports the change, so
    // the state travels from window to panels to controller as it would in use.
    const std::vector<Row> rows{
        {"another window covers panel 1", [](kit::Window& w, bool on) { w.peerOcclusionChanged(on); }},
        {"every window of ours iconified", [](kit::Window& w, bool on) { w.peerMinimizedChanged(on); }},
    };
    for (const auto& row : rows) {
        row.set(first(), true);
        EXPECT_FALSE(protection->isShowingRest.get()) << row.what;
        EXPECT_EQ(panels->windowNumbers().size(), 1u) << row.what << ": nothing closes";
        // Undoing the change proves that the rest was merely out of sight, and leaves the panel
        // visible for the next row.
        row.set(first(), false);
        EXPECT_TRUE(protection->isShowingRest.get()) << row.what << ", undone";
    }

    // The application is hidden only when every shown window of it is iconified.
    kit::WindowDescriptor main;
    main.identifier = "main";
    kit::Window& window = application.makeWindow(main, [] { return kit::EmptyView(); });
    window.show();
    // One of two shown windows is iconified, so the application does not yet count as hidden.
    // Iconifying the panel as well completes the set, and restoring both brings the rest back.
    window.peerMinimizedChanged(true);
    EXPECT_TRUE(protection->isShowingRest.get()) << "only the main window iconified";
    EXPECT_FALSE(application.isHidden());
    first().peerMinimizedChanged(true);
    EXPECT_TRUE(application.isHidden());
    EXPECT_FALSE(protection->isShowingRest.get());
    window.peerMinimizedChanged(false);
    first().peerMinimizedChanged(false);
    EXPECT_TRUE(protection->isShowingRest.get());
    // Losing sight of a rest is not an exit: the panel stayed open and the callback did not run.
    EXPECT_EQ(exits, 0);
}

TEST_F(RestPanelTest, TheFirstEscEndsTheTypingAndTheSecondExits)
{
    // Panel content with a text field, as the rest face's next-step editor is.
    auto draft = std::make_shared<std::string>();
    panels->setContent(
        [&draft](int, velmora::ProtectionPresentation::Kind, bool) {
            return kit::VStack({kit::TextField("回来第一步", kit::Binding<std::string>::box(draft))
                                    .accessibilityIdentifier("nextStepField")});
        },
        nullptr);
    // The panel opened during set-up was built with the earlier content. Going idle ends that
    // rest, and the new stretch then opens a panel with the text field.
    protection->update(FocusProtectionPhase::idle, std::nullopt, {});
    protection->update(FocusProtectionPhase::resting, "rest:S", {});
    ASSERT_EQ(panels->windowNumbers().size(), 1u);
    // The click gives the field the keyboard, without which the first Esc would have no typing to
    // end.
    click("nextStepField");
    ASSERT_TRUE(first().host().acceptsTextInput()) << "the next-step field takes the keyboard";
    pressEscape();
    EXPECT_FALSE(first().host().acceptsTextInput()) << "the typing ended";
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(panels->windowNumbers().size(), 1u);
    // With no field being edited, the same key now reaches the panel's exit.
    pressEscape();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(panels->windowNumbers().empty());
    EXPECT_FALSE(protection->isShowingRest.get());

    kit::KeyEvent escapeElsewhere(kit::Key::escape);
    escapeElsewhere.keyCode = 53;
    kit::WindowDescriptor other;
    kit::Window& window = application.makeWindow(other, [] { return kit::EmptyView(); });
    // The count stays at one, so the Esc handling belongs to the panels and not to the
    // application's windows in general.
    window.keyDown(escapeElsewhere);
    EXPECT_EQ(exits, 1) << "Esc in a window that is no panel";
}

} // namespace

namespace {

// The panels cover whole screens, not only the area the desktop's panels leave, and follow the screens
// when one is plugged in during a rest.
TEST(DesktopProtectionPanels, RestPanelsCoverWholeScreensAndFollowAScreenPluggedInMidRest)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    const kit::Rect laptop{0, 0, 1920, 1080};
    // The bar takes 32 of the 1080 rows and leaves 1048, so a panel sized to this area would
    // differ from the laptop frame expected below.
    const kit::Rect laptopArea{0, 32, 1920, 1048}; // below a top bar
    const kit::Rect monitor{1920, 0, 2560, 1440};
    auto backend = std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{laptopArea});
    // Ownership moves into the application, so this plain pointer is kept for changing screens
    // later; it is valid as long as the application lives.
    kit::HeadlessBackend* desktop = backend.get();
    // The first list holds the usable areas and the second the whole screens, in the same order.
    desktop->setScreens({laptopArea}, {laptop});
    kit::Application application(std::move(backend));
    auto panels = std::make_shared<velmora::DesktopProtectionPanels>(application, [] {
        return std::optional<kit::Point>(kit::Point{10, 10});
    });
    kit::ManualClock clock{kit::Date{700'000'000}, 1};
    protection_test::ManualRunLoop runLoop;
    auto protection = velmora::FocusProtectionController::make(
        {std::make_shared<kit::ScriptedWorkspace>(), std::make_shared<protection_test::SetReader>(), panels,
         runLoop.loop()},
        clock);
    velmora::FocusProtectionRules rules;
    rules.coverAllScreensDuringRest = true;
    protection->configure(rules);
    protection->update(FocusProtectionPhase::resting, "rest:R", {});
    ASSERT_EQ(panels->windowNumbers().size(), 1u);
    EXPECT_EQ(application.registry().byNumber(panels->windowNumbers()[0])->frame(), laptop);

    // The second panel is expected as soon as this call returns, with no run loop turn and no new
    // phase update in between.
    desktop->setScreens({laptopArea, monitor}, {laptop, monitor});
    ASSERT_EQ(panels->windowNumbers().size(), 2u) << "the new screen is covered too";
    EXPECT_EQ(application.registry().byNumber(panels->windowNumbers()[1])->frame(), monitor);
    EXPECT_TRUE(protection->isShowingRest.get());

    protection->stop();
    // Unplugging the monitor after the stop sends one more screen change, which must not bring a
    // panel back.
    desktop->setScreens({laptopArea}, {laptop});
    EXPECT_TRUE(panels->windowNumbers().empty()) << "no rest, nothing reopens";
}

} // namespace
