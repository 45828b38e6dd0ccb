/*
 * Draws one settings row, a toggle above a short note, and supplies the binding that ties the
 * toggle to a Boolean in the defaults store.
 */
#include "velmora/settings/RenderPowerSettings.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/SettingsSection.hpp"

namespace velmora {

kit::Binding<bool> RenderPowerSettings::preference(kit::Defaults& store)
{
    // Both closures hold `store` by reference, so it must outlive every copy of the binding.
    return {[&store] { return store.boolValue(key).value_or(false); },
            [&store](bool on) { store.setBool(key, on); }};
}

kit::View RenderPowerSettings::body() const
{
    using namespace kit;
    return VStack(
        HAlign::leading, 6,
        {Toggle(L10n::text("离开五分钟后，让世界静止省电"), idleHint)
             .accessibilityIdentifier("renderIdleHint"),
         SettingsSection::note(
             L10n::text("仅在本机读取距上次键盘或鼠标操作的时间，只用来暂停绘制，不记录也不保存。默认关闭。"),
             11, 4)});
}

} // namespace velmora
