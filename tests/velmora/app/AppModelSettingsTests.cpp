/*
 * Exercises how the application model takes its preferences from the defaults store at launch and
 * what later assignments to its settings set off. The loading tests fill the fixture's store
 * before launch(), because the values they check are read during launch; the reaction tests launch
 * first and then assign. Results are read back from the model, from the store and from the
 * fixture's doubles for audio, headband and focus protection, so a value corrected in memory but
 * not on its way out still shows up.
 */
#include "velmora/app/AppModelFixture.hpp"

#include <cmath>
#include <limits>

namespace {

using app_test::ModelFixture;

TEST(AppModelSettings, AnEmptySuiteIsFilledWithEveryDefault)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    const auto& d = *fixture.defaults;
    // Keys that must exist after a launch on an untouched store. Checking the store rather than
    // the model separates a default that was written from one that merely applies in memory.
    // soundEnabled is absent from the list because launch does not take it from the store.
    const char* stored[] = {"useMuse",
                            "eyeDimScope",
                            "reducedMotion",
                            "hideInterface",
                            "developerToolsVisible",
                            "showTimer",
                            "showMenuBarStatus",
                            "menuBarReminderEnabled",
                            "menuBarReminderMinutes",
                            "strictRest",
                            "lockPausesImmediately",
                            "stopCueGlow",
                            "stopCueSound",
                            "fullScreenBreathingGuidance",
                            "restBreathingStyle",
                            "inhaleSeconds",
                            "exhaleSeconds",
                            "auroraFollowsFeedback",
                            "focusGrowth",
                            "auroraManualSignal",
                            "auroraManualMinutes",
                            "auroraAltitude",
                            "auroraSpan",
                            "auroraFolds",
                            "auroraChroma",
                            "auroraFlow",
                            "auroraRing",
                            "auroraLayers",
                            "auroraRays",
                            "auroraIntensity",
                            "soundVolume",
                            "soundscape",
                            "worldAutonomous",
                            "recoveryChoice"};
    for (const char* key : stored) {
        EXPECT_TRUE(d.contains(key)) << key;
    }
    EXPECT_FALSE(d.contains("worldInputPolicy")); // read plainly, never written back
    EXPECT_FALSE(d.contains("protectionRules"));
    EXPECT_FALSE(d.contains("returnNotifications"));
    // Samples of the written values, one or more for each stored type: number, string and boolean.
    EXPECT_EQ(d.doubleValue("menuBarReminderMinutes"), 5);
    EXPECT_EQ(d.stringValue("eyeDimScope"), "rest");
    EXPECT_EQ(d.stringValue("soundscape"), "dazir");
    EXPECT_EQ(d.stringValue("recoveryChoice"), "walk");
    EXPECT_EQ(d.boolValue("showTimer"), true);
    EXPECT_EQ(d.doubleValue("auroraRing"), 0.85);
    EXPECT_TRUE(model->showTimer);
    EXPECT_FALSE(model->soundEnabled);
}

