/*
 * Lays out the controls for the end of the work timer and for a locked screen. The toggles and the
 * lock picker are bound to published settings of the model, so a change goes straight there and
 * the view holds no copy. The note under the picker is chosen from the same setting the picker
 * edits, which keeps the two in agreement whenever the body is built.
 */
#include "velmora/settings/DailyRhythmSettingsView.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/FullScreenRestBinding.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

// Gives the source text for one side of the lock setting; body() translates it. By the wording for
// false, an absence of 12 minutes counts 5 of them towards the round and then stops it.
const char* DailyRhythmSettingsView::lockExplanation(bool pausesImmediately)
{
    return pausesImmediately ? "锁屏时这一轮立即暂停，解锁后由你继续。休息照常进行。"
                             : "锁屏不是睡眠：离开 5 分钟以内照常计时；更久时，这一轮停在离开后的第 5 "
                               "分钟，并记下离开了多久。"
                               "电脑真正睡眠时总会暂停。";
}

kit::View DailyRhythmSettingsView::body() const
{
    using namespace kit;
    // A local shared pointer, so the preview button's closure can capture it and keep the model
    // alive apart from this view. It must not be null: the body reads the lock setting through it.
    const auto model = this->model;
    // The Boolean is the stored value itself: false keeps the timer running, true pauses at once.
    const std::vector<std::pair<bool, std::string>> lockChoices{{false, L10n::text("继续计时（短暂离开）")},
                                                                {true, L10n::text("立即暂停")}};
    // The preview button plays the sound whether or not the sound toggle is on. The lock picker
    // has an empty label because the text above names it, so the accessibility label repeats that
    // name; the language in its id gives it a new identity when the language changes.
    return SettingsSection::column(
        13,
        {SettingsSection::divider(), DazirSectionTitle{L10n::text("到点时"), ""},
         Toggle(L10n::text("全屏休息"), FullScreenRestBinding::make(model))
             .accessibilityIdentifier("stopCueFullScreen"),
         Toggle(L10n::text("菜单栏发光"), modelBinding(model, &AppModel::stopCueGlow))
             .accessibilityIdentifier("stopCueGlow"),
         HStack(VAlign::center, std::nullopt,
                {Toggle(L10n::text("提示音"), modelBinding(model, &AppModel::stopCueSound))
                     .fixedSize()
                     .accessibilityIdentifier("stopCueSound"),
                 Spacer(),
                 Button(L10n::text("试听"), [model] { model->subsystems().sound->play("Glass"); })
                     .buttonStyle(PlainButtonStyle())
                     .foregroundColor(DazirTheme::sea())
                     .accessibilityIdentifier("stopCueSoundPreview")}),
         SettingsSection::note(L10n::text("工作计时走完的那一刻。发光呼吸三次就停；提示音是一声很短的系统音，"
                                          "窗口隐藏或环境声音关闭时也会响。"),
                               11, 4),
         Text(L10n::text("锁屏离开时")).padding(EdgeInsets{6, 0, 0, 0}),
         Picker<bool>("", modelBinding(model, &AppModel::lockPausesImmediately), lockChoices)
             .accessibilityLabel(L10n::text("锁屏离开时"))
             .id("lockBehaviour-" + std::string(toString(L10n::language())))
             .accessibilityIdentifier("lockBehaviour"),
         SettingsSection::note(L10n::text(lockExplanation(model->lockPausesImmediately)), 11, 4)
             .accessibilityIdentifier("lockExplanation")});
}

} // namespace velmora
