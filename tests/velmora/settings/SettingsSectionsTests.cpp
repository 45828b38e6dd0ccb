// The sections of the settings sheet, driven through the sheet by real pointer and key events.
#include "velmora/settings/SettingsStage.hpp"

#include "kit/desktop/services/DesktopApplications.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/settings/DailyRhythmSettingsView.hpp"
#include "velmora/settings/FullScreenRestBinding.hpp"
#include "velmora/menubar/MenuBarControllerPreviewLight.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"
#include "velmora/settings/MenuBarAnimationPreview.hpp"

#include <fstream>
#include <map>

using namespace kit;
using namespace velmora;
using settings_test::SettingsStage;

namespace {

// Accepts the three spellings a row may report for on. Anything else, an empty value included,
// counts as off.
bool isOn(SettingsStage& s, const std::string& id)
{
    return s.value(id) == "1" || s.value(id) == "on" || s.value(id) == "true";
}

// Stands in for the tray's light. It records each start and refresh, while the test sets the look
// and the bound model by hand. A null model means no model is bound. Changing current tells
// nobody; the test must emit signal for the row to hear of it.
struct FakeLight final : MenuBarPreviewLight {
    std::shared_ptr<AppModel> model;
    Look current;
    std::vector<std::optional<double>> starts;
    int refreshes = 0;
    kit::Signal<> signal;
    Look look() const override { return current; }
    std::shared_ptr<AppModel> boundModel() const override { return model; }
    void setPreviewStart(std::optional<double> uptime) override { starts.push_back(uptime); }
    void refresh() override { ++refreshes; }
    kit::Signal<>& changed() override { return signal; }
};

} // namespace

TEST(SettingsSections, StepperLabelsCutTheFractionAndStopAtTheirEnds)
{
    // The labels below are compared as Chinese text, so the language is chosen before the sheet
    // opens.
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    // The durations go straight into the engine, past the stepper, to get a fraction that whole
    // steps from a whole number would not give. Calling changed() afterwards publishes them before
    // the sheet opens.
    s.model->mutableEngine().setDurations(0.5, 30);
    s.model->changed();
    s.model->menuBarReminderMinutes = 7.5;
    s.model->inhaleSeconds = 4.5;
    s.model->exhaleSeconds = 10;
    s.open();
    // Half a minute reads as 0 and 7.5 as 7: the label cuts the fraction and never rounds it up.
    EXPECT_EQ(s.text("workMinutes"), "0 分钟");
    EXPECT_EQ(s.text("restMinutes"), "30 分钟");
    EXPECT_EQ(s.text("menuBarReminderMinutes"), "7 分钟");
    EXPECT_EQ(s.text("inhaleSeconds"), "4 秒");
    s.step("workMinutes", "+");
    EXPECT_EQ(s.text("workMinutes"), "1 分钟")
        << "1.5 moved up from the stored value, labelled by its whole part";
    s.step("restMinutes", "+");
    EXPECT_EQ(s.text("restMinutes"), "30 分钟") << "the rest stepper ends at 30";
    s.step("inhaleSeconds", "+");
    // A step adds 1 to the stored value, so 4.5 becomes 5.5 and keeps its half, though the label
    // showed 4.
    EXPECT_DOUBLE_EQ(s.model->inhaleSeconds.get(), 5.5);
    s.step("exhaleSeconds", "+");
    EXPECT_DOUBLE_EQ(s.model->exhaleSeconds.get(), 10) << "stops at 10";
    // Eight steps lead from 10 to 2; the other four press against the lower end. The button is
    // found by a minus sign, not a hyphen.
    for (int i = 0; i < 12; ++i)
        s.step("exhaleSeconds", "−");
    EXPECT_DOUBLE_EQ(s.model->exhaleSeconds.get(), 2) << "stops at 2";
    s.step("menuBarReminderMinutes", "+");
    EXPECT_DOUBLE_EQ(s.model->menuBarReminderMinutes.get(), 8.5);
    EXPECT_EQ(s.model->defaults().doubleValue("menuBarReminderMinutes"), 8.5) << "stored at once";
}

