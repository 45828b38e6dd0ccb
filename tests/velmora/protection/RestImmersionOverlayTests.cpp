// The rest overlay driven the way a person uses it: real pointer presses, typing and keys through a
// headless host, with a wall clock the test moves; plus pictures of its faces.
#include "kit/foundation/Resources.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/RestImmersionOverlay.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using velmora::RestGuidance;
using velmora::RestImmersionOverlay;

// Gives each test an overlay with every callback counting or recording, and a clock the test
// moves. Tests change the overlay's fields before or after staging it, since the stage builds the
// body from this same object.
struct OverlayTest : testing::Test {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    kit::Date epoch{700'000'000};
    // Ten seconds into the rest, which is before the 30 second dim, so a test that leaves the
    // clock alone sees the undimmed face.
    kit::Date now = epoch.addingTimeInterval(10);
    int exits = 0;
    int postpones = 0;
    int wrapUps = 0;
    std::vector<std::string> saved;
    RestImmersionOverlay overlay;

    void SetUp() override
    {
        overlay.timeText = "04:59";
        overlay.guidance = RestGuidance::prompt;
        overlay.recoveryChoice = "walk";
        overlay.breathingEpoch = epoch;
        overlay.onExit = [this] { ++exits; };
        overlay.escapeEndsRest = true;
        overlay.onPostpone = [this] { ++postpones; };
        overlay.nextStep = "回信给编辑";
        overlay.onSaveNextStep = [this](const std::string& text) { saved.push_back(text); };
        overlay.now = [this] { return now; };
    }
    std::unique_ptr<kit_harness::Stage> stage(kit::Size size = {1280, 800})
    {
        return std::make_unique<kit_harness::Stage>([this] { return overlay.body(); }, size);
    }
    static bool has(kit_harness::Stage& s, const std::string& text)
    {
        // Only pending changes are applied here. A test that moves the clock or edits the
        // overlay's fields calls invalidate first, since the host cannot notice those writes by
        // itself.
        s.host->update();
        return s.host->find(kit::ViewQuery::byText(text)).has_value();
    }
    static void click(kit_harness::Stage& s, const std::string& identifier)
    {
        const auto frame = s.byId(identifier).frame;
        s.host->pointerPressed(frame.center());
        s.host->pointerReleased(frame.center());
        s.host->update();
    }
    static void key(kit_harness::Stage& s, kit::Key k)
    {
        kit::KeyEvent event(k);
        // Esc and Return get their numeric codes as well; other keys, such as End, go out with the
        // key alone.
        if (k == kit::Key::escape || k == kit::Key::enter)
            event.keyCode = k == kit::Key::escape ? 53 : 36;
        s.host->keyPressed(event);
        s.host->keyReleased(event);
        s.host->update();
    }
};

TEST_F(OverlayTest, EscapeEndsTheRestExceptWhileTheFirstStepIsTyped)
{
    auto s = stage();
    EXPECT_EQ(s->byId("protectionEmergencyExit").text, "提前结束休息 · Esc");
    EXPECT_TRUE(has(*s, "回来第一步：回信给编辑"));

    // The editor starts with the current first step, which is why the saved text further down
    // begins with it.
    click(*s, "restAddNextStep");
    ASSERT_TRUE(s->host->find(kit::ViewQuery::byIdentifier("restNextStepField")));
    EXPECT_FALSE(s->host->find(kit::ViewQuery::byIdentifier("restAddNextStep"))) << "no second editor";
    // Moves the caret behind the existing text, so the typed words are appended and not put in the
    // middle.
    key(*s, kit::Key::end);
    s->host->insertText("，再散步");
    key(*s, kit::Key::escape);
    EXPECT_EQ(exits, 0) << "Esc while editing does not end the rest";
    // Esc left the editor open with its draft, as the saved text shows. The click gives the field
    // the keyboard again so that Return reaches it.
    click(*s, "restNextStepField");
    key(*s, kit::Key::enter);
    EXPECT_EQ(saved, std::vector<std::string>{"回信给编辑，再散步"});
    EXPECT_FALSE(s->host->find(kit::ViewQuery::byIdentifier("restNextStepField")));

    // With the editor closed, the key that was held back a moment ago ends the rest.
    key(*s, kit::Key::escape);
    EXPECT_EQ(exits, 1);
    click(*s, "restPostpone");
    EXPECT_EQ(postpones, 1);
}

