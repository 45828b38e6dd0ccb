// The gift card and this round's keepsake lines as a user meets them in the assembled program: by the
// tray, the pointer and the keys.
#include "ProgramHarness.hpp"
#include "../world/FrameRig.hpp"
#include "../world/RendererSupport.hpp"
#include "helpers/ImageRegions.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "tessavin/keepsake/KeepsakeClock.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TestPaths.hpp"

namespace {

using program_test::ProgramHarness;

/// A program on its first launch: the gift card has never been shown.
void firstLaunch(ProgramHarness& h)
{
    h.defaults->remove(velmora::AppGiftCardPresenter::seenKey);
}

/// A place in the window to click, whatever lies there.
kit::ViewInfo spot(double x, double y)
{
    kit::ViewInfo place;
    place.frame = kit::Rect{x - 1, y - 1, 2, 2};
    return place;
}

bool cardShown(ProgramHarness& h)
{
    return h.find("giftCard").has_value();
}

void pressKey(ProgramHarness& h, kit::Key key)
{
    h.window().peerKeyChanged(true);
    h.window().keyDown(kit::KeyEvent(key));
    h.update();
}

// The first launch on an idle day shows the card a moment after the window appears, once; each way of
// putting it away works, and the tray's "一份礼物" brings it back.
TEST(KeepsakeProgram, TheGiftCardGreetsTheFirstLaunchAndEveryWayPutsItAway)
{
    ProgramHarness h;
    firstLaunch(h);
    h.resize({1360, 860});
    EXPECT_FALSE(cardShown(h)) << "not before the moment has passed";
    h.advance(2);
    ASSERT_TRUE(cardShown(h));
    EXPECT_EQ(h.defaults->boolValue(velmora::AppGiftCardPresenter::seenKey), std::optional<bool>(true));

    const auto reopen = [&h] {
        h.backend->statusItemPeer()->click();
        h.update();
        ASSERT_TRUE(h.program->tray().menuIsOpen());
        const auto* row = h.program->tray().menu()->find("一份礼物");
        ASSERT_TRUE(row);
        row->perform();
        h.app->statusItem().closeMenu();
        h.update();
        ASSERT_TRUE(cardShown(h)) << "the tray brings the card back";
    };
    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Way> ways{
        {"the close button", [&h] { h.click(*h.findText("关闭")); }},
        {"先看看海", [&h] { h.click(*h.find("giftDismiss")); }},
        {"Esc", [&h] { pressKey(h, kit::Key::escape); }},
        {"a click on the dimmed world", [&h] { h.click(spot(12, 12)); }},
    };
    h.click(*h.find("giftDismiss"));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        reopen();
        way.act();
        EXPECT_FALSE(cardShown(h));
        EXPECT_FALSE(h.program->giftCard().isShown.get());
    }

    // A click inside the card keeps it.
    reopen();
    const auto card = h.find("giftCard");
    h.click(spot(card->frame.x + 40, card->frame.maxY() - 120));
    EXPECT_TRUE(cardShown(h));
}

// "试一轮 1 分钟" opens the intent sheet with a one-minute round; Return does the same.
TEST(KeepsakeProgram, TryingARoundFromTheCardOpensAOneMinuteIntent)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Return" : "click");
        ProgramHarness h;
        firstLaunch(h);
        h.resize({1360, 860});
        h.advance(2);
        ASSERT_TRUE(cardShown(h));
        if (byKey) {
            pressKey(h, kit::Key::enter);
        } else {
            h.click(*h.find("giftTryRound"));
        }
        EXPECT_FALSE(cardShown(h));
        EXPECT_TRUE(h.model().showIntent.get());
        EXPECT_EQ(h.model().intentMinutes.get(), std::optional<double>(1.0));
    }
}