TEST(AppModelSettings, StoredValuesAreNormalisedAndStoredBack)
{
    // One stored value and its expected outcome. key is just the trace label and may carry a
    // suffix such as "menuBarReminderMinutes 90"; the real key is the one used inside the lambdas.
    struct Case {
        const char* key;
        std::function<void(kit::Defaults&)> store;
        std::function<void(const velmora::AppModel&, const kit::Defaults&)> check;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Two kinds of correction appear here. A finite number outside its range moves to the nearest
    // bound, so 0 minutes becomes 1 and 90 becomes 60, while a value of the wrong type or an
    // unknown name gives way to the default.
    const Case cases[] = {
        {"menuBarReminderMinutes", [](auto& d) { d.setDouble("menuBarReminderMinutes", 0); },
         [](auto& m, auto& d) {
             EXPECT_EQ(m.menuBarReminderMinutes.get(), 1);
             // The corrected number is written back, so the store and the model agree after
             // launch.
             EXPECT_EQ(d.doubleValue("menuBarReminderMinutes"), 1);
         }},
        {"menuBarReminderMinutes 90", [](auto& d) { d.setDouble("menuBarReminderMinutes", 90); },
         [](auto& m, auto&) { EXPECT_EQ(m.menuBarReminderMinutes.get(), 60); }},
        {"menuBarReminderMinutes text", [](auto& d) { d.setString("menuBarReminderMinutes", "x"); },
         [](auto& m, auto& d) {
             // Text is not a number to clamp, so the result is the default 5 rather than the bound
             // 1, and the string in the store is replaced.
             EXPECT_EQ(m.menuBarReminderMinutes.get(), 5);
             EXPECT_EQ(d.doubleValue("menuBarReminderMinutes"), 5);
         }},
        {"inhaleSeconds", [=](auto& d) { d.setDouble("inhaleSeconds", infinity); },
         [](auto& m, auto&) { EXPECT_EQ(m.inhaleSeconds.get(), 4); }},
        {"exhaleSeconds", [](auto& d) { d.setDouble("exhaleSeconds", 1); },
         [](auto& m, auto&) { EXPECT_EQ(m.exhaleSeconds.get(), 2); }},
        {"auroraIntensity", [](auto& d) { d.setDouble("auroraIntensity", 3); },
         [](auto& m, auto&) { EXPECT_EQ(m.auroraIntensity.get(), 2); }},
        {"soundVolume", [](auto& d) { d.setDouble("soundVolume", 0.8); },
         [](auto& m, auto& d) {
             // The limit of 0.5 applies to the value loaded at launch. Assigning 0.8 to a running
             // model is stored unchanged, as the reaction test below expects.
             EXPECT_EQ(m.soundVolume.get(), 0.5);
             EXPECT_EQ(d.doubleValue("soundVolume"), 0.5);
         }},
        {"eyeDimScope", [](auto& d) { d.setString("eyeDimScope", "sometimes"); },
         [](auto& m, auto& d) {
             EXPECT_EQ(m.eyeDimScope.get(), tessavin::EyeDimScope::rest);
             EXPECT_EQ(d.stringValue("eyeDimScope"), "rest");
         }},
        {"soundscape", [](auto&) {},
         [](auto& m, auto&) { EXPECT_EQ(m.soundscape.get(), velmora::AmbientSoundscape::dazir); }},
        {"worldInputPolicy case", [](auto& d) { d.setString("worldInputPolicy", "EEG"); },
         [](auto& m, auto& d) {
             // Names match by exact case: "EEG" is not "eeg" and falls back to natural. Unlike
             // eyeDimScope, the unrecognised text stays in the store.
             EXPECT_EQ(m.worldInputPolicy.get(), tessavin::WorldInputPolicy::natural);
             EXPECT_EQ(d.stringValue("worldInputPolicy"), "EEG"); // kept as stored
         }},
        {"worldInputPolicy", [](auto& d) { d.setString("worldInputPolicy", "eeg"); },
         [](auto& m, auto&) { EXPECT_EQ(m.worldInputPolicy.get(), tessavin::WorldInputPolicy::eeg); }},
        {"showTimer text", [](auto& d) { d.setString("showTimer", "no"); },
         [](auto& m, auto& d) {
             // The text "no" is not taken as false. The wrong type yields the default, true, which
             // then overwrites the text.
             EXPECT_TRUE(m.showTimer);
             EXPECT_EQ(d.boolValue("showTimer"), true);
         }},
        {"soundEnabled", [](auto& d) { d.setBool("soundEnabled", true); },
         [](auto& m, auto& d) {
             EXPECT_FALSE(m.soundEnabled);
             EXPECT_EQ(d.boolValue("soundEnabled"), true); // not read, not rewritten
         }},
        {"restBreathingStyle", [](auto& d) { d.setString("restBreathingStyle", "softTide"); },
         [](auto& m, auto&) {
             EXPECT_EQ(m.restBreathingStyle.get(), velmora::RestBreathingStyle::softTide);
         }},
        {"protectionRules",
         [](auto& d) {
             // The JSON leaves out automaticFullScreenRest on purpose, so the check can see where
             // a missing field gets its value.
             d.setData("protectionRules", R"({"enabled":true,"coverAllScreensDuringRest":true})");
         },
         [](auto& m, auto&) {
             EXPECT_TRUE(m.protectionRules.get().enabled);
             EXPECT_TRUE(m.protectionRules.get().automaticFullScreenRest); // follows coverAllScreens
         }},
        {"protectionRules broken", [](auto& d) { d.setData("protectionRules", "{not json"); },
         [](auto& m, auto&) { EXPECT_EQ(m.protectionRules.get(), velmora::FocusProtectionRules{}); }},
    };
    // A fresh fixture per row keeps one row's stored values from reaching the next. store must run
    // before launch() and check after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ModelFixture fixture;
        c.store(*fixture.defaults);
        auto model = fixture.launch();
        c.check(*model, *fixture.defaults);
    }
}

TEST(AppModelSettings, FocusProtectionReceivesTheStoredRulesOnce)
{
    ModelFixture fixture;
    fixture.defaults->setData("protectionRules", R"({"enabled":true,"blockedDomains":["example.org"]})");
    auto model = fixture.launch();
    // configured keeps the rule sets handed to focus protection. A size of one shows that launch
    // passes them on a single time, and the assertion must come before the index below.
    ASSERT_EQ(fixture.protection->configured.size(), 1u);
    EXPECT_EQ(fixture.protection->configured[0].blockedDomains, std::vector<std::string>{"example.org"});
}

