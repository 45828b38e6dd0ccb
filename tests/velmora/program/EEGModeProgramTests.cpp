// EEG mode reached the way a user reaches it: the glyph beside the world, its panel, the synthetic
// preview and the lab link, through pointer and key events on the assembled program.
#include "ProgramHarness.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"

#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.hpp"

using program_test::ProgramHarness;
using tessavin::EEGModeState;
using tessavin::WorldInputPolicy;

namespace {

// Brings a program to a known window size, on which the panel's expected position below depends,
// and gives the tests one shared way to open the panel by a real click.
struct EEGHarness : ProgramHarness {
    explicit EEGHarness(const std::string& lang = "zh_CN.UTF-8") : ProgramHarness(lang)
    {
        resize({1360, 860});
        advance(2); // the centre has seen the model
    }
    // The assertions here return only from this helper, not from the test that called it. A caller
    // that dereferences something on the panel goes on after a failure, so it has to check for
    // itself when that matters.
    void openPanel()
    {
        const auto glyph = find("eegModeButton");
        ASSERT_TRUE(glyph);
        click(*glyph);
        ASSERT_TRUE(find("eegPanel")) << "a click on the glyph opens the panel";
    }
};

TEST(EEGModeProgram, TheGlyphOpensThePanelAndEveryWayOutClosesIt)
{
    EEGHarness h;
    // All four ways run on one harness, so each must also leave the glyph ready to open the panel
    // again for the next.
    struct Way {
        const char* name;
        std::function<void(EEGHarness&)> close;
    } ways[] = {{"close button", [](EEGHarness& h) { h.click(*h.find("closeEEGPanel")); }},
                {"escape",
                 [](EEGHarness& h) {
                     // The key event goes straight to the window, so the window is first told that
                     // it is the key one. The next test shows that Escape in a different key
                     // window does not reach this panel.
                     h.window().peerKeyChanged(true);
                     h.window().keyDown(kit::KeyEvent(kit::Key::escape));
                     h.update();
                 }},
                {"tap on the dimmed world",
                 [](EEGHarness& h) {
                     // The panel is 340 wide and ends 16 short of the right edge, so it starts at
                     // 1360 - 16 - 340 = 1004. A tap at x = 60 therefore lands well outside it.
                     h.host().pointerPressed({60, 60});
                     h.host().pointerReleased({60, 60});
                     h.update();
                 }},
                {"close request", [](EEGHarness& h) {
                     // The request is a number that is raised, not a flag that is set, so there is
                     // nothing to reset before another request can be made.
                     h.program->eegModeCenter().closeRequest = h.program->eegModeCenter().closeRequest + 1;
                     h.update();
                 }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        h.openPanel();
        const auto panel = h.find("eegPanel");
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->frame.width, 340);
        EXPECT_EQ(panel->frame.height, 520);
        EXPECT_EQ(panel->frame.maxX(), 1360 - 16);
        way.close(h);
        EXPECT_FALSE(h.find("eegPanel"));
    }
}

TEST(EEGModeProgram, EscapeInAnotherKeyWindowLeavesThePanelOpen)
{
    EEGHarness h;
    h.openPanel();
    kit::WindowDescriptor descriptor;
    descriptor.identifier = "elsewhere";
    kit::Window& other = h.app->makeWindow(descriptor, [] { return kit::EmptyView(); });
    other.show();
    // Key status is moved by hand, the old window losing it before the new one gains it, so that
    // two windows are not key at once.
    h.window().peerKeyChanged(false);
    other.peerKeyChanged(true);
    other.keyDown(kit::KeyEvent(kit::Key::escape));
    h.update();
    EXPECT_TRUE(h.find("eegPanel")) << "Escape typed into another window is not the panel's";

    // The counterpart: the same key closes the panel once its own window is key again. Without
    // this half, the check above would also pass if Escape did nothing at all.
    other.peerKeyChanged(false);
    h.window().peerKeyChanged(true);
    h.window().keyDown(kit::KeyEvent(kit::Key::escape));
    h.update();
    EXPECT_FALSE(h.find("eegPanel"));
}

TEST(EEGModeProgram, ASyntheticPreviewStartsFromThePanelAndGivesThePolicyBack)
{
    EEGHarness h;
    // Set to something other than the eeg policy that the preview switches to. The last policy
    // check then proves that the old value was put back.
    h.model().worldInputPolicy = WorldInputPolicy::body;
    h.openPanel();
    EXPECT_TRUE(h.findText("开启 EEG 模式")) << "the off state offers to turn the mode on";
    h.click(*h.find("eegStartSynthetic"));
    EXPECT_TRUE(h.model().worldInputPreview.get());
    EXPECT_EQ(h.model().worldInputPolicy.get(), WorldInputPolicy::eeg);
    EXPECT_EQ(h.program->eegModeCenter().status.get().state.kind, EEGModeState::Kind::synthetic);
    ASSERT_TRUE(h.findText("结束试映"));
    EXPECT_TRUE(h.find("eegSyntheticTrend")) << "the preview's trend control";
    // The button that ends the preview is found by its role in the panel, while its wording was
    // checked just above.
    h.click(*h.find("eegPrimaryAction"));
    EXPECT_FALSE(h.model().worldInputPreview.get());
    EXPECT_EQ(h.model().worldInputPolicy.get(), WorldInputPolicy::body);
    // Restoring the model is not enough: after the preview nothing may remain in the defaults
    // under this key either.
    EXPECT_FALSE(h.defaults->contains(velmora::EEGModeCenter::policyKey));
}

TEST(EEGModeProgram, TheLabLinkShowsTheLabAndClosesThePanel)
{
    EEGHarness h;
    h.openPanel();
    h.click(*h.find("eegOpenLab"));
    EXPECT_TRUE(h.model().showLab.get());
    EXPECT_FALSE(h.find("eegPanel"));
    EXPECT_TRUE(h.find("labPanel"));
}

TEST(EEGModeProgram, ANarrowWindowShowsTheSmallGlyph)
{
    EEGHarness h;
    struct Row {
        kit::Size window;
        // The last row keeps the full width and lowers only the height, so a low window alone is
        // enough for the small glyph. One harness is resized through all rows, so the glyph has to
        // follow a live change of size.
        double glyph;
    } rows[] = {{{1360, 860}, 34}, {{800, 600}, 28}, {{1360, 540}, 28}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window.width << " x " << row.window.height);
        h.resize(row.window);
        const auto glyph = h.find("eegModeButton");
        ASSERT_TRUE(glyph);
        EXPECT_DOUBLE_EQ(glyph->frame.width, row.glyph);
    }
}

