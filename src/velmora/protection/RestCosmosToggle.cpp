/*
 * Builds the settings row for the deep sky of rests and the binding that ties its switch to the
 * stored preference.
 */
#include "velmora/protection/RestCosmosToggle.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/planet/RestCosmosSettings.hpp"

namespace velmora {

kit::View RestCosmosToggle::body() const
{
    using namespace kit;
    return VStack(
        HAlign::leading, 6,
        {Toggle(L10n::text("休息时的宇宙"), enabled).accessibilityIdentifier("restCosmos"),
         Text(L10n::text("星云、旋涡星系和远处的黑洞留在天幕上；休息时，星球外的光环随呼吸张开、回落。"
                         "只是引导，不测量呼吸。关闭后回到原来的星空。"))
             .font(Font::system(11))
             .lineSpacing(4)
             .foregroundColor(DazirTheme::muted())});
}

kit::Binding<bool> RestCosmosToggle::preference(kit::Defaults& store)
{
    // Both lambdas hold the store by reference, so it must outlive every copy of the binding.
    // Nothing is cached: each read asks the store again.
    return {[&store] { return store.boolValue(RestCosmosSettings::key).value_or(true); },
            [&store](bool on) { store.setBool(RestCosmosSettings::key, on); }};
}

} // namespace velmora