TEST(SettingsSections, DayStartIsWrittenAtOnceWithTheRecordsOwnDurations)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.open();
    s.step("workMinutes", "+"); // staged: not carried by the hour
    EXPECT_EQ(s.value("dayStartHour"), "凌晨 4:00") << "the record's default";
    // The first click opens the choices and the next one picks by visible text, so the text must
    // match the row's wording exactly.
    s.click("dayStartHour");
    s.stage->input->click(s.host().find(ViewQuery::byText("凌晨 6:00"))->frame.center());
    s.stage->settle();
    const auto& settings = s.model->snapshot.get().settings;
    EXPECT_EQ(settings.dayStartHour(), 6);
    EXPECT_EQ(settings.workMinutes(), 40) << "the record's durations, not the staged ones";
    EXPECT_GE(s.snapshotPublishes, 1) << "republished and saved at once";
    // The hour is saved by a path of its own. The staged work minutes are still waiting, so no
    // durations have been written.
    EXPECT_EQ(s.durationWrites, 0);
    s.click("settingsDone");
    // Done now writes the staged 41, one step up from 40. The hour must still be 6, so writing
    // durations must not bring back the hour the sheet opened with.
    EXPECT_EQ(s.model->snapshot.get().settings.workMinutes(), 41);
    EXPECT_EQ(s.model->snapshot.get().settings.dayStartHour(), 6);
}

TEST(SettingsSections, NoticeAndReminderRowFollowTheModel)
{
    const auto en = settings_test::language("en");
    SettingsStage s;
    s.open();
    EXPECT_FALSE(s.has("recoveryNotice"));
    // Set on the model while the sheet is open, so the row has to appear by itself.
    s.model->recoveryNotice = std::optional<std::string>("通知未开启");
    EXPECT_TRUE(s.has("recoveryNotice"));
    s.model->notificationStatus = std::string("通知未开启");
    // The model keeps the status in Chinese and the sheet translates it when drawing. The expected
    // text goes through the same lookup instead of being spelled out.
    EXPECT_EQ(s.text("notificationStatus"), L10n::resolveStatus("通知未开启", 0));
    EXPECT_EQ(s.text("notificationsToggle"), "Turn On Reminders");
    s.model->notificationsEnabled = true;
    EXPECT_EQ(s.text("notificationsToggle"), "Turn Off Reminders");
    s.click("notificationsToggle");
    // Turning reminders off needs no answer from the desktop, so model and stored value are
    // checked right after the click.
    EXPECT_FALSE(s.model->notificationsEnabled.get());
    EXPECT_EQ(s.model->defaults().boolValue("returnNotifications"), false);
}