// The editor's button is what saves, so before anything is saved it reads as a request, not as done.
TEST_F(OverlayTest, TheFirstStepEditorsButtonAsksToSaveInEnglish)
{
    // The program's own table: the fixture's language stands in for it while it lives.
    kit_harness::Language english(
        "en_US.UTF-8", velmora::L10n::parseCatalog(*kit::Resources::main().readText("Localizable.json")));
    auto s = stage();
    click(*s, "restAddNextStep");
    ASSERT_TRUE(s->host->find(kit::ViewQuery::byIdentifier("restNextStepField")));
    // Opening the editor alone must not save, even though it already holds a text.
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(has(*s, "Saved")) << "nothing is saved yet";
    ASSERT_TRUE(has(*s, "Save"));
    const auto save = s->get(kit::ViewQuery::byText("Save")).frame.center();
    s->host->pointerPressed(save);
    s->host->pointerReleased(save);
    s->host->update();
    // Nothing was typed, so the button saves the first step just as the editor was filled with it.
    EXPECT_EQ(saved, std::vector<std::string>{"回信给编辑"});
}

TEST_F(OverlayTest, ButtonsFollowWhatTheHostGives)
{
    // Each change takes away or adds one thing the host supplies: the Esc shortcut, the wrap-up
    // action, postponing, the time and the first step. The face has to follow each without leaving
    // an empty control behind.
    overlay.escapeEndsRest = false;
    overlay.onWrapUp = [this] { ++wrapUps; };
    overlay.onPostpone = nullptr;
    overlay.timeText.reset();
    overlay.nextStep = "";
    auto s = stage();
    EXPECT_EQ(s->byId("protectionEmergencyExit").text, "提前结束休息");
    key(*s, kit::Key::escape);
    EXPECT_EQ(exits, 0) << "no shortcut without escapeEndsRest";
    EXPECT_FALSE(s->host->find(kit::ViewQuery::byIdentifier("restPostpone")));
    // The default fixture shows this button; setting the wrap-up action puts its own button there
    // instead.
    EXPECT_FALSE(s->host->find(kit::ViewQuery::byIdentifier("restAddNextStep"))) << "wrap-up wins";
    EXPECT_FALSE(s->host->find(kit::ViewQuery::byIdentifier("restRemainingTime")));
    EXPECT_FALSE(has(*s, "回来第一步：")) << "an empty first step shows no line";
    const auto wrap = s->get(kit::ViewQuery::byText("补一句收尾")).frame.center();
    s->host->pointerPressed(wrap);
    s->host->pointerReleased(wrap);
    EXPECT_EQ(wrapUps, 1);

    // An empty editor saves the empty text and closes.
    overlay.onWrapUp = nullptr;
    // With the wrap-up action cleared, the first-step button returns even when there is no first
    // step at all. This differs from the empty string above, and the editor then opens blank.
    overlay.nextStep.reset();
    auto t = stage();
    click(*t, "restAddNextStep");
    click(*t, "restNextStepField");
    key(*t, kit::Key::enter);
    // One empty entry, not an empty list: Return on a blank field still calls the save callback.
    EXPECT_EQ(saved, std::vector<std::string>{""});
}

