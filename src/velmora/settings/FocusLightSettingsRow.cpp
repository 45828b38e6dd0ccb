/*
 * Draws the focus-light toggle with its note, and supplies the binding that ties the toggle to the
 * preferences store.
 */
#include "velmora/settings/FocusLightSettingsRow.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "tessavin/world/FocusLightSetting.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/SettingsSection.hpp"

namespace velmora {

// Both closures hold the store by reference, so it must outlive every copy of the binding. Reading
// goes through FocusLightSetting, which keeps the rule for an absent value in one place.
kit::Binding<bool> FocusLightSettingsRow::preference(kit::Defaults& store)
{
    return {[&store] { return tessavin::FocusLightSetting::enabled(store); },
            [&store](bool on) { store.setBool(tessavin::FocusLightSetting::key, on); }};
}

kit::View FocusLightSettingsRow::body() const
{
    using namespace kit;
    return VStack(HAlign::leading, 6,
                  {Toggle(L10n::text("专注时的光"), enabled).accessibilityIdentifier("focusLightEnabled"),
                   SettingsSection::note(
                       L10n::text("工作时极光起伏更明显，星球与海面被柔和的光有节奏地照亮，开始时有一段日出；"
                                  "每做满五分钟和到点时，一圈金色的光从近处的海面荡开。"
                                  "只跟随这一轮已做的时间与声明的时长，暂停和休息时淡去。"))});
}

} // namespace velmora
