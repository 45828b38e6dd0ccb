/*
 * Builds the lab's single scrolling card from the model's current values. body() starts with the
 * source picker, lets `useMuse` choose between the headband rows and the demo rows, then adds the
 * rows common to both: world response, aurora, focus growth and the evolution preview. The
 * controls write through bindings to the model, and rows that depend on a setting are left out of
 * the list instead of being disabled. Because the choice of rows is made while body() runs, a
 * changed setting shows its rows only once the panel is built again.
 */
#include "velmora/lab/LabPanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/SensorFault.hpp"
#include "tessavin/headband/SensorMode.hpp"
#include "tessavin/headband/SensorQuality.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/SignalWaveform.hpp"
#include "velmora/settings/FocusGrowthToggle.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/settings/WorldEcosystemControls.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <limits>

namespace velmora {

const kit::EnvironmentKey<std::function<kit::View()>> labCloseButton{};

namespace {

using tessavin::SensorFault;
using tessavin::SensorMode;

constexpr double panelMaxWidth = std::numeric_limits<double>::infinity();

// Text that may be long goes through here: its width follows the column while its height stays
// whole, so a longer translation wraps onto more lines instead of being cut.
kit::View line(const std::string& text, double size, const kit::Color& colour)
{
    return kit::Text(text).font(kit::Font::system(size)).foregroundColor(colour).fixedSize(false, true);
}

kit::View divider()
{
    return kit::Divider().overlay(kit::Shape::rectangle().fill(DazirTheme::line()));
}

kit::View unitSlider(kit::Binding<double> value)
{
    return kit::Slider(value, {.minimum = 0, .maximum = 1, .step = std::nullopt, .onEditingChanged = {}})
        .tint(DazirTheme::sea());
}

// A row per case, each showing its label in the interface language; the rows are rebuilt when the
// language changes.
template <class T, std::size_t N>
kit::View casePicker(const char* title, kit::Binding<T> selection, const std::array<T, N>& cases)
{
    std::vector<std::pair<T, std::string>> rows;
    for (const T value : cases) {
        // The unqualified label(value) depends on T, so each enum brings its own overload when the
        // template is instantiated. A new case type needs such a label() as well as an array of
        // its cases.
        rows.emplace_back(value, L10n::resolveStatus(label(value)));
    }
    return kit::Picker<T>(L10n::text(title), selection, std::move(rows), kit::PickerStyle::menu)
        .font(kit::Font::system(11))
        .id(L10n::resolvedLanguage());
}

} // namespace

kit::View LabPanel::consoleButton(const char* title, bool prominent) const
{
    // The action holds a plain pointer and does not keep the model alive, so the model must
    // outlive the button.
    AppModel* m = model.get();
    return kit::Button(L10n::text(title), [m] { m->setShowConsole(true); })
        .buttonStyle(DazirButtonStyle{prominent});
}

kit::View LabPanel::sourcePicker() const
{
    // The two rows stand for the values of `useMuse` itself: true is the headband, false the demo.
    // body() branches on the same field, so this choice decides which group follows.
    return kit::Picker<bool>(L10n::text("信号来源"), modelBinding(model, &AppModel::useMuse),
                             {{true, L10n::text("真实 Muse")}, {false, L10n::text("无设备 / 演示")}},
                             kit::PickerStyle::segmented)
        .id(L10n::resolvedLanguage());
}

void LabPanel::appendHeadbandGroup(std::vector<kit::View>& items) const
{
    if (parts.connectionCard) {
        items.push_back(parts.connectionCard());
    }
    if (parts.console) {
        items.push_back(consoleButton("打开传感器与训练", true));
    }
}

// Called only while the sensor mode is not off. Trace, quality and message show in every such
// mode; the intensity slider and the fault picker are added for the synthetic mode alone.
kit::View LabPanel::syntheticBlock() const
{
    const AppModel& m = *model;
    const tessavin::SensorPreview& preview = m.sensorPreview;
    std::vector<kit::View> items{
        line(L10n::text("合成演示 · 非真实脑电"), 11, DazirTheme::sand()),
        kit::View(SignalWaveform{preview.waveform})
            .frame(kit::FrameBounds{.maxWidth = panelMaxWidth, .minHeight = 55, .maxHeight = 55}),
        line(L10n::text(label(preview.quality)), 10, DazirTheme::muted()),
    };
    if (m.sensorMode.get() == SensorMode::synthetic) {
        items.push_back(kit::Text(L10n::text("模拟环境强度")).font(kit::Font::system(11)));
        items.push_back(unitSlider(modelBinding(model, &AppModel::demoIntensity)));
        items.push_back(casePicker("故障场景", modelBinding(model, &AppModel::sensorFault),
                                   tessavin::allSensorFaultCases()));
    }
    // The message goes through resolveStatus() because it may be assembled at run time and so need
    // not be a table key as a whole; the quality label above is looked up directly.
    items.push_back(line(L10n::resolveStatus(preview.message), 10, DazirTheme::muted()));
    return kit::VStack(kit::HAlign::leading, 8, std::move(items));
}

void LabPanel::appendDemoGroup(std::vector<kit::View>& items) const
{
    items.push_back(
        casePicker("演示来源", modelBinding(model, &AppModel::sensorMode), tessavin::allSensorModeCases()));
    // Off leaves the mode picker as the way back, and the training button below still shows when
    // the console exists.
    if (model->sensorMode.get() != SensorMode::off) {
        items.push_back(syntheticBlock());
    }
    if (parts.console) {
        items.push_back(consoleButton("无设备呼吸 / 计时训练", false));
    }
}

kit::View LabPanel::body() const
{
    std::vector<kit::View> items{kit::Text(L10n::text("LAB / 仅在这里看数据")).modifier(eyebrow),
                                 sourcePicker()};
    if (model->useMuse) {
        appendHeadbandGroup(items);
    } else {
        appendDemoGroup(items);
    }
    // From here on the rows are the same for both sources.
    items.push_back(divider());
    // The world response's wear warning reads the headband's own wear estimate.
    WorldEcosystemControls::Headband headband;
    // The function asks at each call and not once now, so it follows a pipeline that appears or
    // goes later. An empty result means that there is no pipeline or that the analyzer has no
    // estimate; neither may be read as "not worn". It holds its own share of the model.
    headband.headbandOn = [m = model]() -> std::optional<bool> {
        const tessavin::MuseSignalPipeline* pipeline = m->subsystems().muse->signalPipeline();
        return pipeline ? pipeline->analyzer().snapshot().headbandOn : std::nullopt;
    };
    items.push_back(WorldEcosystemControls{model, headband});
    items.push_back(
        kit::Toggle(L10n::text("工作时显示极光"), modelBinding(model, &AppModel::auroraFollowsFeedback))
            .font(kit::Font::system(12)));
    items.push_back(
        line(L10n::resolveStatus(model->auroraInputLabel()), 11, DazirTheme::sea()).lineSpacing(3));
    items.push_back(FocusGrowthToggle{model});
    items.push_back(divider());
    items.push_back(
        kit::Toggle(L10n::text("预览海洋的未来"), modelBinding(model, &AppModel::previewEvolution))
            .font(kit::Font::system(12)));
    // The slider for the previewed value exists only while the preview is on; the note under it
    // goes with it.
    if (model->previewEvolution) {
        items.push_back(unitSlider(modelBinding(model, &AppModel::evolutionValue)));
        items.push_back(line(L10n::text("仅预览视觉，不写入任务或生活记录。"), 10, DazirTheme::sand()));
    }
    items.push_back(line(L10n::text("原始记录默认关闭，可在信号链路页主动开启。数据仅保存在本机。"), 10,
                         DazirTheme::muted())
                        .lineSpacing(4));
    // Taller than its room, the card scrolls; the scroll view's edge would cut it straight across, so the
    // part in sight keeps the card's round corners. Its bar, beside the card, shows that more lies below (a
    // fade at the edge would dissolve the card's own corners with its content).
    kit::View card = dazirPanel(kit::VStack(kit::HAlign::leading, 18, std::move(items)));
    // The close button comes from the environment, which is reached through the context a
    // component is given when it is built; body() has none, hence the wrapper. The overlay is put
    // on the card before the scroll view takes it in, which is what makes the button scroll along.
    card = kit::Component("LabPanelClose", [card](kit::ViewContext& ctx) {
        const auto& close = ctx.environment().get(labCloseButton);
        return close ? card.overlay(close(), kit::Alignment::topTrailing()) : card;
    });
    return kit::ScrollView(card)
        .scrollIndicators(kit::ScrollIndicatorVisibility::visible)
        .clipShape(kit::Shape::roundedRectangle(23, kit::CornerStyle::continuous))
        .tint(DazirTheme::sea())
        .accessibilityIdentifier("labPanel");
}

} // namespace velmora
