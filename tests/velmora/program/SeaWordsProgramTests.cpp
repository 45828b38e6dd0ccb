// Sea words in the program a user runs: a line surfaces over the idle sea of the main window, types on
// through a wall clock set back, and goes with a click or an Esc, which goes on to the window; in a rest the
// same line shows on the rest panel or in the window, where an Esc puts it away and leaves the rest
// running; the settings hold the section.
#include "ProgramHarness.hpp"

#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/Window.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "velmora/seawords/SeaWordsLayer.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <gtest/gtest.h>

using program_test::ProgramHarness;
using tessavin::SessionPhase;

namespace {

kit::KeyEvent escapeKey()
{
    kit::KeyEvent escape(kit::Key::escape);
    escape.keyCode = 53;
    return escape;
}

/// Moves the model's clocks and the desktop's timers on together in small steps.
void pass(ProgramHarness& h, double seconds, double step)
{
    for (double done = 0; done < seconds - 1e-9; done += step) {
        h.clock->advance(step);
        h.backend->advance(step);
    }
}

/// Lets the idle sea be watched until its quiet time brings a line, arriving at the moment it does.
bool waitForAmbientLine(ProgramHarness& h)
{
    velmora::SeaWordsStage& stage = h.program->seaWordsStage();
    for (int i = 0; i < 2000 && !stage.showing().get(); ++i) {
        const auto& state = stage.state();
        const bool near = state.ambientThreshold && state.ambientSeconds + 10 >= *state.ambientThreshold;
        pass(h, near ? 0.02 : 4, near ? 0.02 : 4);
    }
    return stage.showing().get().has_value();
}

/// A rest that begins from the idle sea or after the day's end may bring a line; rests are begun (and the
/// day ended between them) until one does.
bool restUntilALine(ProgramHarness& h)
{
    velmora::SeaWordsStage& stage = h.program->seaWordsStage();
    for (int attempt = 0; attempt < 16 && !stage.showing().get(); ++attempt) {
        h.model().startRecovery(10);
        h.advance(1);
        if (!stage.showing().get()) {
            h.model().endDay();
            h.advance(2);
        }
    }
    return stage.showing().get().has_value();
}

TEST(SeaWordsProgram, ALineSurfacesOverTheIdleSeaTypesOnThroughAClockSetBackAndGoesWithEsc)
{
    ProgramHarness h;
    h.resize({1360, 860});
    // What listens to the window's keys after the line (monitors added later are asked first).
    int heard = 0;
    const auto after = kit::KeyMonitor::shared().add([&heard](kit::Window&, const kit::KeyEvent& event) {
        heard += event.key == kit::Key::escape ? 1 : 0;
        return false;
    });
    ASSERT_TRUE(waitForAmbientLine(h)) << "no line within the longest quiet stretch";
    const auto* card = h.program->seaWordsLayer().card();
    ASSERT_TRUE(card);
    const std::size_t characters = card->characters().size();
    ASSERT_GE(characters, 4u);
    ASSERT_LT(card->look().typed, characters) << "caught while it types";
    const auto line = h.find("seaWordsLine");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->label.substr(0, h.program->seaWordsStage().showing().get()->pick.text.size()),
              h.program->seaWordsStage().showing().get()->pick.text);

    // The wall clock goes back an hour mid-line: the typing goes on as before.
    h.clock->setNow(h.clock->now().addingTimeInterval(-3600));
    pass(h, 3, 0.02);
    EXPECT_EQ(h.program->seaWordsLayer().card()->look().typed, characters) << "typed out in three seconds";

    // Esc puts the line away on the next turn and goes on to the window, as if the line were not there
    // (over the sea that is the overview step): what listens after the line hears it.
    h.window().keyDown(escapeKey());
    EXPECT_EQ(heard, 1) << "the Esc went on to the window";
    EXPECT_TRUE(h.program->seaWordsStage().showing().get()) << "put away on the next turn, not at once";
    h.update();
    EXPECT_FALSE(h.program->seaWordsStage().showing().get());
    EXPECT_FALSE(h.find("seaWordsLine"));
}

// With the strict rest on, an Esc in the main window during a rest ends it; an Esc that puts a line away
// there must not also end the user's rest, so the line keeps that press.
TEST(SeaWordsProgram, EscThatPutsALineAwayInTheWindowDuringAStrictRestLeavesTheRestRunning)
{
    ProgramHarness h("zh_CN.UTF-8",
                     [](velmora::SorelleServices& s) { s.defaults->setBool("strictRest", true); });
    h.resize({1360, 860});
    ASSERT_TRUE(h.model().strictRest.get());
    velmora::SeaWordsStage& stage = h.program->seaWordsStage();
    ASSERT_TRUE(restUntilALine(h)) << "no rest brought a line";
    ASSERT_EQ(h.model().snapshot.get().phase, SessionPhase::resting);
    ASSERT_TRUE(h.find("seaWordsLine")) << "the line shows over the rest in the window";

    h.window().keyDown(escapeKey());
    h.update();
    EXPECT_FALSE(stage.showing().get()) << "the line is put away";
    EXPECT_EQ(h.model().snapshot.get().phase, SessionPhase::resting) << "the rest goes on";

    h.window().keyDown(escapeKey());
    h.update();
    EXPECT_NE(h.model().snapshot.get().phase, SessionPhase::resting) << "the next Esc ends the rest";
}

