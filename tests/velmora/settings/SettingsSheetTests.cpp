// The settings sheet's frame, its language section and when it writes the staged durations and the
// protection rules, over a real model.
#include "velmora/settings/SettingsStage.hpp"

#include "support/doubles/HeadlessBackend.hpp"
#include "velmora/settings/SettingsDurations.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

using namespace kit;
using namespace velmora;
using settings_test::SettingsStage;

namespace {

// Drives the settings sheet with clicks, stepper arrows and the Return key, then compares what the
// model, the saved record and the counters of SettingsStage hold afterwards. A stepper changes
// only the durations staged in the sheet; closing merges them with the record of that moment, and
// that merge is also tested alone on SettingsDurations. A stage is built, given its window size or
// flags, and then opened, because open() reads the window size and starts the publication
// counters. The interface language is shared state, so a test that looks up Chinese labels holds a
// language object for as long as it does so.
double workMinutes(const AppModel& model)
{
    return model.snapshot.get().settings.workMinutes();
}
double restMinutes(const AppModel& model)
{
    return model.snapshot.get().settings.restMinutes();
}

// Finds the button by its Chinese label, so the caller must have Chinese active. A failed ASSERT
// here leaves only this helper, and the calling test goes on to its own checks.
void closeWithHeader(SettingsStage& s)
{
    ViewQuery close = ViewQuery::byText("关闭");
    // Narrows the query to buttons, so other text with the same wording can't be clicked instead.
    close.role = Role::button;
    const auto button = s.host().find(close);
    ASSERT_TRUE(button);
    s.stage->input->click(button->frame.center());
    s.stage->settle();
}

} // namespace