TEST(AppModelReactions, AssignmentsStoreAndTellTheirSubsystems)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    auto& d = *fixture.defaults;

    model->soundVolume = 0.8;
    EXPECT_EQ(d.doubleValue("soundVolume"), 0.8); // setters never clamp
    // The raw 0.8 stays in the model's store, but audio is asked for 0.15. Limiting belongs to the
    // path towards audio, which also turns -1 and NaN into silence.
    EXPECT_FLOAT_EQ(fixture.audio->desiredVolume(), 0.15f);
    model->soundVolume = -1;
    EXPECT_FLOAT_EQ(fixture.audio->desiredVolume(), 0);
    model->soundVolume = std::nan("");
    // NaN compares unequal to itself, so an equality check would fail even when the value was
    // stored correctly.
    EXPECT_TRUE(std::isnan(*d.doubleValue("soundVolume")));
    EXPECT_FLOAT_EQ(fixture.audio->desiredVolume(), 0);

    model->isWindowVisible = false;
    model->soundEnabled = true; // hidden window, no rest world: silent, but remembered
    EXPECT_FALSE(fixture.audio->enabled());
    // No setup while silent: audio is prepared when sound can actually be heard, not when the
    // switch is turned on.
    EXPECT_EQ(fixture.audio->setups, 0);
    EXPECT_EQ(d.boolValue("soundEnabled"), true);
    model->isWindowVisible = true;
    model->soundEnabled = true;
    EXPECT_TRUE(fixture.audio->enabled());
    // Showing the window and assigning soundEnabled again lead to a single setup between them.
    EXPECT_EQ(fixture.audio->setups, 1);

    // A read-only record must not gain headband history, so the flag pauses it at once.
    model->recordReadOnly = true;
    EXPECT_TRUE(fixture.muse->historyPaused);
    model->recoveryChoice = "water";
    EXPECT_EQ(d.stringValue("recoveryChoice"), "water");
    model->restBreathingStyle = velmora::RestBreathingStyle::off;
    EXPECT_EQ(d.stringValue("restBreathingStyle"), "off");

    int announcements = 0;
    auto counting = model->willChange.subscribe([&] { ++announcements; });
    model->zoom = 2;
    EXPECT_EQ(announcements, 1);
}

TEST(AppModelReactions, TheStartSheetRecordsItsOpeningOnceAndClearsItsPrefill)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    // The arguments prefill the sheet with 25 minutes and a first step; the opening time is
    // recorded in the same call.
    model->openIntention(std::nullopt, 25.0, std::string("打开文档"));
    const auto opened = model->engine().intentionOpenedAt();
    ASSERT_TRUE(opened);
    // Moving the clock makes a second recording detectable: if setting showIntent again stamped
    // the opening anew, the time would differ by ten seconds.
    fixture.clock->advance(10);
    model->showIntent = true;
    EXPECT_EQ(model->engine().intentionOpenedAt(), opened);
    EXPECT_EQ(model->intentMinutes.get(), 25.0);
    model->showIntent = false;
    EXPECT_FALSE(model->engine().intentionOpenedAt());
    EXPECT_FALSE(model->intentMinutes.get());
    EXPECT_FALSE(model->intentFirstStep.get());
}

TEST(AppModelReactions, HidingDeveloperToolsDropsOverridesOnlyWhenTheyCameFromTheStore)
{
    // Both runs start with the tools visible from the store. With the flag false, hiding them
    // clears inspect and returns the cloud amount from 0.2 to 1.0; with it true, both overrides
    // survive.
    for (bool revealedThisLaunch : {false, true}) {
        ModelFixture fixture;
        fixture.defaults->setBool("developerToolsVisible", true);
        auto model = fixture.launch();
        velmora::WorldCatalogSettings catalog = model->worldCatalog;
        catalog.inspect = true;
        // The catalog is changed in a copy and assigned whole, so the model sees one assignment.
        model->worldCatalog = catalog;
        model->worldCloudAmount = 0.2;
        model->developerToolsRevealedThisLaunch = revealedThisLaunch;
        model->developerToolsVisible = false;
        EXPECT_EQ(model->worldCatalog.get().inspect, revealedThisLaunch);
        EXPECT_EQ(model->worldCloudAmount.get(), revealedThisLaunch ? 0.2 : 1.0);
        // Holds in both runs: dropping the overrides must not switch the ecosystem off.
        EXPECT_TRUE(model->worldCatalog.get().ecosystemEnabled);
        // Set after the tools are hidden, so 0.3 would be lost if a repeated false counted as
        // another hiding.
        model->worldCloudAmount = 0.3;
        model->developerToolsVisible = false; // already off: nothing resets
        EXPECT_EQ(model->worldCloudAmount.get(), 0.3);
    }
}

} // namespace