// The reminder row over the real return notifications: what turns them on (the user's request once the
// desktop answers, the restore at launch) shows in the sheet, so they can be turned off from there.
TEST(SettingsSections, TheReminderRowShowsRemindersTurnedOnByTheUserOrAtLaunch)
{
    const auto en = settings_test::language("en");
    // storedOn is the preference found at launch; desktop and grants set how the notification
    // centre answers. The rest is what must hold after launch, and after a click that asks for
    // reminders where launch left them off.
    struct Case {
        bool storedOn;
        kit::NotificationAuthorization desktop;
        bool grants;
        bool onAfterLaunch;
        bool onAfterRequest;
        std::string statusAfter;
    };
    using Authorization = kit::NotificationAuthorization;
    // In order: a user asks and is granted, a stored preference is restored with no click, and a
    // request is refused, leaving reminders off with a status that says why.
    const Case cases[] = {
        {false, Authorization::notDetermined, true, false, true, "工作与休息结束时提醒"},
        {true, Authorization::authorized, true, true, true, "工作与休息结束时提醒"},
        {false, Authorization::denied, false, false, false, "系统未允许通知，请在系统设置中开启"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.storedOn << ", grants " << c.grants);
        // Declared outside the set-up so the test can still reach the centre and run its answers
        // after the model has taken it.
        std::shared_ptr<kit::InMemoryNotificationCenter> center;
        // The centre, its answers and the stored preference must be in place before the model is
        // made, or the restore at launch would not see them.
        SettingsStage s([&](AppModel::Environment& made) {
            center = std::make_shared<kit::InMemoryNotificationCenter>(*made.uptimeClock);
            center->status = c.desktop;
            center->grantsRequest = c.grants;
            made.defaults->setBool("returnNotifications", c.storedOn);
            made.subsystems.notifications = ReturnNotificationService::make(center, *made.wallClock);
        });
        // Answers run until none are left, since handling one may ask for another. Only then is
        // the main queue drained, so work the answers put there is done before anything is
        // checked.
        const auto settle = [&] {
            while (center->runAnswers() > 0) {
            }
            kit::MainQueue::shared().drain();
        };
        settle();
        s.open();
        EXPECT_EQ(s.model->notificationsEnabled.get(), c.onAfterLaunch);
        EXPECT_EQ(s.text("notificationsToggle"),
                  c.onAfterLaunch ? "Turn Off Reminders" : "Turn On Reminders");
        if (!c.onAfterLaunch) {
            s.click("notificationsToggle");
            settle();
        }
        EXPECT_EQ(s.model->notificationsEnabled.get(), c.onAfterRequest);
        EXPECT_EQ(s.model->notificationStatus.get(), c.statusAfter);
        EXPECT_EQ(s.text("notificationStatus"), L10n::resolveStatus(c.statusAfter, 0));
        // The refused case has nothing to turn off. The others go on to show that the sheet can
        // turn off reminders it did not turn on itself.
        if (!c.onAfterRequest)
            continue;
        ASSERT_EQ(s.text("notificationsToggle"), "Turn Off Reminders");
        s.click("notificationsToggle");
        EXPECT_FALSE(s.model->notificationsEnabled.get());
        EXPECT_EQ(s.text("notificationsToggle"), "Turn On Reminders");
        EXPECT_EQ(s.model->defaults().boolValue("returnNotifications"), false);
    }
}

// The full-screen switch reads either field and writes the first; off clears both. The daily-rhythm
// section and the rest section show the same binding.
TEST(SettingsSections, FullScreenBindingTruthTableSeenAlikeInBothSections)
{
    const auto zh = settings_test::language("zh");
    struct Case {
        bool automatic, cover, shown;
    };
    // The switch shows on when either field is set, so only the row with both false reads as off.
    for (const auto& c : std::vector<Case>{
             {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}}) {
        FocusProtectionRules rules;
        rules.automaticFullScreenRest = c.automatic;
        rules.coverAllScreensDuringRest = c.cover;
        EXPECT_EQ(FullScreenRestBinding::isOn(rules), c.shown);
        SettingsStage s;
        // The rules are set before the sheet opens, so this part checks the first drawing; the
        // stage after the loop checks changes made while it is open.
        s.model->protectionRules = rules;
        s.open();
        EXPECT_EQ(isOn(s, "stopCueFullScreen"), c.shown);
        EXPECT_EQ(isOn(s, "automaticFullScreenRest"), c.shown);
        // The row for covering all screens exists only while the switch is on, whichever of the
        // two fields turned it on.
        EXPECT_EQ(s.has("coverAllScreensDuringRest"), c.shown);
    }
    // Starts with only the second field set. Switching off must clear that one as well; clearing
    // only the field the switch writes would leave it showing on.
    SettingsStage s;
    FocusProtectionRules coverOnly;
    coverOnly.coverAllScreensDuringRest = true;
    s.model->protectionRules = coverOnly;
    s.open();
    int publishes = 0;
    // Subscribed after opening, so only what the click sets off is counted.
    auto counting = s.model->protectionRules.subscribe([&](const FocusProtectionRules&) { ++publishes; });
    s.click("stopCueFullScreen");
    EXPECT_FALSE(s.model->protectionRules.get().automaticFullScreenRest);
    EXPECT_FALSE(s.model->protectionRules.get().coverAllScreensDuringRest);
    EXPECT_GE(publishes, 2) << "two separate changes";
    EXPECT_FALSE(isOn(s, "automaticFullScreenRest")) << "the rest section shows it at once";
    EXPECT_FALSE(s.has("coverAllScreensDuringRest"));
    const auto saves = s.rulesSaves();
    // Switched on from the other section this time, to see that the daily-rhythm row follows too.
    s.click("automaticFullScreenRest");
    EXPECT_TRUE(s.model->protectionRules.get().automaticFullScreenRest);
    EXPECT_FALSE(s.model->protectionRules.get().coverAllScreensDuringRest) << "appears, switched off";
    EXPECT_TRUE(isOn(s, "stopCueFullScreen"));
    EXPECT_TRUE(s.has("coverAllScreensDuringRest"));
    EXPECT_GT(s.rulesSaves(), saves) << "the sheet saves the rules after a change";
    // Read back from the defaults and decoded, so the check covers the saved form as well as the
    // model.
    const auto stored = s.model->defaults().dataValue("protectionRules");
    ASSERT_TRUE(stored);
    EXPECT_EQ(FocusProtectionRules::decode(*stored)->automaticFullScreenRest, true);
}

