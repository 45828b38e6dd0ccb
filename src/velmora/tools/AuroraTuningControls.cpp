/*
 * Builds the aurora tuning panel directly on the model's values, so a moved slider or a flipped
 * switch writes to the model at once. `body` stacks the switches, the manual input while it is
 * switched on, the look settings and a reset button. The static text helpers turn raw values into
 * what the rows show. Button actions and bindings hold pointers into the model, never to this
 * struct, so the model must be set before `body` runs and must outlive the views built from it.
 */
#include "velmora/tools/AuroraTuningControls.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora {
namespace {

// An unbounded maximum width lets a preset button's label stretch to the room its row offers.
constexpr double anyWidth = std::numeric_limits<double>::infinity();

// The closures keep a pointer to the model's value, not a copy, so a write reaches the model
// through its own assignment. The pointer must stay valid as long as the control does.
kit::Binding<double> bind(ModelValue<double>& value)
{
    ModelValue<double>* held = &value;
    return {[held] { return held->get(); }, [held](double now) { *held = now; }};
}

kit::Binding<bool> bind(ModelValue<bool>& value)
{
    ModelValue<bool>* held = &value;
    return {[held] { return held->get(); }, [held](bool now) { *held = now; }};
}

// The whole number toward zero; a value that is not finite (never one a slider sets) reads as 0.
long long whole(double value)
{
    // The finite check has to come before the cast: converting NaN or infinity to an integer is
    // undefined behaviour in C++.
    return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0;
}

// `text` is the untranslated key and is looked up here, so callers must not translate it first.
// The note may wrap to the width it is given but keeps its full height.
kit::View note(const char* text, const kit::Color& colour)
{
    return kit::Text(L10n::text(text))
        .font(kit::Font::system(11))
        .lineSpacing(3)
        .foregroundColor(colour)
        .fixedSize(false, true);
}

kit::View plainButton(const char* title, std::function<void()> action)
{
    return kit::Button(L10n::text(title), std::move(action))
        .buttonStyle(kit::PlainButtonStyle())
        .foregroundColor(DazirTheme::sea());
}

} // namespace

// Cutting rather than rounding can show one less than expected: 0.29 * 100 is slightly under 29 in
// a double, so it reads "28%".
std::string AuroraTuningControls::percentText(double value)
{
    return std::to_string(whole(value * 100)) + "%";
}

// Both bounds belong to the neutral word: 0.4 and 0.6 are neutral, while the presets' 0.35 reads
// low and 0.65 and 0.9 read high.
std::string AuroraTuningControls::signalWord(double signal)
{
    if (signal < 0.4) {
        return L10n::text("偏低");
    }
    return L10n::text(signal > 0.6 ? "偏高" : "中性");
}

// The middle word covers 0.33 to 0.66 with both ends included.
std::string AuroraTuningControls::latitudeWord(double ring)
{
    if (ring < 0.33) {
        return L10n::text("近极区");
    }
    return L10n::text(ring > 0.66 ? "环星" : "中纬度");
}

// Part minutes are dropped, so 12.9 shows as 12.
std::string AuroraTuningControls::minutesText(double minutes)
{
    return L10n::format("{0} 分钟", whole(minutes));
}

// Shown as a factor with two decimals, rounded: 1.256 gives "1.26×".
std::string AuroraTuningControls::gainText(double gain)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", gain);
    return text;
}

kit::View AuroraTuningControls::slider(const std::string& title, kit::Binding<double> value,
                                       const std::optional<std::string>& detail, double minimum,
                                       double maximum)
{
    // Without a detail the value is taken as a share of 1. Rows on another scale must pass their
    // own text: 12 minutes would otherwise read "1200%".
    const std::string shown = detail ? *detail : percentText(value.get());
    return kit::VStack(
        kit::HAlign::leading, 4,
        {kit::HStack({kit::Text(title), kit::Spacer(),
                      kit::Text(shown)
                          .font(kit::Font::system(11, kit::FontWeight::regular, kit::FontDesign::monospaced))
                          .foregroundColor(DazirTheme::muted())}),
         kit::Slider(value,
                     {.minimum = minimum, .maximum = maximum, .step = std::nullopt, .onEditingChanged = {}})
             .accessibilityLabel(title)});
}

// Sets the preview switch and the breathing style along with the two inputs, so that a preset can
// be seen from any state. It leaves `auroraManual` alone, because `body` offers these buttons only
// while that is on.
kit::View AuroraTuningControls::presetButton(const char* title, double signal, double minutes) const
{
    AppModel* m = model;
    return kit::Button(kit::Text(L10n::text(title)).frame(kit::FrameBounds{.maxWidth = anyWidth}),
                       [m, signal, minutes] {
                           m->auroraPreview = true;
                           m->auroraManualSignal = signal;
                           m->auroraManualMinutes = minutes;
                           m->restBreathingStyle = RestBreathingStyle::aurora;
                       })
        .buttonStyle(DazirButtonStyle{false});
}

