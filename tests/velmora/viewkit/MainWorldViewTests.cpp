// The world view host's choices between the host's values and the model's, on a launched model.
#include "velmora/app/AppModelFixture.hpp"

#include "velmora/viewkit/MainWorldView.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using velmora::MainWorldView;

// The sources are passed as callables that count their reads, so the test sees both the answer and
// whether the source was asked at all.
TEST(MainWorldView, ReducedMotionAndAudibilityTruthTables)
{
    int systemReads = 0;
    const auto system = [&](bool value) {
        return [&systemReads, value] {
            ++systemReads;
            return value;
        };
    };
    // The switch being on gives true although the system says false, and no read is counted. With
    // the switch off the system's value is the answer, in both directions.
    EXPECT_TRUE(MainWorldView::reducedMotion(true, system(false)));
    EXPECT_EQ(systemReads, 0) << "the model's switch decides alone";
    EXPECT_TRUE(MainWorldView::reducedMotion(false, system(true)));
    EXPECT_FALSE(MainWorldView::reducedMotion(false, system(false)));

    int volumeReads = 0;
    const auto volume = [&](double value) {
        return [&volumeReads, value] {
            ++volumeReads;
            return value;
        };
    };
    // An instrument that is switched off is inaudible whatever the volume, and the volume is not
    // read. Switched on, it is audible at 0.25 but not at 0.
    EXPECT_FALSE(MainWorldView::instrumentAudible(false, volume(0.8)));
    EXPECT_EQ(volumeReads, 0);
    EXPECT_FALSE(MainWorldView::instrumentAudible(true, volume(0)));
    EXPECT_TRUE(MainWorldView::instrumentAudible(true, volume(0.25)));
}

// The rain value marks which scene is held, as the capture times offered run NaN, 10, 9, 10 and
// infinity.
TEST(MainWorldView, OnlyTheNewestFiniteMenuSceneIsKept)
{
    std::optional<velmora::MenuPlanetSceneSnapshot> held;
    velmora::MenuPlanetSceneSnapshot scene;
    // NaN has to be refused even while nothing is held. Once held it would compare false with
    // every later time, so ordering alone could not deal with it.
    scene.capturedAt = std::numeric_limits<double>::quiet_NaN();
    MainWorldView::offerMenuScene(held, scene);
    EXPECT_FALSE(held);
    scene.capturedAt = 10;
    scene.rain = 0.1f;
    MainWorldView::offerMenuScene(held, scene);
    ASSERT_TRUE(held);
    scene.capturedAt = 9;
    scene.rain = 0.9f;
    MainWorldView::offerMenuScene(held, scene);
    EXPECT_FLOAT_EQ(held->rain, 0.1f) << "older: ignored";
    scene.capturedAt = 10;
    MainWorldView::offerMenuScene(held, scene);
    EXPECT_FLOAT_EQ(held->rain, 0.9f) << "equal: replaces";
    // Infinity is later than 10, so ordering alone would accept it, and then no finite scene could
    // ever replace it. The rain staying at 0.9 shows that it was refused.
    scene.capturedAt = std::numeric_limits<double>::infinity();
    scene.rain = 0.5f;
    MainWorldView::offerMenuScene(held, scene);
    EXPECT_FLOAT_EQ(held->rain, 0.9f);
}

// The model is given values that differ from what the backdrop must show, so each expectation
// tells a forced value from one that is passed through.
TEST(MainWorldView, TheRestBackdropOverridesWhatTheDeveloperPageSets)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    velmora::WorldCatalogSettings catalog;
    catalog.inspect = true;
    catalog.isolate = true;
    catalog.scenicSite = 3;
    catalog.speed = 1.5f;
    catalog.localGlowGain = 0.4f;
    model->worldCatalog = catalog;
    model->worldInstrumentEnabled = true;
    model->worldAutonomous = true;

    // Inspection, isolation and the scenic site are forced to off, off and 0, while speed 1.5 and
    // glow gain 0.4 come through from the same settings.
    const velmora::DazirWorldView rest = MainWorldView::restPlanet(*model, {}).body();
    EXPECT_FALSE(rest.catalog.inspect);
    EXPECT_FALSE(rest.catalog.isolate);
    EXPECT_EQ(rest.catalog.scenicSite, 0);
    EXPECT_FLOAT_EQ(rest.catalog.speed, 1.5f);
    EXPECT_FLOAT_EQ(rest.catalog.localGlowGain, 0.4f) << "ecosystem values follow the model";
    EXPECT_FALSE(rest.instrumentEnabled);
    EXPECT_FALSE(rest.autonomousMotion);
    EXPECT_FALSE(rest.onEchoBottle) << "the bottle does nothing in the backdrop";
    EXPECT_TRUE(rest.isRestOverlay);
    EXPECT_FALSE(rest.overviewShortcutEnabled);

    // The same model, unchanged, goes through the other factory, so the differences from the
    // backdrop come from the host and not from the settings.
    const velmora::DazirWorldView main = MainWorldView::mainWindow(*model, 0, true, true).body();
    EXPECT_TRUE(main.catalog.inspect) << "no override: the model's own";
    EXPECT_TRUE(main.instrumentEnabled);
    EXPECT_TRUE(main.onEchoBottle);
    EXPECT_EQ(main.signal, 0.5);
    EXPECT_FALSE(main.signalEnabled);
    model->worldInstrumentEnabled = false;
    EXPECT_FALSE(MainWorldView::mainWindow(*model, 0, true, true).body().instrumentEnabled)
        << "a host without an override follows later changes";
}