TEST(SettingsSections, StopCuesLockExplanationAndTheSoundPreview)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.open();
    EXPECT_FALSE(s.model->stopCueSound.get());
    s.click("stopCueSoundPreview");
    EXPECT_EQ(s.fixture.sound->played, std::vector<std::string>{"Glass"}) << "plays with the toggle off";
    EXPECT_FALSE(s.model->stopCueSound.get()) << "changes no setting";
    s.click("stopCueGlow");
    EXPECT_FALSE(s.model->stopCueGlow.get());
    EXPECT_EQ(s.model->defaults().boolValue("stopCueGlow"), false);

    EXPECT_EQ(s.text("lockExplanation"), DailyRhythmSettingsView::lockExplanation(false));
    // The row is scrolled into view first, because the segment is clicked at the centre of its
    // frame.
    s.reveal("lockBehaviour");
    s.stage->input->click(s.host().find(ViewQuery::byText("立即暂停"))->frame.center());
    s.stage->settle();
    EXPECT_TRUE(s.model->lockPausesImmediately.get());
    // Spelled out here, while the earlier text came from the view's own function, so a wrong
    // wording or swapped cases would show.
    EXPECT_EQ(s.text("lockExplanation"), "锁屏时这一轮立即暂停，解锁后由你继续。休息照常进行。");
}

TEST(SettingsSections, MenuBarReminderAndLightPreview)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    auto light = std::make_shared<FakeLight>();
    // The fake must report the sheet's own model as bound, because the preview does not play
    // without one. Light and clock are both handed over before the sheet opens.
    light->model = s.model;
    s.parts.light = light;
    s.parts.uptimeClock = s.fixture.clock;
    s.open();
    s.click("previewMenuBarLight");
    ASSERT_EQ(light->starts.size(), 1u);
    // The start is the clock's uptime at the click, not a duration or a date. One refresh follows
    // so the light picks it up.
    EXPECT_EQ(light->starts[0], s.fixture.clock->uptime());
    EXPECT_EQ(light->refreshes, 1);

    s.click("menuBarReminderEnabled");
    EXPECT_FALSE(s.model->menuBarReminderEnabled.get());
    // Both the preview button and the minutes stepper depend on the reminder switch, and both go
    // dead with it.
    EXPECT_FALSE(s.stage->byId("previewMenuBarLight").enabled);
    EXPECT_FALSE(s.stage->byId("menuBarReminderMinutes").enabled);
    s.click("previewMenuBarLight");
    EXPECT_EQ(light->starts.size(), 1u) << "disabled with the reminder off";

    // The row draws the light's look as it changes, always titled "开始一轮".
    s.model->showMenuBarStatus = false;
    // The look is set first and the signal sent after, since the row reads the look when told of a
    // change. The status text was switched off just above, and the title must be there all the
    // same.
    light->current = {true, 0.8, 0.25, 0.1};
    light->signal.emit();
    s.stage->settle();
    EXPECT_NE(s.text("menuBarLightPreview").find("开始一轮"), std::string::npos);
    settings_test::picture(s.host(), "menu-bar-preview-zh");
}