kit::View AuroraTuningControls::switches() const
{
    AppModel* m = model;
    std::vector<kit::View> items{kit::Toggle(L10n::text("休息之外显示极光"), bind(m->auroraPreview)),
                                 kit::Toggle(L10n::text("手动模拟输入"), bind(m->auroraManual))};
    // Another breathing style would leave the look sliders without a visible effect, hence the
    // note. The button beside it changes the style only, not the preview switch.
    if (m->restBreathingStyle.get() != RestBreathingStyle::aurora) {
        items.push_back(note("当前使用其他呼吸样式，选择极光后可预览这些光带参数。", DazirTheme::sand()));
        items.push_back(
            plainButton("启用极光样式", [m] { m->restBreathingStyle = RestBreathingStyle::aurora; }));
    }
    return kit::VStack(kit::HAlign::leading, 9, std::move(items));
}

kit::View AuroraTuningControls::manualGroup() const
{
    AppModel* m = model;
    return kit::VStack(
        kit::HAlign::leading, 10,
        {kit::HStack(
             kit::VAlign::center, 7,
             {presetButton("初现", 0.35, 0), presetButton("舒展", 0.65, 12), presetButton("盛放", 0.9, 25)}),
         slider(L10n::text("模拟趋势"), bind(m->auroraManualSignal), signalWord(m->auroraManualSignal), 0, 1),
         slider(L10n::text("模拟持续"), bind(m->auroraManualMinutes), minutesText(m->auroraManualMinutes), 0,
                60),
         note("这是艺术输入，不是专注百分比。真实模式只使用有效的新分析窗，失效即回到中性。",
              DazirTheme::muted())});
}

kit::View AuroraTuningControls::lookGroups() const
{
    AppModel* m = model;
    // Covers the rows that run from 0 to 1 and show a percentage; rows with a word or another
    // range call `slider` directly.
    const auto look = [](const char* title, ModelValue<double>& value) {
        return slider(L10n::text(title), bind(value), std::nullopt, 0, 1);
    };
    kit::View atmosphere = kit::VStack(
        kit::HAlign::leading, 11,
        {kit::Text(L10n::text("大气与发生区域")).modifier(eyebrow), look("圈层高度", m->auroraAltitude),
         look("空间范围", m->auroraSpan),
         slider(L10n::text("发生纬度"), bind(m->auroraRing), latitudeWord(m->auroraRing), 0, 1),
         look("光幕层次", m->auroraLayers),
         note("高度与范围是相对星球的艺术比例；发生纬度从极区椭圆过渡到环星光带。", DazirTheme::muted())});
    // The glow gain runs from 0 to 2, unlike its neighbours, so it shows a factor instead of a
    // percentage.
    kit::View ribbon = kit::VStack(
        kit::HAlign::leading, 11,
        {kit::Text(L10n::text("丝带与发光")).modifier(eyebrow),
         slider(L10n::text("发光增益"), bind(m->auroraIntensity), gainText(m->auroraIntensity), 0, 2),
         look("褶皱幅度", m->auroraFolds), look("粒子光柱", m->auroraRays), look("色彩丰富", m->auroraChroma),
         look("流动速度", m->auroraFlow)});
    return kit::VStack(kit::HAlign::leading, 18, {atmosphere, ribbon});
}

kit::View AuroraTuningControls::body() const
{
    AppModel* m = model;
    std::vector<kit::View> groups{switches()};
    if (m->auroraManual) {
        groups.push_back(manualGroup());
    }
    groups.push_back(lookGroups());
    // The look defaults are those of a fresh aurora scene; each setter stores its value.
    const AuroraSceneSettings fresh;
    // `fresh` is captured by value, since it is local to `body` and the action runs later. The
    // reset covers the nine look values and leaves the manual signal, the minutes and the switches
    // as they are.
    groups.push_back(kit::HStack({plainButton("恢复画面默认值",
                                              [m, fresh] {
                                                  m->auroraAltitude = fresh.altitude;
                                                  m->auroraSpan = fresh.span;
                                                  m->auroraFolds = fresh.folds;
                                                  m->auroraChroma = fresh.chroma;
                                                  m->auroraFlow = fresh.flow;
                                                  m->auroraRing = fresh.ring;
                                                  m->auroraLayers = fresh.layers;
                                                  m->auroraRays = fresh.rays;
                                                  m->auroraIntensity = fresh.intensity;
                                              }),
                                  kit::Spacer()})
                         .font(kit::Font::system(11)));
    // Switching manual input on also turns on the preview and the aurora style, so the input has
    // something to drive. Switching it off undoes neither.
    return kit::VStack(kit::HAlign::leading, 18, std::move(groups))
        .font(kit::Font::system(12))
        .foregroundColor(DazirTheme::paper())
        .tint(DazirTheme::sea())
        .onChange<bool>(m->auroraManual.get(), [m](const bool&, const bool& on) {
            if (on) {
                m->auroraPreview = true;
                m->restBreathingStyle = RestBreathingStyle::aurora;
            }
        });
}

} // namespace velmora
