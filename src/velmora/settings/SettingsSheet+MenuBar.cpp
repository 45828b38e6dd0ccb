// The menu-bar section: the status item's text, the reminder light and its live preview.
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/MenuBarAnimationPreview.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"

namespace velmora {

// Each control here is bound to a property of the model, so its edits bypass the staged durations
// and don't wait for the sheet to close. The preview takes its light and clock from `parts`, which
// is why this method needs an instance.
kit::View SettingsSheet::menuBarSettings(const Scope& scope) const
{
    using namespace kit;
    const auto& model = scope.model;
    // Read once per build and used twice: it disables the stepper while the reminder is off, and
    // it tells the preview which state to show.
    const bool reminder = model->menuBarReminderEnabled;
    // The stepper offers 1 to 60 in steps of 1. Disabling it writes nothing, so the chosen minutes
    // are still there when the reminder is switched on again.
    const Binding<double> minutes = modelBinding(model, &AppModel::menuBarReminderMinutes);
    return SettingsSection::column(
        10, {Text(L10n::text("菜单栏")).font(Font::system(14, FontWeight::medium)),
             Toggle(L10n::text("显示状态与倒计时"), modelBinding(model, &AppModel::showMenuBarStatus))
                 .accessibilityIdentifier("showMenuBarStatus"),
             SettingsSection::note(L10n::text("关闭窗口后仍可计时；关掉此项只显示图标。"), 12),
             Toggle(L10n::text("等待开始时，用呼吸灯轻轻提醒"),
                    modelBinding(model, &AppModel::menuBarReminderEnabled))
                 .accessibilityIdentifier("menuBarReminderEnabled"),
             SettingsSection::labelledRow(
                 L10n::text("等待多久后提醒"),
                 SettingsSection::valueStepper(L10n::text("等待多久后提醒"), "{0} 分钟", minutes, 1, 60)
                     .disabled(!reminder)
                     .accessibilityIdentifier("menuBarReminderMinutes"),
                 150),
             SettingsSection::note(L10n::text("等你开始、继续或回来时轻轻亮起，每段等待最多两次。"), 12),
             MenuBarAnimationPreview{parts.light, parts.uptimeClock, reminder}});
}

} // namespace velmora