// The row over the tray's own light: a click on its button starts the pulse on the real controller, and
// the row redraws with the frames the controller publishes.
TEST(SettingsSections, ThePreviewButtonPlaysOnTheTraysLight)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    // Holds the callbacks the controller has asked for, by id, in place of a real timer. Nothing
    // fires until the test calls them.
    std::map<long, std::function<void()>> frames;
    long nextFrame = 1;
    MenuBarLightController::Environment environment;
    environment.uptime = [clock = s.fixture.clock] { return clock->uptime(); };
    // The interval and the flag are ignored, as the test decides when a frame happens. The id
    // returned is the key just used, and cancel needs that same key to remove the entry.
    environment.schedule = [&](double, bool, std::function<void()> fire) {
        frames[nextFrame] = std::move(fire);
        return nextFrame++;
    };
    environment.cancel = [&](long id) { frames.erase(id); };
    MenuBarLightController controller(environment);
    auto light = std::make_shared<MenuBarControllerPreviewLight>(controller);
    s.parts.light = light;
    s.parts.uptimeClock = s.fixture.clock;
    s.open();
    s.click("previewMenuBarLight");
    EXPECT_FALSE(controller.isActive.get()) << "a light not yet bound to a model plays nothing";

    // From here the light reports the sheet's model. Binding alone starts nothing; the pulse waits
    // for the click.
    controller.bind(*s.model);
    EXPECT_EQ(light->boundModel(), s.model);
    EXPECT_FALSE(controller.isActive.get());
    s.click("previewMenuBarLight");
    EXPECT_TRUE(controller.isActive.get()) << "the click started the tray's pulse";
    EXPECT_NE(controller.timerInterval(), 0) << "and its frames";
    int redraws = 0;
    // Counts what the adapter passes on from the controller. The subscription is kept in a
    // variable to the end of the test.
    const kit::Subscription counted = light->changed().subscribe([&] { ++redraws; });
    s.fixture.clock->advance(1.5);
    // Walks over a copy, because a callback may schedule or cancel frames and so change the map
    // while the loop is running.
    for (auto& [id, fire] : std::map<long, std::function<void()>>(frames)) {
        fire();
    }
    // The clock moved 1.5 seconds after the click, and that is where the first swell reaches its
    // full intensity of 1.
    EXPECT_NEAR(controller.intensity.get(), 1, 1e-9) << "full at the first swell's top";
    EXPECT_EQ(light->look().intensity, controller.intensity.get());
    EXPECT_GE(redraws, 1);
    s.stage->settle();
    settings_test::picture(s.host(), "menu-bar-preview-tray-light-zh");

    // The pulse is ended first. Otherwise the last check could not tell a click that did nothing
    // from a pulse still running.
    controller.acknowledgeReminder();
    EXPECT_FALSE(controller.isActive.get());
    s.model->menuBarReminderEnabled = false;
    s.stage->settle();
    s.click("previewMenuBarLight");
    EXPECT_FALSE(controller.isActive.get()) << "disabled with the reminder off";
}

TEST(SettingsSections, MenuBarPreviewPlaysOnlyForAnAwakeBoundModelWithTheReminderOn)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    FakeLight light;
    MenuBarAnimationPreview::play(light, *fixture.clock);
    // Play returns without a start when the light has no model, so a preview may be asked for
    // before anything is bound.
    EXPECT_TRUE(light.starts.empty()) << "no bound model";
    light.model = model;
    // The model is bound now, so being asleep is the one thing that can hold the preview back.
    model->isSystemAwake = false;
    MenuBarAnimationPreview::play(light, *fixture.clock);
    EXPECT_TRUE(light.starts.empty()) << "asleep";
    model->isSystemAwake = true;
    // Moves the uptime on by 12 seconds, so a start remembered from one of the refused calls would
    // not match.
    fixture.clock->advance(12);
    MenuBarAnimationPreview::play(light, *fixture.clock);
    ASSERT_EQ(light.starts.size(), 1u);
    EXPECT_EQ(light.starts[0], fixture.clock->uptime());
    EXPECT_EQ(light.refreshes, 1);
}