// The keepsake choice on the card reaches the preferences and the keepsake controller, both ways.
TEST(KeepsakeProgram, TheCardsKeepsakeChoiceSwitchesBothWays)
{
    ProgramHarness h;
    firstLaunch(h);
    h.resize({1360, 860});
    h.advance(2);
    ASSERT_TRUE(h.find("giftKeepsakesOn"));
    h.click(*h.find("giftKeepsakesOn"));
    EXPECT_TRUE(h.find("giftKeepsakesOff"));
    EXPECT_TRUE(h.program->keepsakes().enabled.get());
    EXPECT_EQ(h.defaults->boolValue(tessavin::KeepsakeConsent::enabledKey), std::optional<bool>(true));
    h.click(*h.find("giftKeepsakesOff"));
    EXPECT_TRUE(h.find("giftKeepsakesOn"));
    EXPECT_FALSE(h.program->keepsakes().enabled.get());
    EXPECT_TRUE(h.program->keepsakes().decided.get());
}

// A later launch does not show the card by itself.
TEST(KeepsakeProgram, ACardSeenOnceNeverComesUpByItselfAgain)
{
    ProgramHarness h;
    h.advance(2);
    EXPECT_FALSE(cardShown(h));
}

// The card's two widths follow the window: compact below 820 wide or 560 high. A window too low for the
// whole card gets the scrolling layout, its footer still in reach.
TEST(KeepsakeProgram, TheCardFitsTheWindow)
{
    struct Case {
        kit::Size window;
        double width;
    };
    for (const Case& c :
         std::vector<Case>{{{819, 860}, 520}, {{820, 560}, 600}, {{1360, 559}, 520}, {{1360, 860}, 600}}) {
        SCOPED_TRACE(std::to_string(c.window.width) + " x " + std::to_string(c.window.height));
        ProgramHarness h;
        firstLaunch(h);
        h.resize(c.window);
        h.advance(2);
        h.advance(1); // the card's arrival (a slight scale) has ended
        const auto card = h.find("giftCard");
        ASSERT_TRUE(card);
        EXPECT_DOUBLE_EQ(card->frame.width, c.width);
        EXPECT_LE(card->frame.height, std::max(c.window.height - 24, 240.0));
        const auto dismiss = h.find("giftDismiss");
        ASSERT_TRUE(dismiss);
        EXPECT_LE(dismiss->frame.maxY(), card->frame.maxY()) << "the footer stays on the card";
    }
}

// In the middle of a round only "先看看海" is offered and Return does nothing; a rest hides the card, and
// one that begins while it shows puts it away for good.
TEST(KeepsakeProgram, TheCardDuringARoundAndARest)
{
    ProgramHarness h;
    h.resize({1360, 860});
    h.model().start("写报告", "写完第一段", "打开文档", 1, std::nullopt);
    h.advance(2);
    EXPECT_FALSE(cardShown(h)) << "seen before: not by itself";
    h.program->giftCard().present();
    h.update();
    ASSERT_TRUE(cardShown(h));
    EXPECT_FALSE(h.find("giftTryRound"));
    pressKey(h, kit::Key::enter);
    EXPECT_TRUE(cardShown(h)) << "Return is inert on the card while working";
    EXPECT_FALSE(h.model().showIntent.get());

    h.advance(60);
    ASSERT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::resting);
    EXPECT_FALSE(cardShown(h));
    EXPECT_FALSE(h.program->giftCard().isShown.get()) << "the rest put it away for good";
    h.program->giftCard().present();
    h.update();
    EXPECT_FALSE(cardShown(h)) << "asked for during the rest, it waits";
    h.advance(8 * 60 + 1);
    ASSERT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::returning);
    EXPECT_TRUE(cardShown(h)) << "and shows once the rest is over";
}

std::string frameText(const kit::Rect& f)
{
    return "(" + std::to_string(int(f.x)) + ", " + std::to_string(int(f.y)) + ", " +
           std::to_string(int(f.width)) + " x " + std::to_string(int(f.height)) + ")";
}

