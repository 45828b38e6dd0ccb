/*
 * Puts the settings sheet together and decides when its edits are written. On each pass body()
 * gathers the model, the staged durations, the error text, the host and the protection controller
 * into one Scope, and the section builders draw from that. Most controls change the model
 * directly, but work and rest minutes wait in a shared box until the sheet closes. The header, the
 * bottom button and the sheet's disappearance all lead to saveSettings, which therefore has to
 * tolerate being called more than once.
 */
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/FocusProtectionController.hpp"
#include "velmora/settings/DailyRhythmSettingsView.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {
namespace {

// Calling an empty std::function throws, so an optional slot that wasn't supplied becomes an empty
// view here.
kit::View slotOrEmpty(const std::function<kit::View()>& slot)
{
    return slot ? slot() : kit::EmptyView();
}

// Where the restore from a daily backup goes until that row is handed in.
kit::View restorePlaceholder()
{
    return kit::EmptyView().accessibilityIdentifier("restoreRowPlaceholder");
}

// A controller handed in through `parts` takes precedence over the model's own. The cast gives
// null when the model has no protection or one of another type, so callers must check the result.
std::shared_ptr<FocusProtectionController> protectionOf(const SettingsSheet::Parts& parts,
                                                        const AppModel& model)
{
    if (parts.protection)
        return parts.protection;
    return std::dynamic_pointer_cast<FocusProtectionController>(model.subsystems().protection);
}

// Redraws the sheet whenever focus protection publishes its status or the browsers' permissions.
std::shared_ptr<std::vector<kit::Subscription>> followProtection(FocusProtectionController* protection,
                                                                 kit::ViewHost& host)
{
    // The vector is returned even without a controller, so the caller can store the result in
    // either case; it is just empty then.
    auto subscriptions = std::make_shared<std::vector<kit::Subscription>>();
    if (!protection)
        return subscriptions;
    // The callbacks hold a plain pointer to the host, so the subscriptions mustn't outlive it.
    // body() keeps them in the state of the component drawn by that host.
    kit::ViewHost* h = &host;
    subscriptions->push_back(protection->status.subscribe([h](const std::string&) { h->invalidate(); }));
    subscriptions->push_back(protection->browserPermissionStates.subscribe(
        [h](const std::map<std::string, BrowserPermissionState>&) { h->invalidate(); }));
    return subscriptions;
}

} // namespace

kit::Size SettingsSheet::frame(kit::Size window)
{
    // A window of 1000 by 700 gives 620 by 672: 976 is cut to the widest size, and 700 less 28
    // lies within the limits. A window of 400 by 300 gives 420 by 300, so the lower limits win
    // even when the sheet is then wider than the window.
    return {std::clamp(window.width - 24, 420.0, 620.0),
            std::max(std::min(window.height - 28, 740.0), 300.0)};
}

void SettingsSheet::saveSettings(AppModel& model, const SettingsDurations& durations)
{
    // Once the model is preparing to exit, neither the durations nor the rules are written from
    // here, although the sheet may still disappear and call this.
    if (model.isPreparingToExit)
        return;
    // Closing with a button calls this once from the button and again when the sheet disappears.
    // As soon as the snapshot holds the staged values, toWrite returns nothing, so the second call
    // leaves the engine alone.
    if (const auto write = durations.toWrite(model.snapshot.get().settings)) {
        model.mutableEngine().setDurations(write->workMinutes, write->restMinutes);
        model.changed();
    }
    // Outside the branch on purpose of the rules: they are saved on closing even if no duration
    // changed.
    model.saveProtectionRules();
}

kit::View SettingsSheet::body() const
{
    using namespace kit;
    // The component's closure can run after this object is gone, so it captures a copy and not
    // `this`.
    const SettingsSheet self = *this;
    return Component("SettingsSheet", [self](ViewContext& ctx) {
        AppModel& model = *self.model;
        // The record's durations as the sheet came on screen; a fresh box each presentation.
        auto box = ctx.state<std::shared_ptr<SettingsDurations>>(
                          "durations", std::make_shared<SettingsDurations>(
                                           SettingsDurations::loaded(model.snapshot.get().settings)))
                       .get();
        const auto protection = protectionOf(self.parts, model);
        // Held in the component's state, so the subscriptions last beyond a single pass and keep
        // asking for redraws when protection publishes something new.
        ctx.state<std::shared_ptr<std::vector<Subscription>>>("protectionFeed",
                                                              followProtection(protection.get(), ctx.host()));
        // Collects what the section builders share during this pass. The box and the state entries
        // outlive the pass, so edits made through one Scope are seen by the next.
        const Scope scope{self.model,
                          box,
                          ctx.state<std::string>("domainError", {}),
                          ctx.state<bool>("showAuroraTuning", false),
                          &ctx.host(),
                          protection};

        const auto model_ = self.model;
        const auto dismiss = self.dismiss;
        // Saves before dismissing, so the staged values are compared and written while the sheet
        // is still up. `dismiss` may be empty, and then closing just saves. The shared pointers
        // are copied because the closure runs after this pass has ended.
        const auto close = [model_, box, dismiss] {
            saveSettings(*model_, *box);
            if (dismiss)
                dismiss();
        };
        const Size size = frame(shellWindowSize(ctx.environment()));
        return VStack(HAlign::leading, 22,
                      {DazirSheetHeader{L10n::text("按自己的节奏。"),
                                        L10n::text("让提醒和边界，适合你真实的一天。"), close},
                       ScrollView(self.sections(scope).padding(EdgeInsets{0, 0, 8, 0}))
                           .scrollIndicators(ScrollIndicatorVisibility::hidden)
                           .accessibilityIdentifier("settingsScroll"),
                       self.bottomBar(scope)})
            .padding(30)
            .frame(size.width, size.height, Alignment::topLeading())
            .background(Shape::rectangle().fill(DazirTheme::ink()))
            .preferredColorScheme(ColorScheme::dark)
            .tint(DazirTheme::sea())
            .onChange<FocusProtectionRules>(
                model.protectionRules.get(),
                [model_](const FocusProtectionRules&, const FocusProtectionRules&) {
                    // The rules are saved as soon as a change is noticed, while the durations wait
                    // for closing. This covers the edits in both the protection and the rest
                    // section, which assign the rules without saving them.
                    model_->saveProtectionRules();
                })
            .onDisappear([model_, box] { saveSettings(*model_, *box); })
            .accessibilityIdentifier("settingsSheet");
    });
}