// Covers the merge alone, without a sheet. A duration counts as the user's only when its staged
// value differs from the loaded one; the other is taken from the current record, and a merge that
// equals the current record yields no write.
TEST(SettingsDurations, OnlyWhatTheUserChangedIsWrittenOverTheCurrentRecord)
{
    using tessavin::SessionSettings;
    struct Case {
        const char* name;
        double work, rest;       // staged
        SessionSettings current; // the record at closing
        std::optional<std::pair<double, double>> written;
    };
    // The baseline for telling a user's change from an untouched value. With 40 and 8 loaded, a
    // staged 40 and 12 over a current 25 and 5 gives 25 and 12: rest was changed here, work was
    // not.
    const SessionSettings loadedRecord(40, 8, 0);
    const std::vector<Case> cases = {
        {"untouched", 40, 8, loadedRecord, std::nullopt},
        {"rest changed", 40, 12, loadedRecord, std::pair{40.0, 12.0}},
        {"untouched, record restored meanwhile", 40, 8, SessionSettings(25, 5, 0), std::nullopt},
        {"rest changed, record restored meanwhile", 40, 12, SessionSettings(25, 5, 0), std::pair{25.0, 12.0}},
        {"changed back to what it was", 40, 8, loadedRecord, std::nullopt},
        {"already written", 50, 8, SessionSettings(50, 8, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SettingsDurations d = SettingsDurations::loaded(loadedRecord);
        d.work = c.work;
        d.rest = c.rest;
        const auto write = d.toWrite(c.current);
        // An assertion rather than an expectation, because the lines below dereference both
        // optionals.
        ASSERT_EQ(write.has_value(), c.written.has_value()) << c.name;
        if (write) {
            EXPECT_EQ(write->workMinutes, c.written->first) << c.name;
            EXPECT_EQ(write->restMinutes, c.written->second) << c.name;
        }
    }
}

// Checks the size calculation by itself first, then that a sheet really laid out on a stage takes
// that size.
TEST(SettingsSheet, FrameFollowsTheWindowWithinItsLimits)
{
    struct Case {
        Size window, sheet;
    };
    // The four windows reach both limits of both dimensions and the range between them. A 600 by
    // 500 window gives 576 by 472, which is 24 narrower and 28 lower; 1360 by 860 stops at 620 by
    // 740, and 400 by 300 stops at 420 by 300, wider than the window itself.
    for (const auto& c : std::vector<Case>{{{1000, 700}, {620, 672}},
                                           {{400, 300}, {420, 300}},
                                           {{1360, 860}, {620, 740}},
                                           {{600, 500}, {576, 472}}}) {
        const Size got = SettingsSheet::frame(c.window);
        EXPECT_EQ(got, c.sheet) << c.window.width << "×" << c.window.height;
    }
    const auto zh = settings_test::language("zh");
    for (const auto& [window, sheet] :
         std::vector<std::pair<Size, Size>>{{{1000, 700}, {620, 672}}, {{400, 300}, {420, 300}}}) {
        SettingsStage s;
        s.window = window;
        s.open();
        const auto frame = s.stage->byId("settingsSheet").frame;
        // Half a point of tolerance, since this frame comes from layout and not straight from the
        // calculation.
        EXPECT_NEAR(frame.width, sheet.width, 0.5);
        EXPECT_NEAR(frame.height, sheet.height, 0.5);
        settings_test::picture(s.host(), "sheet-top-" + std::to_string(int(window.width)) + "-zh");
    }
}

// How each way of closing saves: durations through one write only when the user changed them here,
// the rules on every closing, nothing while the application quits.
TEST(SettingsSheet, ClosingSavesDurationsOnlyWhenChangedHereAndRulesEveryTime)
{
    // Held in a local so the language object lives through the blocks below; the labels and the
    // "分钟" texts depend on it.
    const auto zh = settings_test::language("zh");
    {
        SCOPED_TRACE("untouched, closed by 好了");
        SettingsStage s;
        s.open();
        // Taken after opening, so the later difference counts only the saves made by closing.
        const auto rulesBefore = s.rulesSaves();
        s.click("settingsDone");
        EXPECT_EQ(s.dismissals, 1);
        EXPECT_FALSE(s.has("settingsSheet"));
        EXPECT_EQ(s.snapshotPublishes, 0) << "no setDurations, no changed";
        EXPECT_EQ(s.rulesSaves() - rulesBefore, 2u) << "once by the button, once on disappearing";
    }
    {
        // Same expectations as the button: the header also saves the rules twice, so neither way
        // of closing may drop one of its two saves.
        SCOPED_TRACE("untouched, closed by the header");
        SettingsStage s;
        s.open();
        const auto rulesBefore = s.rulesSaves();
        closeWithHeader(s);
        EXPECT_EQ(s.dismissals, 1);
        EXPECT_EQ(s.snapshotPublishes, 0);
        EXPECT_EQ(s.rulesSaves() - rulesBefore, 2u);
    }
    {
        SCOPED_TRACE("only rest changed, Return");
        SettingsStage s;
        s.open();
        // One step raises rest from 8 to 9 in the sheet while the model's record still says 8.
        // That gap is what makes a save at closing necessary.
        s.step("restMinutes", "+");
        EXPECT_EQ(s.text("restMinutes"), "9 分钟");
        EXPECT_EQ(restMinutes(*s.model), 8) << "staged, not yet written";
        s.stage->input->keyDown(settings_test::returnKey, "\r");
        s.stage->settle();
        EXPECT_EQ(s.dismissals, 1);
        EXPECT_EQ(workMinutes(*s.model), 40);
        EXPECT_EQ(restMinutes(*s.model), 9);
        // The counter rises when a publication carries durations different from the previous one.
        // Writing work and rest separately could show up as two changes, but here only rest
        // differs, so exactly one is expected.
        EXPECT_EQ(s.durationWrites, 1) << "one setDurations: both durations in one write";
        // Only a lower bound, because a publication may also come without any change of durations.
        EXPECT_GE(s.snapshotPublishes, 1);
        // The file is read only after the pending saves have been drained; reading it earlier
        // could find the old record.
        EXPECT_TRUE(app_test::drainSaves(*s.model) == std::nullopt);
        std::ifstream file(s.fixture.recordURL);
        // With exceptions turned off, malformed or absent content gives a discarded value, which
        // the next assertion reports as an ordinary failure.
        const auto saved = nlohmann::json::parse(file, nullptr, false);
        ASSERT_FALSE(saved.is_discarded());
        EXPECT_EQ(saved["settings"]["restMinutes"], 9) << "saved into the record";
    }
    {
        SCOPED_TRACE("a restore while open, then 好了");
        SettingsStage s;
        s.open();
        // Stands in for a restore by changing the engine under the open sheet. The sheet has
        // loaded 40 and 8 and keeps them staged, so writing them back at closing would undo the
        // restore.
        s.model->mutableEngine().setDurations(25, 5); // the record replaced while the sheet is shown
        s.model->changed();
        // Clears what the replacement itself may have counted, leaving only writes made by
        // closing.
        s.durationWrites = 0;
        s.click("settingsDone");
        EXPECT_EQ(workMinutes(*s.model), 25) << "the restored durations stay";
        EXPECT_EQ(restMinutes(*s.model), 5);
        EXPECT_EQ(s.durationWrites, 0);
    }
    {
        SCOPED_TRACE("work changed, then a restore, then 好了");
        SettingsStage s;
        s.open();
        // Staged work becomes 41 against a loaded 40, while rest stays at its loaded 8. After the
        // record turns to 25 and 5, closing therefore takes 41 from the sheet and 5 from the
        // record.
        s.step("workMinutes", "+");
        s.model->mutableEngine().setDurations(25, 5);
        s.model->changed();
        s.click("settingsDone");
        EXPECT_EQ(workMinutes(*s.model), 41) << "the user's change";
        EXPECT_EQ(restMinutes(*s.model), 5) << "the restored value the user left alone";
    }
    {
        SCOPED_TRACE("closing while quitting");
        SettingsStage s;
        s.open();
        s.step("workMinutes", "+");
        // Must be set before the sheet goes away, because the saves on disappearing happen while
        // the stage settles below. The staged 41 is then dropped and the record keeps 40.
        s.model->isPreparingToExit = true;
        const auto rulesBefore = s.rulesSaves();
        s.model->showSettings = false; // the application closes the sheet on its way out
        s.stage->settle();
        EXPECT_FALSE(s.has("settingsSheet"));
        EXPECT_EQ(workMinutes(*s.model), 40);
        EXPECT_EQ(s.rulesSaves(), rulesBefore);
        s.model->isPreparingToExit = false;
    }
}

// Presents the sheet twice on one stage, which separates what belongs to a presentation (staged
// durations, the domain error) from what belongs to the model (the typed draft).
TEST(SettingsSheet, AFreshPresentationStartsFromTheRecordAndForgetsTheDomainError)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.open();
    s.step("workMinutes", "+");
    s.model->settingsDomainDraft = std::string("ftp://nope");
    s.click("addBlockedDomain");
    EXPECT_TRUE(s.has("domainError"));
    // Clearing the flag directly bypasses the sheet's own buttons, so the 41 expected below can
    // only have been written by the disappearing path.
    s.model->showSettings = false; // dismissed by the presenting window: still saves
    s.stage->settle();
    EXPECT_EQ(workMinutes(*s.model), 41);
    s.model->showSettings = true;
    s.stage->settle();
    EXPECT_EQ(s.text("workMinutes"), "41 分钟");
    EXPECT_FALSE(s.has("domainError"));
    EXPECT_EQ(s.model->settingsDomainDraft.get(), "ftp://nope") << "the typed website outlives the sheet";
}

TEST(SettingsSheet, AuroraSectionFollowsTheDeveloperFlags)
{
    const auto zh = settings_test::language("zh");
    struct Case {
        bool visible, revealed, shown;
    };
    // The four combinations show an either-or rule: one flag is enough, and only both off hides
    // the section.
    for (const auto& c : std::vector<Case>{
             {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}}) {
        SettingsStage s;
        s.model->developerToolsVisible = c.visible;
        s.model->developerToolsRevealedThisLaunch = c.revealed;
        s.open();
        EXPECT_EQ(s.has("auroraTuning"), c.shown) << c.visible << c.revealed;
        if (c.shown) {
            // A smaller y lies higher up, so the section must come above the switch that reveals
            // it.
            EXPECT_LT(s.stage->byId("auroraTuning").frame.y, s.stage->byId("developerToolsVisible").frame.y);
        }
    }
    // Turning the developer switch on shows the section at once; off hides it again.
    SettingsStage s;
    s.open();
    s.click("developerToolsVisible");
    EXPECT_TRUE(s.model->developerToolsVisible.get());
    EXPECT_TRUE(s.has("auroraTuning"));
    s.click("developerToolsVisible");
    EXPECT_FALSE(s.has("auroraTuning"));
}

TEST(SettingsSheet, LanguageChoiceActsAtOnceKeepsTypedTextAndPostsNothingWhenUnchanged)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.open();
    int posts = 0;
    // The subscription is kept in a local because the count has to go on until the test ends.
    auto counting = AppLocalization::appLanguageChanged().subscribe([&] { ++posts; });
    const auto picker = s.reveal("appLanguagePicker");
    EXPECT_EQ(picker.value, "跟随系统");
    // Clicks the option that is already selected, which must not be announced as a change.
    s.stage->input->click(s.host().find(ViewQuery::byText("跟随系统"))->frame.center());
    s.stage->settle();
    EXPECT_EQ(posts, 0) << "the stored choice again";

    // Leaves a half-typed domain in the model and a staged 41 in the sheet, so the switch has two
    // kinds of unsaved input to lose.
    s.model->settingsDomainDraft = std::string("example.org/half-typed");
    s.step("workMinutes", "+");
    s.stage->input->click(s.host().find(ViewQuery::byText("English"))->frame.center());
    s.stage->settle();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(L10n::language(), AppLanguage::english);
    EXPECT_EQ(s.value("appLanguagePicker"), "English");
    EXPECT_TRUE(s.host().find(ViewQuery::byText("Done"))) << "the sheet redrew in English";
    EXPECT_EQ(s.model->settingsDomainDraft.get(), "example.org/half-typed");
    // The number survives while its unit changes, so the text is formatted again from the staged
    // value.
    EXPECT_EQ(s.text("workMinutes"), "41 min") << "staged durations survive the switch";
    EXPECT_EQ(s.dismissals, 0);
    settings_test::picture(s.host(), "sheet-top-1000-en");
}