// The pointer that brings the header up does not bring it up beside the card: cut at the card's edge, its
// capsules left a piece of a word showing ("fe footprints"), the bottom bar's start a piece of its label and
// the open panel its count. The card lies over all of the window's chrome, which comes back once it goes.
TEST(KeepsakeProgram, TheChromeStepsBackWhileTheCardShows)
{
    const kit::Size windows[] = {{1360, 860}, {800, 600}, {560, 380}};
    for (const std::string lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const kit::Size window : windows) {
            for (const bool panelOpen : {false, true}) {
                const std::string where = lang.substr(0, 2) + " " + std::to_string(int(window.width)) + "x" +
                                          std::to_string(int(window.height)) + (panelOpen ? " panel" : "");
                SCOPED_TRACE(where);
                ProgramHarness h(lang);
                h.resize(window);
                const kit::Point top{window.width / 2, 30};
                h.host().pointerMoved(top);
                if (panelOpen) {
                    h.click(*h.find("shellStatusLine"));
                }
                const std::vector<std::string> chrome =
                    panelOpen ? std::vector<std::string>{"shellHeader", "sessionColumn"}
                              : std::vector<std::string>{"shellHeader", "shellStatusLine"};
                for (const auto& piece : chrome) {
                    ASSERT_TRUE(h.find(piece)) << piece << " shows before the card";
                }
                h.program->giftCard().present();
                h.update();
                // A transition starts at the first drawing that holds it: draw once, let the arrival end.
                h.window().render(1);
                h.advance(1.5);
                h.host().pointerMoved(top);
                const auto card = h.find("giftCard");
                ASSERT_TRUE(card);
                for (const auto& piece : chrome) {
                    const auto shown = h.find(piece);
                    EXPECT_FALSE(shown) << piece << " at " << frameText(shown->frame)
                                        << " beside the card at " << frameText(card->frame);
                }
                if (const auto image = h.window().render(1)) {
                    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsake-views";
                    std::filesystem::create_directories(folder);
                    kit::Graphics::writePNG(*image,
                                            (folder / ("card-over-chrome-" + where + ".png")).string());
                }

                h.click(*h.find("giftDismiss"));
                h.host().pointerMoved(top);
                for (const auto& piece : chrome) {
                    EXPECT_TRUE(h.find(piece)) << piece << " comes back with the card gone";
                }
            }
        }
    }
}

// The card arrives with a slight rise and growth; with reduced motion (the user's own setting) it only
// fades in, already in its place.
TEST(KeepsakeProgram, WithReducedMotionTheCardOnlyFadesIn)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        ProgramHarness h;
        h.resize({1360, 860});
        h.model().reducedMotion = reduced;
        h.update();
        h.program->giftCard().present();
        h.update();
        h.clock->advance(0.05);
        h.backend->advance(0.05);
        h.update();
        const auto arriving = h.find("giftCard");
        ASSERT_TRUE(arriving);
        h.advance(2);
        const auto settled = h.find("giftCard");
        ASSERT_TRUE(settled);
        if (reduced) {
            EXPECT_EQ(arriving->frame, settled->frame) << "in place from the first frame";
        } else {
            EXPECT_NE(arriving->frame, settled->frame) << "still rising and growing";
        }
    }
}

// Pictures of the card for a person to look over, in Chinese and English: roomy, compact, scrolling in a
// low window, and each answer of the keepsake choice.
TEST(KeepsakeProgram, PicturesOfTheGiftCard)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsake-views";
    std::filesystem::create_directories(folder);
    for (const std::string lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        const std::string suffix = lang.substr(0, 2);
        struct Shot {
            const char* name;
            kit::Size window;
            const char* click;
        };
        const Shot shots[] = {{"card-roomy", {1360, 860}, nullptr},
                              {"card-compact", {819, 860}, nullptr},
                              {"card-scrolling", {1360, 380}, nullptr},
                              {"card-keepsakes-on", {1360, 860}, "giftKeepsakesOn"},
                              {"card-keepsakes-off", {1360, 860}, "giftKeepsakesOff"}};
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name);
            ProgramHarness h(lang);
            firstLaunch(h);
            h.resize(shot.window);
            h.advance(3);
            ASSERT_TRUE(cardShown(h));
            if (shot.click) {
                if (std::string(shot.click) == "giftKeepsakesOff") {
                    h.click(*h.find("giftKeepsakesOn"));
                }
                const auto choice = h.find(shot.click);
                ASSERT_TRUE(choice);
                h.click(*choice);
                h.advance(1);
            }
            // A transition starts at the first drawing that holds it: draw once, let the arrival end.
            h.window().render(1);
            h.advance(1);
            const auto image = h.window().render(1);
            ASSERT_TRUE(image);
            const auto path = folder / (std::string(shot.name) + "-" + suffix + ".png");
            ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
            // The card's way on, pinned below its text in every window, shows as the sea's filled button.
            const auto tryRound = h.find("giftTryRound");
            ASSERT_TRUE(tryRound);
            EXPECT_GE(picture_test::share(*image, tryRound->frame, picture_test::Colour::teal), 0.5)
                << path << ": " << picture_test::describe(*image, tryRound->frame);
        }
    }
}