// A full-screen rest on the desktop's panels: the glyph sits on the rest, its panel only explains, Escape
// closes the panel before it could end the rest, the centre cannot open it there, and a strict rest locks
// the glyph.
struct FullScreenRestHarness : ProgramHarness {
    explicit FullScreenRestHarness(const std::string& lang = "zh_CN.UTF-8")
        : ProgramHarness(lang, [](velmora::SorelleServices& s) {
              s.workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
              velmora::FocusProtectionRules rules;
              rules.automaticFullScreenRest = true;
              // The rules are stored through the services callback, ahead of the constructor's
              // body, which already starts a round and its rest.
              s.defaults->setData("protectionRules", rules.encode());
          })
    {
        resize({1360, 860});
        model().worldInputPolicy = WorldInputPolicy::eeg; // the mode waits for a headband: "ready"
        model().start("写作", "一段", "打开文档", 25, std::nullopt);
        model().rest();
        advance(1);
    }
    // The cover is a window of its own, looked up by identifier. The result can be null, and the
    // helpers below dereference it unchecked, so a test asserts that it exists before using them.
    kit::Window* panel() { return app->registry().byIdentifier("velmora.protection.1"); }
    // Runs the queued main-thread jobs and updates the cover before looking, so the answer
    // reflects what the last event caused. Look a view up again after each change, since an
    // earlier result keeps its old frame and enabled state.
    std::optional<kit::ViewInfo> onPanel(const std::string& id)
    {
        kit::MainQueue::shared().drain();
        panel()->host().update();
        panel()->host().update();
        return panel()->host().find(kit::ViewQuery::byIdentifier(id));
    }
    void clickOnPanel(const kit::ViewInfo& view)
    {
        panel()->host().pointerMoved(view.frame.center());
        panel()->host().pointerPressed(view.frame.center());
        panel()->host().pointerReleased(view.frame.center());
        // Called only to drain the queue and update the cover after the click; what it finds is
        // dropped.
        onPanel("");
    }
};

