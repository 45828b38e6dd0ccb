// A protection panel's content with the keys and buttons a person uses: the distraction card's Return
// and Esc, and what the rest face passes on from the presentation.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/protection/ProtectionOverlayView.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using velmora::ProtectionOverlayView;
using velmora::ProtectionPresentation;

// Wires a view to a presentation that the tests change in place. The view holds only a pointer to
// it, so a changed field shows the next time the body is built, without setting the view up again.
struct OverlayViewTest : testing::Test {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    ProtectionPresentation presentation{kit::Date{700'000'000}};
    int returns = 0;
    int exits = 0;
    ProtectionOverlayView view;

    void SetUp() override
    {
        view.presentation = &presentation;
        view.showsDazir = true;
        view.onReturn = [this] { ++returns; };
        view.onExit = [this] { ++exits; };
        view.onPostpone = [] {};
        view.onSaveNextStep = [](const std::string&) {};
        view.restWorld = kit::Text("world").accessibilityIdentifier("restWorld");
        // The clock stands still ten seconds after the date the presentation was built with, so
        // the remaining time does not depend on how fast the test runs.
        view.now = [] { return kit::Date{700'000'010}; };
    }
    // The stage calls body() through this fixture instead of keeping a copy, so later changes to
    // the view or the presentation reach the same stage.
    std::unique_ptr<kit_harness::Stage> stage()
    {
        return std::make_unique<kit_harness::Stage>([this] { return view.body(); }, kit::Size{1280, 800});
    }
    static bool has(kit_harness::Stage& s, const std::string& identifier)
    {
        // The tests write plain fields, so the host is told to rebuild before the search. Without
        // this the answer could come from the layout drawn before the change.
        s.host->invalidate();
        s.host->update();
        return s.host->find(kit::ViewQuery::byIdentifier(identifier)).has_value();
    }
    static void key(kit_harness::Stage& s, kit::Key k, std::uint16_t code)
    {
        kit::KeyEvent event(k);
        // The numeric code is set beside the key, as a real key event carries both; the callers
        // pass 36 for Return and 53 for Esc.
        event.keyCode = code;
        s.host->keyPressed(event);
        s.host->keyReleased(event);
    }
};

TEST_F(OverlayViewTest, TheDistractionCardReturnsWithReturnAndExitsWithEscape)
{
    presentation.kind = ProtectionPresentation::Kind::distraction;
    presentation.blockedReason = "这个网站在你本轮的屏蔽规则中。";
    auto s = stage();
    EXPECT_FALSE(has(*s, "restWorld")) << "no world behind a distraction";
    EXPECT_FALSE(has(*s, "restRemainingTime"));
    EXPECT_TRUE(s->host->find(kit::ViewQuery::byText("这个网站在你本轮的屏蔽规则中。")));

    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "protection";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(kit::Graphics::writePNG(*s->render(1), (folder / "distraction-card.png").string()));

    key(*s, kit::Key::enter, 36);
    EXPECT_EQ(returns, 1);
    key(*s, kit::Key::escape, 53);
    EXPECT_EQ(exits, 1);
    // The button's click shares the counter with the Return key: the key brought it to 1, so the
    // click has to make it 2.
    const auto button = s->byId("protectionReturnToTask").frame.center();
    s->host->pointerPressed(button);
    s->host->pointerReleased(button);
    EXPECT_EQ(returns, 2);
}