// The settings sheet holds the keepsake consent, and without a relay it says where every keepsake comes
// from. (The toggle sits below the sheet's fold; its switching is driven in the section's own tests.)
TEST(KeepsakeProgram, TheSettingsSheetHoldsTheConsent)
{
    ProgramHarness h;
    h.resize({1360, 1000});
    h.model().showSettings = true;
    h.update();
    const auto toggle = h.find("keepsakesEnabled");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(h.findText("这个版本没有配置中继，信物都来自信物库。"));
}

// The keeper's time is the program's manual wall clock; its waits end at once.
class ProgramKeepsakeClock : public tessavin::KeepsakeClock {
  public:
    explicit ProgramKeepsakeClock(std::shared_ptr<const kit::WallClock> wall) : wall_(std::move(wall)) {}
    kit::Date now() override { return wall_->now(); }
    void wait(double, const std::atomic<bool>&) override {}

  private:
    std::shared_ptr<const kit::WallClock> wall_;
};

// A one-minute round and its rest run out: the round comes back to the returning panel.
void finishARound(ProgramHarness& h)
{
    h.model().start("写报告", "写完第一段", "打开文档", 1, std::nullopt);
    h.advance(61);
    ASSERT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::resting);
    h.advance(8 * 60 + 1);
    ASSERT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::returning);
}

// After a round the footprints sheet lists its keepsake under "心海信物" with a go-see button. Going to see
// it closes the sheet at once and flies the world's camera to the keepsake only once the sheet has gone.
TEST(KeepsakeProgram, TheFootprintsListTheRoundsKeepsakeAndGoingToSeeItFliesThereAfterTheSheetHasGone)
{
    ProgramHarness h("zh_CN.UTF-8", [](velmora::SorelleServices& s) {
        s.keepsakeClock = std::make_shared<ProgramKeepsakeClock>(s.wallClock);
    });
    // An ocean renderer with the cove, joined to the program's world feed as an ocean view joins it.
    testing_support::FrameRig frames{1, true, true};
    ASSERT_TRUE(frames.resources && frames.resources->keepsakes);
    const auto renderer = frames.make();
    h.program->worldFeed().attach(renderer);
    h.resize({1360, 1000});
    h.program->keepsakes().waitForKeeperCalls();
    ASSERT_NO_FATAL_FAILURE(finishARound(h));
    // No relay: the round's keepsake comes from the built-in library at once.
    h.program->keepsakes().waitForKeeperCalls();
    h.update();
    ASSERT_EQ(renderer->keepsakeScene().items.size(), 1u);
    renderer->advanceFrameState(0, frames.surface);
    frames.resources->keepsakes->waitForLoads();
    kit::MainQueue::shared().drain();
    renderer->advanceFrameState(0, frames.surface);

    const auto opener = h.findText("生活足迹");
    ASSERT_TRUE(opener);
    h.click(*opener);
    ASSERT_TRUE(h.model().showFootprints.get());
    const auto title = h.findText("心海信物");
    ASSERT_TRUE(title) << "the keepsake section is in the footprints sheet";
    EXPECT_TRUE(h.findText("1 件"));
    // The returning panel has a go-see of its own for this round: the sheet's is on the keepsake's row,
    // below the section's title.
    std::optional<kit::ViewInfo> goSee;
    for (const auto& button : h.host().findAll(kit::ViewQuery::byIdentifier("keepsakeGoSee"))) {
        if (button.frame.y > title->frame.y) {
            goSee = button;
        }
    }
    ASSERT_TRUE(goSee) << "the keepsake's row has its go-see button";

    h.click(*goSee);
    EXPECT_FALSE(h.model().showFootprints.get()) << "the sheet goes at once";
    EXPECT_FALSE(renderer->camera.isMoving()) << "the camera waits for the sheet to go";
    h.advance(0.2);
    EXPECT_FALSE(renderer->camera.isMoving());
    h.advance(0.2);
    EXPECT_TRUE(renderer->camera.isMoving()) << "0.35 s after the sheet closed, the camera flies";
}