TEST(EEGModeProgram, OnAFullScreenRestTheGlyphOnlyExplainsAndEscapeClosesItsPanelFirst)
{
    FullScreenRestHarness h;
    ASSERT_NE(h.panel(), nullptr) << "the rest covers the screen";
    ASSERT_EQ(h.program->eegModeCenter().status.get().state.kind, EEGModeState::Kind::ready);
    const auto glyph = h.onPanel("eegModeButton");
    ASSERT_TRUE(glyph);
    EXPECT_TRUE(glyph->enabled);

    h.clickOnPanel(*glyph);
    ASSERT_TRUE(h.onPanel("eegPanel"));
    // Asks the host directly, as the lookup just above has already brought the cover up to date.
    EXPECT_TRUE(h.panel()->host().find(kit::ViewQuery::byText("休息中只显示，不可操作")));
    EXPECT_FALSE(h.onPanel("eegPrimaryAction")) << "nothing is offered on a rest";
    EXPECT_FALSE(h.onPanel("eegModeButton")) << "the glyph under the panel is out of reach";

    // Escape goes to the cover's window and not to the main one, because the panel under test is
    // open there.
    h.panel()->peerKeyChanged(true);
    h.panel()->keyDown(kit::KeyEvent(kit::Key::escape));
    EXPECT_FALSE(h.onPanel("eegPanel"));
    EXPECT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::resting) << "the rest goes on";

    auto& center = h.program->eegModeCenter();
    center.openRequest = center.openRequest + 1;
    EXPECT_FALSE(h.onPanel("eegPanel")) << "the centre does not open the panel on a full-screen rest";

    h.model().strictRest = true;
    h.advance(1);
    const auto locked = h.onPanel("eegModeButton");
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->enabled);
    // The click is sent to the locked glyph's place all the same, so the test covers the effect of
    // a press and not just the disabled look.
    h.clickOnPanel(*locked);
    EXPECT_FALSE(h.onPanel("eegPanel"));
}

TEST(EEGModeProgram, TheWorldSourceBadgeAboveTheGlyphExplainsItselfInTheWindow)
{
    EEGHarness h;
    EXPECT_FALSE(h.find("worldSourceBadge")) << "the world follows nothing";
    // The source is reported straight to the status object, so no real body input is needed for
    // the badge to appear.
    h.program->sourceStatus().update({tessavin::WorldFeedbackSource::body});
    const auto badge = h.find("worldSourceBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->label, "身体");
    h.click(*badge);
    EXPECT_TRUE(h.model().showLab.get()) << "the main window's badge opens the lab";
}

// Pictures for a person to look over, in both languages: the panel open over the main window at its two
// sizes, and the explaining panel on a full-screen rest.
TEST(EEGModeProgram, PicturesOfThePanelInTheWindowAndOnARest)
{
    for (const std::string lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        // The first two letters of the locale keep the languages' pictures apart: "zh_CN.UTF-8"
        // gives "zh", and so "window-panel-1360-zh.png".
        const std::string suffix = lang.substr(0, 2);
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "eeg-mode";
        std::filesystem::create_directories(folder);
        // A failed assertion in here leaves only the lambda, so the remaining pictures are still
        // attempted.
        auto keep = [&](kit::Window& window, const std::string& name) {
            window.host().update();
            const auto image = window.render(1);
            ASSERT_TRUE(image);
            const auto path = folder / (name + "-" + suffix + ".png");
            ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
        };
        {
            // The inner block ends this program before the one with the rest is built.
            EEGHarness h(lang);
            for (const kit::Size size : {kit::Size{1360, 860}, kit::Size{800, 600}}) {
                h.resize(size);
                h.openPanel();
                keep(h.window(), "window-panel-" + std::to_string(int(size.width)));
                // The panel is closed before the next size, because opening it starts with a click
                // on the glyph.
                h.click(*h.find("closeEEGPanel"));
            }
        }
        FullScreenRestHarness rest(lang);
        ASSERT_NE(rest.panel(), nullptr);
        const auto glyph = rest.onPanel("eegModeButton");
        ASSERT_TRUE(glyph);
        rest.clickOnPanel(*glyph);
        ASSERT_TRUE(rest.onPanel("eegPanel"));
        keep(*rest.panel(), "rest-explaining-panel");
    }
}

} // namespace