TEST(MainWorldView, TheToolsPanelsWeatherAndPreviewCountersReachTheOceanView)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    // Taken after the launch, so that keys written by launching are not mistaken for ones the
    // previews stored.
    const std::vector<std::string> storedAtLaunch = fixture.defaults->keys();
    velmora::DazirWorldView view = MainWorldView::mainWindow(*model, 0, true, true).body();
    EXPECT_EQ(view.weatherPreset, tessavin::WorldWeatherPreset::living);
    EXPECT_EQ(view.weatherPace, 1);
    EXPECT_EQ(view.weatherOffset, 0);
    EXPECT_EQ(view.lightningPreviewToken, 0);
    EXPECT_EQ(view.volcanoPreviewToken, 0);

    int announcements = 0;
    // Subscribed only after the launch and the first body, so the count covers just the five
    // assignments below.
    auto counting = model->willChange.subscribe([&] { ++announcements; });
    model->worldWeatherPreset = tessavin::WorldWeatherPreset::storm;
    model->worldWeatherPace = 6;
    // Reading the current value first does not announce anything: three of the five assignments
    // read before they write, and the total is still five.
    model->worldWeatherOffset = model->worldWeatherOffset + 240;
    model->worldLightningPreviewToken = model->worldLightningPreviewToken + 1;
    model->volcanoPreviewToken = model->volcanoPreviewToken + 1;
    EXPECT_EQ(announcements, 5) << "each is published, so the window re-evaluates its world";
    // Both hosts must pass these values on. The backdrop, which overrides some catalog settings,
    // has no override for the weather or the preview counters.
    for (const MainWorldView& host :
         {MainWorldView::mainWindow(*model, 0, true, true), MainWorldView::restPlanet(*model, {})}) {
        view = host.body();
        EXPECT_EQ(view.weatherPreset, tessavin::WorldWeatherPreset::storm);
        EXPECT_EQ(view.weatherPace, 6);
        EXPECT_EQ(view.weatherOffset, 240);
        EXPECT_EQ(view.lightningPreviewToken, 1);
        EXPECT_EQ(view.volcanoPreviewToken, 1);
    }
    EXPECT_EQ(fixture.defaults->keys(), storedAtLaunch) << "previews are never stored";
}

TEST(MainWorldView, TheMainWindowsWorldIsActiveOnlyWhileShownAwakeAndUncovered)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    // Builds a new host and body on each call, so every check sees the model's flags as they are
    // at that moment.
    const auto active = [&] { return MainWorldView::mainWindow(*model, 0, true, true).body().isActive; };
    EXPECT_TRUE(active());
    // One flag is changed at a time and put back before the next, so each false answer has a
    // single cause. The last check shows that restoring them all makes the world active again.
    model->isWindowVisible = false;
    EXPECT_FALSE(active());
    model->isWindowVisible = true;
    model->isSystemAwake = false;
    EXPECT_FALSE(active());
    model->isSystemAwake = true;
    model->isRestWorldVisible = true;
    EXPECT_FALSE(active());
    model->isRestWorldVisible = false;
    EXPECT_TRUE(active());

    // The zoom is the model's, both ways.
    MainWorldView host = MainWorldView::mainWindow(*model, 0, true, true);
    host.zoom.set(0.4);
    EXPECT_DOUBLE_EQ(model->zoom.get(), 0.4);
}

TEST(MainWorldView, SoundContextGoesToTheInstrumentThenTheAmbientSound)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    MainWorldView host = MainWorldView::mainWindow(*model, 0, true, true);
    // Both callbacks write to one list, which makes their relative order visible as well as their
    // number.
    std::vector<std::string> calls;
    host.sound->setInstrumentContext = [&](double zoom) {
        calls.push_back("instrument " + std::to_string(zoom));
    };
    host.sound->setWeather = [&](float rain, float, float) {
        calls.push_back("weather " + std::to_string(rain));
    };
    // One report must lead to exactly two calls. Only the start of each entry is compared, because
    // the number after it is formatted text.
    host.body().onSoundContext(0.5f, 0.25f, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("instrument", 0), 0u);
    EXPECT_EQ(calls[1].rfind("weather", 0), 0u);

    tessavin::WorldClimateState climate;
    // The body is a temporary, so the climate can be found afterwards only because its callback
    // stores it in the menu state the host holds.
    host.body().onClimateContext(climate);
    EXPECT_TRUE(host.menu->latestMenuClimate);
}

} // namespace