// The first round that comes back from its rest while a relay is configured and consent is undecided
// carries the offer; "开启" answers it at once, and the line of this round's keepsake takes its place.
TEST(KeepsakeProgram, TheReturningPanelOffersTheKeepsakeOnceAndThenTellsWhereItIs)
{
    ProgramHarness h("zh_CN.UTF-8", [](velmora::SorelleServices& s) {
        s.keepsakeClock = std::make_shared<ProgramKeepsakeClock>(s.wallClock);
        s.environment = kit::Environment({{"VELMORA_KEEPSAKE_ENDPOINT", "https://relay.invalid/keepsakes"}});
    });
    h.resize({1360, 1000});
    h.program->keepsakes().waitForKeeperCalls();
    h.update();
    ASSERT_NO_FATAL_FAILURE(finishARound(h));
    h.program->keepsakes().waitForKeeperCalls();
    ASSERT_TRUE(h.findText("要让 Tripo 把这一轮做成信物吗？只会发送你写下的这句话。"));
    EXPECT_FALSE(h.findText("信物到了，在家岛的小湾")) << "no record line while the offer is due";

    h.click(*h.find("keepsakeOfferAccept"));
    EXPECT_FALSE(h.find("keepsakeOfferAccept")) << "the offer is gone at the next drawing";
    EXPECT_TRUE(h.program->keepsakes().enabled.get());
    // Without a way to reach the relay the keepsake comes from the built-in library at once.
    h.program->keepsakes().waitForKeeperCalls();
    h.update();
    EXPECT_TRUE(h.findText("信物到了，在家岛的小湾"));
    ASSERT_TRUE(h.find("keepsakeGoSee"));
    h.click(*h.find("keepsakeGoSee"));
    EXPECT_EQ(h.defaults->stringValue(velmora::AppKeepsakeController::offeredRoundKey),
              h.model().snapshot.get().activeWorkSession()->id.uuidString());
}

// The keepsake a user takes from the returning panel reaches the ocean's renderers through the program's
// world feed: one arriving keepsake with its model file, in a renderer that joined before and in one that
// joins after.
TEST(KeepsakeProgram, ATakenKeepsakeReachesTheOceansRenderers)
{
    ProgramHarness h("zh_CN.UTF-8", [](velmora::SorelleServices& s) {
        s.keepsakeClock = std::make_shared<ProgramKeepsakeClock>(s.wallClock);
        s.environment = kit::Environment({{"VELMORA_KEEPSAKE_ENDPOINT", "https://relay.invalid/keepsakes"}});
    });
    testing_support::RendererRig rig;
    const auto early = rig.make();
    h.program->worldFeed().attach(early);
    h.resize({1360, 1000});
    h.program->keepsakes().waitForKeeperCalls();
    h.update();
    EXPECT_TRUE(early->keepsakeScene().items.empty());
    ASSERT_NO_FATAL_FAILURE(finishARound(h));
    h.program->keepsakes().waitForKeeperCalls();
    h.update();
    ASSERT_TRUE(h.find("keepsakeOfferAccept"));
    h.click(*h.find("keepsakeOfferAccept"));
    h.program->keepsakes().waitForKeeperCalls();
    h.update();

    const auto late = rig.make();
    h.program->worldFeed().attach(late);
    for (const auto& renderer : {early, late}) {
        const auto& items = renderer->keepsakeScene().items;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].phase.kind, tessavin::KeepsakeSceneItem::Phase::Kind::arriving);
        EXPECT_TRUE(std::filesystem::is_regular_file(items[0].phase.modelURL)) << items[0].phase.modelURL;
    }
    EXPECT_EQ(early->keepsakeRevision(), 1u);
}

} // namespace