TEST(SeaWordsProgram, AClickOnTheLinePutsItAwayAndTheSettingsSwitchItOff)
{
    ProgramHarness h;
    h.resize({1360, 860});
    ASSERT_TRUE(waitForAmbientLine(h));
    const auto line = h.find("seaWordsLine");
    ASSERT_TRUE(line);
    h.click(*line);
    EXPECT_FALSE(h.program->seaWordsStage().showing().get());

    h.model().showSettings = true;
    auto toggle = h.find("seaWordsEnabled");
    const auto scroll = h.find("settingsScroll");
    ASSERT_TRUE(toggle) << "the settings hold the sea-words section";
    ASSERT_TRUE(scroll);
    // The wheel brings the section into sight.
    for (int i = 0; i < 80 && toggle->frame.maxY() > scroll->frame.maxY(); ++i) {
        h.host().scrolled(scroll->frame.center(), 0, 60);
        toggle = h.find("seaWordsEnabled");
    }
    h.click(*toggle);
    EXPECT_FALSE(h.program->seaWordsPreferences().enabled().get());
    EXPECT_EQ(h.defaults->boolValue(velmora::SeaWordsPreferences::enabledKey), false)
        << "written to the program's suite at once";
}

// The line that comes by itself is said to a screen reader once, as the card's label reads it, and the
// card offers "收起这句话" by name: taken, it puts the line away as a click does.
TEST(SeaWordsProgram, ALineIsAnnouncedOnceAndItsNamedActionPutsItAway)
{
    ProgramHarness h;
    h.resize({1360, 860});
    const std::size_t before = h.host().announcements().size();
    ASSERT_TRUE(waitForAmbientLine(h));
    pass(h, 1, 0.02);
    const auto line = h.find("seaWordsLine");
    ASSERT_TRUE(line);
    ASSERT_EQ(h.host().announcements().size(), before + 1) << "said once, however often the card is drawn";
    EXPECT_EQ(h.host().announcements().back(), line->label);
    EXPECT_EQ(line->label.rfind(h.program->seaWordsStage().showing().get()->pick.text, 0), 0u);
    ASSERT_EQ(line->actions.size(), 1u);
    EXPECT_EQ(line->actions[0].name, "收起这句话");
    line->actions[0].perform();
    h.update();
    EXPECT_FALSE(h.program->seaWordsStage().showing().get());
    EXPECT_FALSE(h.find("seaWordsLine"));
}

// A standalone rest over the whole screen: its line shows on the rest panel, and Esc there puts the line
// away while the rest goes on (only a second Esc is the panel's emergency exit).
struct RestHarness : ProgramHarness {
    RestHarness()
        : ProgramHarness("zh_CN.UTF-8", [](velmora::SorelleServices& s) {
              s.workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
              velmora::FocusProtectionRules rules;
              rules.automaticFullScreenRest = true;
              s.defaults->setData("protectionRules", rules.encode());
          })
    {
        resize({1360, 860});
    }
    kit::Window* panel() { return app->registry().byIdentifier("velmora.protection.1"); }
    std::optional<kit::ViewInfo> onPanel(const std::string& id)
    {
        kit::MainQueue::shared().drain();
        panel()->host().update();
        panel()->host().update();
        return panel()->host().find(kit::ViewQuery::byIdentifier(id));
    }
};

TEST(SeaWordsProgram, EscOnTheRestPanelPutsTheLineAwayAndTheRestGoesOn)
{
    RestHarness h;
    velmora::SeaWordsStage& stage = h.program->seaWordsStage();
    ASSERT_TRUE(restUntilALine(h)) << "no rest brought a line";
    ASSERT_EQ(h.model().snapshot.get().phase, SessionPhase::resting);
    ASSERT_NE(h.panel(), nullptr) << "the rest covers the screen";
    ASSERT_TRUE(h.onPanel("seaWordsLine")) << "the line shows on the rest panel";

    h.panel()->peerKeyChanged(true);
    h.panel()->keyDown(escapeKey());
    EXPECT_FALSE(h.onPanel("seaWordsLine"));
    EXPECT_FALSE(stage.showing().get());
    EXPECT_EQ(h.model().snapshot.get().phase, SessionPhase::resting) << "the rest goes on";
    ASSERT_NE(h.panel(), nullptr) << "the panel stays";

    h.panel()->keyDown(escapeKey());
    h.update();
    EXPECT_EQ(h.panel(), nullptr) << "the next Esc is the emergency exit, as before";
}

} // namespace
