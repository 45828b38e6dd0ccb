// The rest section (full-screen rest, breathing guidance, strict rest) and the breathing-halo section.
#include "velmora/settings/SettingsSheet.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/RestCosmosToggle.hpp"
#include "velmora/settings/FullScreenRestBinding.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/SettingsSection.hpp"
#include "velmora/settings/SettingsSheetScope.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"

namespace velmora {
namespace {

// Inhale and exhale share these limits, 2 to 10 seconds in steps of 1. `label` is passed twice:
// once for the visible row, and once for the stepper, whose own text shows just the value.
kit::View secondsRow(const std::string& label, kit::Binding<double> seconds, const std::string& identifier)
{
    return SettingsSection::labelledRow(
        label,
        SettingsSection::valueStepper(label, "{0} 秒", seconds, 2, 10).accessibilityIdentifier(identifier),
        138);
}

// The flag is one field of the protection rules. The setter therefore takes a fresh copy, changes
// that field and assigns the whole value back, and the sheet's onChange on the rules saves it like
// any other edit of them.
kit::Binding<bool> coverAllScreens(const std::shared_ptr<AppModel>& model)
{
    return {[model] { return model->protectionRules.get().coverAllScreensDuringRest; },
            [model](bool on) {
                FocusProtectionRules rules = model->protectionRules.get();
                rules.coverAllScreensDuringRest = on;
                model->protectionRules = rules;
            }};
}

} // namespace

// The rows are appended step by step because one of them is conditional. The full-screen toggle
// and the cover toggle go through the protection rules, while the breathing guidance and strict
// rest are bound to properties of the model.
kit::View SettingsSheet::restSettings(const Scope& scope)
{
    using namespace kit;
    const auto& model = scope.model;
    std::vector<View> rows{
        SettingsSection::divider(),
        DazirSectionTitle{L10n::text("休息边界"), ""},
        Toggle(L10n::text("到点全屏休息"), FullScreenRestBinding::make(model))
            .accessibilityIdentifier("automaticFullScreenRest"),
        SettingsSection::note(L10n::text("在鼠标所在的屏幕休息，Esc 随时结束。"), 11, 4),
    };
    // Covering the other screens matters just when rest is full screen, so the toggle is left out
    // otherwise. Leaving it out writes nothing to the flag.
    if (FullScreenRestBinding::isOn(model->protectionRules.get()))
        rows.push_back(Toggle(L10n::text("同时覆盖其他屏幕"), coverAllScreens(model))
                           .accessibilityIdentifier("coverAllScreensDuringRest"));
    rows.push_back(Toggle(L10n::text("选择呼吸时用极光引导"),
                          modelBinding(model, &AppModel::fullScreenBreathingGuidance))
                       .accessibilityIdentifier("fullScreenBreathingGuidance"));
    rows.push_back(
        Toggle(L10n::text("窗口里休息时不显示其他界面"), modelBinding(model, &AppModel::strictRest))
            .accessibilityIdentifier("strictRest"));
    return SettingsSection::column(13, std::move(rows));
}

// The style and the two durations are bound to the model, so they take effect without closing the
// sheet. The last row's preference comes from the defaults store instead, and its binding is
// passed through `scope.redrawing`, as the staged durations are.
kit::View SettingsSheet::breathingSettings(const Scope& scope)
{
    using namespace kit;
    const auto& model = scope.model;
    // Each pair joins the value that is stored with the name that is shown. The names are
    // translated here, on each build, so they follow the current language.
    const std::vector<std::pair<RestBreathingStyle, std::string>> styles{
        {RestBreathingStyle::aurora, L10n::text("七色极光")},
        {RestBreathingStyle::softTide, L10n::text("柔和潮光")},
        {RestBreathingStyle::off, L10n::text("关闭光晕")}};
    // The picker's identity contains the current language. Switching the language gives it a new
    // identity, so it isn't carried over with option names from the previous one.
    return SettingsSection::column(
        13, {SettingsSection::divider(), DazirSectionTitle{L10n::text("星球的呼吸光晕"), ""},
             SettingsSection::note(L10n::text("光随呼吸节奏起伏。只是引导，不测量呼吸。"), 11, 4),
             Picker<RestBreathingStyle>(L10n::text("样式"),
                                        modelBinding(model, &AppModel::restBreathingStyle), styles)
                 .id("restBreathingStyle-" + std::string(toString(L10n::language())))
                 .accessibilityIdentifier("restBreathingStyle"),
             secondsRow(L10n::text("吸气"), modelBinding(model, &AppModel::inhaleSeconds), "inhaleSeconds"),
             secondsRow(L10n::text("呼气"), modelBinding(model, &AppModel::exhaleSeconds), "exhaleSeconds"),
             SettingsSection::note(L10n::text("默认吸 4 秒、呼 6 秒。减少动态时保持静止。")),
             RestCosmosToggle{scope.redrawing(RestCosmosToggle::preference(model->defaults()))}.body()});
}

} // namespace velmora