TEST_F(OverlayViewTest, TheRestFacePassesOnOnlyWhatThePresentationAllows)
{
    // The kind is left as the presentation was built, which is a rest. The checks before the first
    // change therefore pin its defaults: the timer shows, while postponing and the next step are
    // absent.
    auto s = stage();
    EXPECT_TRUE(has(*s, "restWorld"));
    EXPECT_TRUE(has(*s, "restRemainingTime"));
    EXPECT_FALSE(has(*s, "restPostpone"));
    EXPECT_FALSE(has(*s, "restAddNextStep")) << "no next step: nothing to save";

    // All three fields change while the stage stays up, so the checks below also prove that the
    // view reads the presentation anew on each rebuild.
    presentation.showsTimer = false;
    presentation.values.canPostponeRest = true;
    presentation.values.nextStep = "整理笔记";
    EXPECT_FALSE(has(*s, "restRemainingTime"));
    EXPECT_TRUE(has(*s, "restPostpone"));
    EXPECT_TRUE(has(*s, "restAddNextStep"));

    view.showsDazir = false;
    EXPECT_FALSE(has(*s, "restWorld")) << "only the first panel draws the world";
    // No click comes before the key, so Esc has to work without the user first focusing a control.
    key(*s, kit::Key::escape, 53);
    EXPECT_EQ(exits, 1) << "Esc ends the rest";
}

// The rest's own corner: the EEG glyph with the world-source badge above it, and at most one of their two
// panels over everything; while one is up Esc no longer ends the rest and nothing under it takes clicks.
TEST_F(OverlayViewTest, ARestCarriesTheEEGGlyphAndOneOfItsPanelsAtATime)
{
    auto center = std::make_shared<velmora::EEGModeCenter>(velmora::EEGModeCenter::Environment{});
    center->status = tessavin::EEGModeStatus(
        tessavin::EEGModeState::plain(tessavin::EEGModeState::Kind::ready), true, false,
        tessavin::EEGModeSource::none, tessavin::EEGModeStatus::unknownContact());
    // The view keeps this local's address. It is declared before the stage so that the stage,
    // which draws from it, is destroyed first.
    tessavin::WorldSourceStatus sources;
    sources.update({tessavin::WorldFeedbackSource::body});
    view.eegMode = center;
    view.sourceStatus = &sources;
    auto s = stage();
    // The frame is looked up at the moment of the click, so the control must be in the current
    // layout. The closing update applies what the click changed, which lets the next click find a
    // control that has just appeared.
    const auto click = [&s](const std::string& id) {
        const auto at = s->byId(id).frame.center();
        s->host->pointerMoved(at);
        s->host->pointerPressed(at);
        s->host->pointerReleased(at);
        s->host->update();
    };
    ASSERT_TRUE(has(*s, "eegModeButton"));
    EXPECT_TRUE(s->host->find(kit::ViewQuery::byText("提前结束休息 · Esc")));

    click("worldSourceBadge");
    ASSERT_TRUE(has(*s, "worldSourceInfoPanel")) << "the rest has no lab: the badge explains";
    EXPECT_FALSE(has(*s, "eegModeButton")) << "nothing under the card is in reach";
    EXPECT_FALSE(has(*s, "restRemainingTime"));
    click("worldSourceInfoPanelClose");
    // The first panel has to be gone before the glyph is clicked, since an open panel takes the
    // glyph out of reach.
    EXPECT_FALSE(has(*s, "worldSourceInfoPanel"));

    click("eegModeButton");
    ASSERT_TRUE(has(*s, "eegPanel"));
    EXPECT_FALSE(has(*s, "eegPrimaryAction")) << "a rest's panel only explains";
    EXPECT_FALSE(has(*s, "worldSourceInfoPanel"));
    key(*s, kit::Key::escape, 53);
    // The same key ended the rest in the test above. Here the count stays at 0 because the open
    // panel changes what Esc does.
    EXPECT_EQ(exits, 0) << "Esc does not end the rest while a panel is up";

    // A switch to a distraction and back leaves no panel open.
    presentation.kind = ProtectionPresentation::Kind::distraction;
    // This check is also a step: it makes the host draw the distraction. If the kind went there
    // and back with no draw between, the view would never meet the switch that closes the panel.
    EXPECT_FALSE(has(*s, "eegModeButton")) << "a distraction has no glyph";
    presentation.kind = ProtectionPresentation::Kind::rest;
    EXPECT_FALSE(has(*s, "eegPanel"));
    EXPECT_TRUE(has(*s, "eegModeButton"));
}

} // namespace