TEST(SettingsSections, WebsitesAreNormalisedSortedAndRemovedWithTheirError)
{
    const auto zh = settings_test::language("zh");
    // Each case submits one text to an empty list. A host is expected when it is accepted, and
    // none when it is refused.
    struct Case {
        std::string typed;
        std::optional<std::string> added; // none: the error shows
    };
    const std::vector<Case> cases = {
        {"HTTPS://News.Example.COM/path?q=1", "news.example.com"},
        {"*.video.example", "video.example"},
        {"example.org..", "example.org"},
        {"ftp://example.org", std::nullopt},
        {"exa mple.org", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SettingsStage s;
        s.open();
        // The draft lives in the model, so it can be set there without typing. Typing into the
        // field itself is covered after the loop.
        s.model->settingsDomainDraft = c.typed;
        s.click("addBlockedDomain");
        if (c.added) {
            EXPECT_FALSE(s.has("domainError")) << c.typed;
            EXPECT_EQ(s.model->protectionRules.get().blockedDomains, std::vector<std::string>{*c.added});
            EXPECT_EQ(s.model->settingsDomainDraft.get(), "") << c.typed;
        } else {
            EXPECT_EQ(s.text("domainError"), "请输入一个可识别的域名或网址。") << c.typed;
            EXPECT_TRUE(s.model->protectionRules.get().blockedDomains.empty());
            EXPECT_EQ(s.model->settingsDomainDraft.get(), c.typed) << "kept for correction";
        }
    }
    // Typed and submitted with Return; two hosts in descending order end up ascending; a repeat adds
    // nothing and clears both field and error; removing a row removes it.
    SettingsStage s;
    s.open();
    EXPECT_FALSE(s.has("browsersNote"));
    s.stage->input->click(s.reveal("blockedDomainField").frame.center());
    s.stage->input->type("zeta.example");
    s.stage->input->keyDown(settings_test::returnKey, "\r");
    s.stage->settle();
    EXPECT_EQ(s.dismissals, 0) << "Return in the field adds, it does not close the sheet";
    s.model->settingsDomainDraft = std::string("alpha.example");
    s.click("addBlockedDomain");
    // Zeta was added first and alpha second, so the order comes from sorting, not from adding.
    EXPECT_EQ(s.model->protectionRules.get().blockedDomains,
              (std::vector<std::string>{"alpha.example", "zeta.example"}));
    // Both rows read at one scroll position: each reveal may scroll, so frames from two reveals don't
    // compare.
    s.reveal("removeDomain-zeta.example");
    EXPECT_LT(s.stage->byId("removeDomain-alpha.example").frame.y,
              s.stage->byId("removeDomain-zeta.example").frame.y);
    EXPECT_TRUE(s.has("browsersNote")) << "with a website listed, even while protection is off";
    // A bad address puts the error up first, so that the repeat after it has something to clear.
    s.model->settingsDomainDraft = std::string("ftp://bad.example");
    s.click("addBlockedDomain");
    EXPECT_TRUE(s.has("domainError"));
    s.model->settingsDomainDraft = std::string("zeta.example");
    s.click("addBlockedDomain");
    EXPECT_FALSE(s.has("domainError"));
    // The repeat counts as accepted, which is why field and error are cleared, yet the list stays
    // at two.
    EXPECT_EQ(s.model->protectionRules.get().blockedDomains.size(), 2u);
    EXPECT_EQ(s.model->settingsDomainDraft.get(), "");
    s.click("removeDomain-alpha.example");
    s.click("removeDomain-zeta.example");
    EXPECT_TRUE(s.model->protectionRules.get().blockedDomains.empty());
    EXPECT_FALSE(s.has("browsersNote"));
    // The removals must reach the stored rules too, or the websites would be back at the next
    // launch.
    const auto stored = s.model->defaults().dataValue("protectionRules");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(FocusProtectionRules::decode(*stored)->blockedDomains.empty());
}

TEST(SettingsSections, BrowserLabelsCoverEveryStateInBothLanguages)
{
    // A browser with no known state reads the same as one not yet checked, so the sheet has a
    // label before any check has run.
    const std::vector<std::pair<std::optional<BrowserPermissionState>, std::string>> cases = {
        {std::nullopt, "尚未授权"},
        {BrowserPermissionState::notChecked, "尚未授权"},
        {BrowserPermissionState::notRunning, "先打开此浏览器"},
        {BrowserPermissionState::needsPermission, "需要自动化授权"},
        {BrowserPermissionState::denied, "自动化权限被拒绝"},
        {BrowserPermissionState::authorized, "已获自动化授权"},
        {BrowserPermissionState::unavailable, "当前无法读取活动标签"},
    };
    for (const auto& [state, label] : cases) {
        EXPECT_EQ(SettingsSheet::browserPermissionLabel(state), label);
        // The label is the Chinese text itself and also the key for its translation. Changing the
        // wording in one place only would lose the English form.
        EXPECT_TRUE(L10n::catalog().count(label)) << label << " has an English form";
    }
    const auto en = settings_test::language("en");
    SettingsStage s;
    FocusProtectionRules rules;
    // The sheet shows its browser rows once a website is listed, so one is set before it opens.
    // The browser has no state yet and takes the first label of the table, now in English.
    rules.blockedDomains = {"example.org"};
    s.model->protectionRules = rules;
    s.open();
    EXPECT_EQ(s.text("browserPermission-google-chrome.desktop"), "Not authorized yet");
    EXPECT_EQ(s.text("protectionStatus"), L10n::resolveStatus("分心屏蔽未开启", 0));
    EXPECT_NE(s.text("browsersNote").find("Linux"), std::string::npos);
}

TEST(SettingsSections, ApplicationsAreNamedByTheirDesktopEntries)
{
    testing_support::TemporaryFolder data;
    // The search path names the parent folder, and entries are looked for in "applications" below
    // it, as the desktop entry convention has it.
    const auto folder = data / "apps/applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "org.example.Writer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Writer\nExec=w\n";
    std::ofstream(folder / "org.example.Nameless.desktop") << "[Desktop Entry]\nType=Application\nExec=n\n";
    std::ofstream(folder / "org.example.Broken.desktop") << "\x01\x02 not an entry";
    // The home folder given here is never made, and the search path holds only the test's own
    // folder, so applications installed on the machine can't change the result.
    const kit::DesktopApplications applications(kit::Environment(
        {{"XDG_DATA_HOME", (data / "home").string()}, {"XDG_DATA_DIRS", (data / "apps").string()}}));
    EXPECT_EQ(SettingsSheet::applicationName(applications, "org.example.Writer"), "Writer");
    // With no usable name, the id itself is shown. That holds for an entry without a Name, one
    // that can't be parsed and one that isn't there.
    EXPECT_EQ(SettingsSheet::applicationName(applications, "org.example.Nameless"), "org.example.Nameless");
    EXPECT_EQ(SettingsSheet::applicationName(applications, "org.example.Broken"), "org.example.Broken");
    EXPECT_EQ(SettingsSheet::applicationName(applications, "org.example.Missing"), "org.example.Missing");

    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.open();
    EXPECT_TRUE(s.host().find(ViewQuery::byText("还没有选择应用")));
    FocusProtectionRules rules;
    rules.blockedBundleIDs = {"b.app", "a.app", "b.app"};
    // The repeat and the wrong order are put in on purpose while the sheet is open: b, a, b must
    // come back into the model as a, b.
    s.model->protectionRules = rules; // the sheet saves: sorted, no repeats
    s.stage->settle();
    EXPECT_EQ(s.model->protectionRules.get().blockedBundleIDs, (std::vector<std::string>{"a.app", "b.app"}));
    EXPECT_FALSE(s.host().find(ViewQuery::byText("还没有选择应用")));
    // Rows are addressed by the application's id, which the removal of repeats keeps unique.
    s.click("removeApp-a.app");
    EXPECT_EQ(s.model->protectionRules.get().blockedBundleIDs, std::vector<std::string>{"b.app"});
}

TEST(SettingsSections, WorldSoundAndStoredPreferenceRows)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    // Switched off before opening, so the slider below is tried with the sound off.
    s.model->soundEnabled = false;
    s.open();
    EXPECT_TRUE(isOn(s, "focusLightEnabled")) << "on when absent";
    EXPECT_FALSE(isOn(s, "renderIdleHint")) << "off when absent";
    EXPECT_TRUE(isOn(s, "restCosmos"));
    s.click("focusLightEnabled");
    s.click("renderIdleHint");
    s.click("restCosmos");
    // Each row starts from a default that is not stored, and its first click writes the opposite:
    // on becomes false, off becomes true.
    EXPECT_EQ(s.model->defaults().boolValue("focusLightEnabled"), false);
    EXPECT_EQ(s.model->defaults().boolValue("renderIdleHint"), true);
    EXPECT_EQ(s.model->defaults().boolValue("restCosmos"), false);
    EXPECT_FALSE(isOn(s, "focusLightEnabled")) << "the row redraws after writing";

    // The volume slider works with the sound off and stays within 0…0.5.
    const auto slider = s.reveal("soundVolume").frame;
    // One unit inside the right edge, so the click lands on the slider. That is just short of its
    // end, hence the tolerance of 0.02 around 0.5.
    s.stage->input->click({slider.x + slider.width - 1, slider.center().y});
    s.stage->settle();
    EXPECT_FALSE(s.model->soundEnabled.get());
    EXPECT_NEAR(s.model->soundVolume.get(), 0.5, 0.02);
    EXPECT_LE(s.model->soundVolume.get(), 0.5);
    // Ends 80 units beyond the left edge, so the value has to stop at 0 and not go negative. The
    // frame read before the click is used again, with no scrolling in between.
    s.stage->input->drag(slider.center(), {slider.x - 80, slider.center().y});
    s.stage->settle();
    EXPECT_GE(s.model->soundVolume.get(), 0.0);
    EXPECT_NEAR(s.model->soundVolume.get(), 0.0, 0.02);
    EXPECT_TRUE(s.model->defaults().doubleValue("soundVolume").has_value());

    // Scrolled into view first, as the choice is then clicked where its text is drawn.
    s.reveal("soundscape");
    s.stage->input->click(s.host().find(ViewQuery::byText("深空"))->frame.center());
    s.stage->settle();
    EXPECT_EQ(s.model->soundscape.get(), AmbientSoundscape::deepSpace);
}

TEST(SettingsSections, StyleSegmentsFollowTheLanguageWithoutLosingTheSelection)
{
    const auto zh = settings_test::language("zh");
    SettingsStage s;
    s.model->restBreathingStyle = RestBreathingStyle::softTide;
    s.open();
    EXPECT_EQ(s.value("restBreathingStyle"), "柔和潮光");
    // The language changes for the whole program while the sheet is open. The selection is held as
    // a style, not as its label, so "柔和潮光" turns into "Soft tide" and the choice stays.
    AppLocalization::shared().setLanguage(AppLanguage::english);
    s.stage->settle();
    EXPECT_EQ(s.value("restBreathingStyle"), "Soft tide");
    s.model->restBreathingStyle = RestBreathingStyle::aurora; // the aurora tuner switching the style
    // Read without settling first: the row must follow a change made in the model, not only clicks
    // of its own.
    EXPECT_EQ(s.value("restBreathingStyle"), "Aurora");
}
