/*
 * Draws a toggle bound to the model's focusGrowth setting, with a smaller, muted explanation
 * beneath it.
 */
#include "velmora/settings/FocusGrowthToggle.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

// Both texts go through L10n::text on each build. The binding takes a shared pointer to the model,
// so the toggle can still write after this view value is gone.
kit::View FocusGrowthToggle::body() const
{
    using namespace kit;
    return VStack(
        HAlign::leading, 4,
        {Toggle(L10n::text("专注时的生长"), modelBinding(model, &AppModel::focusGrowth))
             .font(Font::system(12))
             .accessibilityIdentifier("focusGrowth"),
         Text(L10n::text("做完的每一轮在岛上留下一小片树林或花丛，每天最多六片，长成的一直留着。工作时，"
                         "下一片随本轮声明的时长慢慢长出，过半会有蝴蝶；一轮没走完时，那片新芽会慢慢退回"
                         "。不读取生理信号，不计分。"))
             .font(Font::system(10))
             .lineSpacing(3)
             .foregroundColor(DazirTheme::muted())
             .fixedSize(false, true)});
}

} // namespace velmora
