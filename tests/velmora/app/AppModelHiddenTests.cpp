// A hidden window's model still makes its per-second pass: each input it reads there is held in memory and
// read again only when it can have changed, so the pass looks at no file while nothing happens.
#include "velmora/app/AppModelFixture.hpp"
#include "support/doubles/LookCountingFileSystem.hpp"
#include "tessavin/world/FocusLightSetting.hpp"

namespace {

struct HiddenModelFixture : app_test::ModelFixture {
    std::shared_ptr<kit::LookCountingFileSystem> disk = std::make_shared<kit::LookCountingFileSystem>();

    HiddenModelFixture() { defaults = std::make_shared<kit::Defaults>("tests", folder / "config", disk); }

    // The application's half-second ticks over `seconds` of the clock with the window hidden.
    void runHidden(velmora::AppModel& model, int seconds)
    {
        model.isWindowVisible = false;
        for (int tick = 0; tick < 2 * seconds; ++tick) {
            clock->advance(0.5);
            model.tick();
        }
    }
};

TEST(AppModelHidden, TheFocusLightPreferenceIsReadOnceAndAgainOnlyAfterItChanged)
{
    HiddenModelFixture fixture;
    const auto model = fixture.launch();
    fixture.runHidden(*model, 2);
    fixture.disk->looks = 0;
    fixture.runHidden(*model, 60);
    EXPECT_EQ(fixture.disk->looks.load(), 0) << "looks at the preferences file over 60 hidden seconds";
    EXPECT_TRUE(model->focusLightEnabled()) << "on unless the user turned it off";

    fixture.defaults->setBool(tessavin::FocusLightSetting::key, false);
    EXPECT_FALSE(model->focusLightEnabled()) << "a change is seen at once";
    fixture.runHidden(*model, 1);
    EXPECT_EQ(model->auroraScene().focusLight, tessavin::FocusLightInput::off);
    fixture.defaults->setBool(tessavin::FocusLightSetting::key, true);
    EXPECT_TRUE(model->focusLightEnabled());
}

// The input router ignores body signals while the sea is off screen, so a hidden window leaves the
// headband's pipeline unread; the first tick after the window shows reads it again and routes it.
TEST(AppModelHidden, TheHeadbandIsReadForTheWorldOnlyWhileTheSeaIsOnScreen)
{
    HiddenModelFixture fixture;
    const auto model = fixture.launch();
    model->worldInputPolicy = tessavin::WorldInputPolicy::eeg;
    fixture.runHidden(*model, 1);
    fixture.muse->worldInputReads = 0;
    fixture.runHidden(*model, 60);
    EXPECT_EQ(fixture.muse->worldInputReads, 0) << "headband reads over 60 hidden seconds";
    EXPECT_EQ(model->worldInput.get().reason, tessavin::WorldInputReason::disabled);

    model->isWindowVisible = true;
    fixture.clock->advance(0.5);
    model->tick();
    EXPECT_EQ(fixture.muse->worldInputReads, 1) << "read on the first tick the window shows";
    EXPECT_NE(model->worldInput.get().reason, tessavin::WorldInputReason::disabled);

    // A rest world shows the sea too, with the main window still hidden.
    model->isWindowVisible = false;
    model->isRestWorldVisible = true;
    fixture.clock->advance(0.5);
    model->tick();
    EXPECT_EQ(fixture.muse->worldInputReads, 2);
}

} // namespace
