// The world-and-sound section, the developer's aurora group and the developer switch.
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/FocusLightSettingsRow.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/RenderPowerSettings.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"

namespace velmora {
namespace {

// The model keeps the volume within 0 to 0.5; the slider runs continuously over the same range.
kit::SliderOptions volumeRange()
{
    kit::SliderOptions options;
    options.minimum = 0;
    options.maximum = 0.5;
    return options;
}

} // namespace

// Most controls here are bound to properties of the model. The focus-light and render-power rows
// keep their values in the defaults store instead, so their bindings are made from
// `model->defaults()` and passed through `scope.redrawing`.
kit::View SettingsSheet::appearanceSettings(const Scope& scope)
{
    using namespace kit;
    const auto& model = scope.model;
    // Pairs of stored value and shown name, in menu order. They are rebuilt with the section, so
    // the names follow the current language.
    const std::vector<std::pair<AmbientSoundscape, std::string>> soundscapes{
        {AmbientSoundscape::dazir, L10n::text("海潮")},
        {AmbientSoundscape::deepSpace, L10n::text("深空")},
        {AmbientSoundscape::dazirAndSpace, L10n::text("海与星空")}};
    // The volume slider isn't tied to the sound toggle beside it, so the volume can be set while
    // sound is off. The soundscape picker has the language in its identity, so a language switch
    // gives it a new one along with its translated options.
    return SettingsSection::column(
        14, {SettingsSection::divider(), DazirSectionTitle{L10n::text("世界与声音"), ""},
             Toggle(L10n::text("减少动态，停下自转"), modelBinding(model, &AppModel::reducedMotion))
                 .accessibilityIdentifier("reducedMotion"),
             FocusLightSettingsRow{scope.redrawing(FocusLightSettingsRow::preference(model->defaults()))},
             RenderPowerSettings{scope.redrawing(RenderPowerSettings::preference(model->defaults()))},
             Toggle(L10n::text("显示计时"), modelBinding(model, &AppModel::showTimer))
                 .accessibilityIdentifier("showTimer"),
             SettingsSection::note(L10n::text("关闭后，工作、暂停、休息和菜单栏都不显示数字倒计时。")),
             HStack(VAlign::center, 12,
                    {Toggle(L10n::text("环境声音"), modelBinding(model, &AppModel::soundEnabled))
                         .accessibilityIdentifier("soundEnabled"),
                     Slider(modelBinding(model, &AppModel::soundVolume), volumeRange())
                         .frame(120, std::nullopt)
                         .accessibilityLabel(L10n::text("环境音量"))
                         .accessibilityIdentifier("soundVolume")}),
             Picker<AmbientSoundscape>(L10n::text("音景"), modelBinding(model, &AppModel::soundscape),
                                       soundscapes)
                 .id("soundscape-" + std::string(toString(L10n::language())))
                 .accessibilityIdentifier("soundscape"),
             SettingsSection::note(L10n::text("默认静音。阶段转换时有轻柔提示音。"), 11, 4)});
}

// Needs an instance because the tuning controls come from `parts`. sections() adds this group just
// when one of the two developer flags is set.
kit::View SettingsSheet::auroraSettings(const Scope& scope) const
{
    using namespace kit;
    // The slot is optional, and calling an empty std::function would throw, so it is tested first.
    // With no slot the group is still drawn but opens onto an empty view. The tuner is built on
    // each pass, even while the group is closed.
    const View tuner =
        parts.auroraTuning ? parts.auroraTuning().padding(EdgeInsets{12, 0, 0, 0}) : EmptyView();
    // Whether the group is open is kept in the sheet's state and reaches it through `scope`, so a
    // redraw doesn't fold it up again.
    return SettingsSection::column(
        13, {SettingsSection::divider(), DisclosureGroup(DazirSectionTitle{L10n::text("极光实验控制"), ""},
                                                         scope.showAuroraTuning.binding(), tuner)
                                             .accessibilityIdentifier("auroraTuning")});
}

// This section is added whatever the switch says; if it were hidden along with the tools, there
// would be no way here to turn them back on. The switch is one of the two flags that make
// sections() show the aurora group above it.
kit::View SettingsSheet::developerSettings(const Scope& scope)
{
    using namespace kit;
    return SettingsSection::column(
        10, {SettingsSection::divider(),
             Toggle(L10n::text("开发与调试工具"), modelBinding(scope.model, &AppModel::developerToolsVisible))
                 .accessibilityIdentifier("developerToolsVisible"),
             SettingsSection::note(L10n::text(
                 "在 … 菜单和这里显示世界陈列、极光调色等调试工具。按住 Alt 打开 … 也可临时显示。"))});
}

} // namespace velmora