// The order of the list is the order on screen. The slots for the keepsake and sea-words sections
// keep their places even when they are empty, because slotOrEmpty puts an empty view there.
kit::View SettingsSheet::sections(const Scope& scope) const
{
    using namespace kit;
    const AppModel& model = *scope.model;
    std::vector<View> list{
        languageSettings(),
        rhythmSettings(scope),
        DailyRhythmSettingsView{scope.model},
        slotOrEmpty(parts.keepsakeSection),
        menuBarSettings(scope),
        protectionSettings(scope),
        restSettings(scope),
        breathingSettings(scope),
        appearanceSettings(scope),
        slotOrEmpty(parts.seaWordsSection),
    };
    // Either flag is enough to show the aurora group, so it can appear while the switch in the
    // developer section is off.
    if (model.developerToolsVisible || model.developerToolsRevealedThisLaunch)
        list.push_back(auroraSettings(scope));
    list.push_back(developerSettings(scope));
    return VStack(HAlign::leading, 26, std::move(list));
}

kit::View SettingsSheet::bottomBar(const Scope& scope) const
{
    using namespace kit;
    const auto model = scope.model;
    const auto box = scope.durations;
    // A local copy lets the button's closure hold the callback itself and not `this`, which may no
    // longer exist when the button is clicked.
    const auto dismiss = this->dismiss;
    return HStack(VAlign::center, std::nullopt,
                  {Button(L10n::text("导出我的记录…"), [model] { model->exportRecords(); })
                       .buttonStyle(PlainButtonStyle())
                       .font(Font::system(12))
                       .foregroundColor(DazirTheme::sea())
                       .accessibilityIdentifier("exportRecords"),
                   parts.restoreRow ? parts.restoreRow() : restorePlaceholder(), Spacer(),
                   Button(L10n::text("好了"),
                          [model, box, dismiss] {
                              // The same order as `close` in body(): save first, then dismiss if
                              // there is a callback. This button is also the default action, so
                              // the keyboard can trigger it.
                              saveSettings(*model, *box);
                              if (dismiss)
                                  dismiss();
                          })
                       .buttonStyle(DazirButtonStyle{true})
                       .keyboardShortcut(KeyboardShortcut::defaultAction())
                       .accessibilityIdentifier("settingsDone")});
}

// Works without a Scope, because the language belongs to the application's localization and not to
// the model or the sheet's state.
kit::View SettingsSheet::languageSettings()
{
    using namespace kit;
    // Written in both languages and not translated, so the picker can be found by readers of
    // either one, whichever is active.
    const std::string title = "语言 / Language";
    std::vector<std::pair<AppLanguage, std::string>> options{{AppLanguage::system, L10n::text("跟随系统")},
                                                             {AppLanguage::chinese, L10n::text("简体中文")},
                                                             {AppLanguage::english, "English"}};
    // Reads through L10n and writes through AppLocalization, so a choice applies at once and isn't
    // staged with the durations.
    const Binding<AppLanguage> language{
        [] { return L10n::language(); },
        [](AppLanguage chosen) { AppLocalization::shared().setLanguage(chosen); }};
    // The current language is part of the picker's identity, so choosing another one replaces the
    // picker together with its translated options.
    return SettingsSection::column(
        10,
        {Text(title).font(Font::system(14, FontWeight::medium)),
         Picker<AppLanguage>("", language, options)
             .accessibilityLabel(title)
             .id("appLanguagePicker-" + std::string(toString(L10n::language())))
             .accessibilityIdentifier("appLanguagePicker"),
         SettingsSection::note(L10n::text("立即切换界面语言，保留正在填写的内容。"))},
        std::nullopt);
}

} // namespace velmora