TEST_F(OverlayTest, AnAwayRestDimsThirtySecondsAfterItsStart)
{
    overlay.guidance = RestGuidance::awayFromScreen;
    auto s = stage();
    EXPECT_TRUE(has(*s, "离开椅子，走几步。让身体先于思绪换个地方。")) << "10 s in: the card";
    EXPECT_TRUE(has(*s, "回来第一步：回信给编辑"));
    // The two times stand on either side of the limit: 29.9 s keeps the card, and exactly 30 s
    // already dims.
    now = epoch.addingTimeInterval(29.9);
    s->host->invalidate();
    EXPECT_FALSE(has(*s, "去走动一下，到点会叫你"));
    now = epoch.addingTimeInterval(30);
    s->host->invalidate();
    EXPECT_TRUE(has(*s, "去走动一下，到点会叫你"));
    EXPECT_FALSE(has(*s, "回来第一步：回信给编辑")) << "the first-step line goes with the dim";

    // A new activity keeps the 30 s from the rest's start; another guidance undims.
    for (auto [choice, line] :
         std::vector<std::pair<std::string, std::string>>{{"water", "去倒杯水，到点会叫你"},
                                                          {"lookAway", "看看远处，到点会叫你"},
                                                          {"anything", "去走动一下，到点会叫你"}}) {
        // The clock stays at 30 s while the choice changes, so each line appears at once instead
        // of waiting another 30 s. An unknown choice such as "anything" gets the walking line.
        overlay.recoveryChoice = choice;
        s->host->invalidate();
        EXPECT_TRUE(has(*s, line)) << choice;
    }
    // Dimming depends on the current guidance as well as on time, so the same 30 s now shows the
    // breathing face.
    overlay.guidance = RestGuidance::breathing;
    s->host->invalidate();
    EXPECT_FALSE(has(*s, "去走动一下，到点会叫你"));
    EXPECT_TRUE(s->host->find(kit::ViewQuery::byIdentifier("breathingCaption")));

    // Asks the rule directly, far past the limit at 400 s, to show that these kinds never dim by
    // waiting longer. The last check, at 40 s, confirms that an away rest does.
    for (auto guidance : {RestGuidance::breathing, RestGuidance::prompt, RestGuidance::quiet}) {
        EXPECT_FALSE(RestImmersionOverlay::dims(guidance, epoch, epoch.addingTimeInterval(400)));
    }
    EXPECT_TRUE(
        RestImmersionOverlay::dims(RestGuidance::awayFromScreen, epoch, epoch.addingTimeInterval(40)));
}

TEST_F(OverlayTest, PicturesOfTheRestFaces)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "protection";
    std::filesystem::create_directories(folder);
    const auto shoot = [&](const std::string& name,
                           const std::function<void(kit_harness::Stage&)>& act = {}) {
        // Each picture gets a fresh stage, so an editor opened for one face cannot show up in the
        // next.
        auto s = stage({960, 600});
        if (act)
            act(*s);
        s->host->update();
        const auto image = s->render(1);
        // A failure here leaves only this lambda; the test goes on to the next picture and is
        // still reported as failed.
        ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string())) << name;
        int lit = 0;
        // Looks at every fourth pixel both ways and counts those with red above one half. For a
        // 960 by 600 picture that is 240 × 150 = 36,000 samples, of which more than 10 must be
        // bright.
        for (int y = 0; y < image->pixelHeight(); y += 4)
            for (int x = 0; x < image->pixelWidth(); x += 4)
                lit += image->pixel(x, y).red > 0.5;
        EXPECT_GT(lit, 10) << name << " shows no text";
    };
    for (auto [guidance, name] :
         std::vector<std::pair<RestGuidance, std::string>>{{RestGuidance::breathing, "rest-breathing"},
                                                           {RestGuidance::awayFromScreen, "rest-away"},
                                                           {RestGuidance::prompt, "rest-prompt"},
                                                           {RestGuidance::quiet, "rest-quiet"}}) {
        overlay.guidance = guidance;
        shoot(name);
    }
    overlay.guidance = RestGuidance::awayFromScreen;
    // At 40 s the away rest is past its limit, so this picture shows the dimmed face; the clock
    // goes back to 10 s for the ones after it.
    now = epoch.addingTimeInterval(40);
    shoot("rest-dimmed");
    overlay.guidance = RestGuidance::prompt;
    now = epoch.addingTimeInterval(10);
    // The click happens after the stage is built and before the picture is taken, so the open
    // editor is in it.
    shoot("rest-editing", [](kit_harness::Stage& s) { click(s, "restAddNextStep"); });
    overlay.timeText.reset();
    shoot("rest-timeless");
}

} // namespace
