// The work-and-recovery section: the staged durations, the hour a day begins, the record notice and the
// return reminders.
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

// Binds a stepper to one field of the sheet's staged durations instead of the record. The record
// sees the value when saveSettings runs, and `field` chooses between work and rest.
kit::Binding<double> staged(const SettingsSheet::Scope& scope, double SettingsDurations::*field)
{
    // A copy of the shared pointer, so the box stays alive as long as a control holds the binding.
    // The steppers and the sheet's closing code all work on this same box.
    const auto box = scope.durations;
    // The box is a plain struct that announces no changes, so its binding goes through
    // `scope.redrawing`; the stepper's words are formatted during a build and would otherwise stay
    // at the old number.
    return scope.redrawing<double>(
        {[box, field] { return (*box).*field; }, [box, field](double v) { (*box).*field = v; }});
}

// The lower limit is 1 minute for both rows, and the caller sets the upper one: 120 for work and
// 30 for rest.
kit::View minutesRow(const std::string& label, kit::Binding<double> value, double maximum,
                     const std::string& identifier)
{
    return SettingsSection::labelledRow(
        label,
        SettingsSection::valueStepper(label, "{0} 分钟", std::move(value), 1, maximum)
            .accessibilityIdentifier(identifier),
        150);
}

// Writes the chosen hour into the record at once, with the record's own durations (not the staged ones).
void setDayStartHour(AppModel& model, int hour)
{
    // setSettings takes the durations and the hour together, so the record's current durations
    // have to be passed along with the new hour. Steps made in the sheet stay staged and are still
    // compared with their loaded values when it closes.
    const tessavin::SessionSettings current = model.snapshot.get().settings;
    model.mutableEngine().setSettings(
        tessavin::SessionSettings(current.workMinutes(), current.restMinutes(), hour));
    // Comes after the engine call, so that whatever it triggers finds the new hour already set.
    // saveSettings keeps the same order.
    model.changed();
}

// A choice is written to the record straight away through setDayStartHour, unlike the durations in
// the same section.
kit::View dayStartPicker(const std::shared_ptr<AppModel>& model)
{
    std::vector<std::pair<int, std::string>> hours;
    // Both ends are included. Taking the range from SessionSettings keeps the menu in step with
    // the limits declared there.
    for (int h = tessavin::SessionSettings::minimumDayStartHour;
         h <= tessavin::SessionSettings::maximumDayStartHour; ++h)
        hours.emplace_back(h, L10n::format("凌晨 {0}:00", h));
    const kit::Binding<int> hour{[model] { return model->snapshot.get().settings.dayStartHour(); },
                                 [model](int h) { setDayStartHour(*model, h); }};
    // The picker's own title is empty because labelledRow already draws one. The accessibility
    // label gives the name back to assistive tools.
    return kit::Picker<int>("", hour, hours, kit::PickerStyle::menu)
        .accessibilityLabel(L10n::text("新的一天从"))
        .accessibilityIdentifier("dayStartHour");
}

kit::View reminderRow(const std::shared_ptr<AppModel>& model)
{
    using namespace kit;
    // Decides the button's caption for this build; the click handler doesn't use it.
    const bool on = model->notificationsEnabled;
    return HStack(VAlign::center, std::nullopt,
                  {VStack(HAlign::leading, 5,
                          {Text(L10n::text("回来提醒")).font(Font::system(13)),
                           Text(L10n::resolveStatus(model->notificationStatus.get(), 0))
                               .font(Font::system(11))
                               .foregroundColor(DazirTheme::muted())
                               .accessibilityIdentifier("notificationStatus")}),
                   Spacer(),
                   Button(L10n::text(on ? "关闭提醒" : "开启提醒"),
                          [model] {
                              // Asks the model again at the time of the click, because reminders
                              // may have been switched on or off since the row was drawn.
                              if (model->notificationsEnabled)
                                  model->disableNotifications();
                              else
                                  model->enableNotifications();
                          })
                       .buttonStyle(DazirButtonStyle{false})
                       .accessibilityIdentifier("notificationsToggle")});
}

} // namespace

// Mixes two ways of saving: the two durations are staged until the sheet closes, while the day's
// first hour and the reminders act at once. The recovery notice and the reminder row are appended
// after the fixed rows.
kit::View SettingsSheet::rhythmSettings(const Scope& scope)
{
    using namespace kit;
    const auto& model = scope.model;
    std::vector<View> rows{
        DazirSectionTitle{L10n::text("工作与恢复"), ""},
        minutesRow(L10n::text("工作一轮"), staged(scope, &SettingsDurations::work), 120, "workMinutes"),
        minutesRow(L10n::text("休息一会儿"), staged(scope, &SettingsDurations::rest), 30, "restMinutes"),
        SettingsSection::note(L10n::text("时长从下一段开始生效。连续工作45分钟时，轻轻确认一次方向。")),
        SettingsSection::labelledRow(L10n::text("新的一天从"), dayStartPicker(model), 150),
        SettingsSection::note(
            L10n::text("在这之前的深夜仍算前一天；跨过这个时间仍停在“等待返回”或“暂停”超过一小时的"
                       "一轮会自动收好，不生成休息或成果。")),
    };
    // The notice is optional, and without one no row is added. It may run over several lines, so
    // its height is fixed to what the wrapped text needs.
    if (const auto& notice = model->recoveryNotice.get())
        rows.push_back(Text(L10n::resolveStatus(*notice, 0))
                           .font(Font::system(11))
                           .lineSpacing(4)
                           .foregroundColor(DazirTheme::sand())
                           .fixedSize(false, true)
                           .accessibilityIdentifier("recoveryNotice"));
    rows.push_back(reminderRow(model));
    return SettingsSection::column(16, std::move(rows));
}

} // namespace velmora
