// EEG mode reached the way a user reaches it: the glyph beside the world, its panel, the synthetic
// preview and the lab link, through pointer and key events on the assembled program.
#include "ProgramHarness.hpp"

#include "velmora/eegmode/EEGModeCenter.hpp"

#include <gtest/gtest.h>

using program_test::ProgramHarness;
using tessavin::EEGModeState;
using tessavin::WorldInputPolicy;

namespace {

struct EEGHarness : ProgramHarness {
    EEGHarness()
    {
        resize({1360, 860});
        advance(2); // the centre has seen the model
    }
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
    struct Way {
        const char* name;
        std::function<void(EEGHarness&)> close;
    } ways[] = {{"close button", [](EEGHarness& h) { h.click(*h.find("closeEEGPanel")); }},
                {"escape",
                 [](EEGHarness& h) {
                     h.window().peerKeyChanged(true);
                     h.window().keyDown(kit::KeyEvent(kit::Key::escape));
                     h.update();
                 }},
                {"tap on the dimmed world",
                 [](EEGHarness& h) {
                     h.host().pointerPressed({60, 60});
                     h.host().pointerReleased({60, 60});
                     h.update();
                 }},
                {"close request", [](EEGHarness& h) {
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

TEST(EEGModeProgram, ASyntheticPreviewStartsFromThePanelAndGivesThePolicyBack)
{
    EEGHarness h;
    h.model().worldInputPolicy = WorldInputPolicy::body;
    h.openPanel();
    EXPECT_TRUE(h.findText("开启 EEG 模式")) << "the off state offers to turn the mode on";
    h.click(*h.find("eegStartSynthetic"));
    EXPECT_TRUE(h.model().worldInputPreview.get());
    EXPECT_EQ(h.model().worldInputPolicy.get(), WorldInputPolicy::eeg);
    EXPECT_EQ(h.program->eegModeCenter().status.get().state.kind, EEGModeState::Kind::synthetic);
    ASSERT_TRUE(h.findText("结束试映"));
    EXPECT_TRUE(h.find("eegSyntheticTrend")) << "the preview's trend control";
    h.click(*h.find("eegPrimaryAction"));
    EXPECT_FALSE(h.model().worldInputPreview.get());
    EXPECT_EQ(h.model().worldInputPolicy.get(), WorldInputPolicy::body);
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

} // namespace