// Pictures of the whole sheet, scrolled section by section, wide and at the minimum frame, in both
// languages.
TEST(SettingsSheet, PicturesScrolledThroughTheSections)
{
    for (const std::string code : {"zh", "en"}) {
        const auto lang = settings_test::language(code);
        // Sets the application's own choice as well, so the pictures don't depend on a choice left
        // by an earlier test.
        AppLocalization::shared().setLanguage(code == "en" ? AppLanguage::english : AppLanguage::chinese);
        for (const Size window : {Size{1360, 860}, Size{400, 300}}) {
            SettingsStage s;
            s.window = window;
            s.model->developerToolsVisible = true;
            // Gives both block lists an entry before opening, so their rows appear in the
            // pictures.
            FocusProtectionRules rules;
            rules.blockedDomains = {"news.example.com"};
            rules.blockedBundleIDs = {"org.example.Writer"};
            s.model->protectionRules = rules;
            s.open();
            const std::string size = window.width > 1000 ? "wide" : "minimum";
            int page = 0;
            for (const std::string id :
                 {"appLanguagePicker", "stopCueFullScreen", "menuBarLightPreview", "protectionEnabled",
                  "browsersNote", "restBreathingStyle", "soundscape", "developerToolsVisible"}) {
                s.reveal(id);
                // The running number precedes the identifier, so sorted names follow the scroll
                // order, as in "sheet-wide-zh-1-appLanguagePicker".
                settings_test::picture(s.host(), "sheet-" + size + "-" + code + "-" + std::to_string(++page) +
                                                     "-" + id);
            }
        }
    }
}

// The early main window retitles itself on a language change only while it exists: a switch made in the
// settings after such a window is gone reaches no handler of it.
TEST(SettingsSheet, ALanguageSwitchOutlivesAnEarlyMainWindow)
{
    const auto zh = settings_test::language("zh");
    {
        // The inner block bounds the application's life; the window is only a reference and isn't
        // used after it.
        kit::Application app(
            std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}}));
        kit::Window& window = MainWindowScene::open(app);
        AppLocalization::shared().setLanguage(AppLanguage::english);
        window.host().update();
        EXPECT_EQ(window.title(), L10n::text("Sorelle"));
    }
    // The application is already destroyed here, so a title handler that was still subscribed
    // would run against a window that no longer exists.
    AppLocalization::shared().setLanguage(AppLanguage::chinese);
    EXPECT_EQ(L10n::language(), AppLanguage::chinese);
}
