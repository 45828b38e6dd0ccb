/*
 * Builds the world response panel from the model's current policy, preview flag and routed input.
 * The policy decides which rows appear: natural leaves out the device rows, while the automatic
 * policy brings in both the EEG and the body rows. Pickers, toggles and sliders write back through
 * model bindings, and the routed reasons and gains are only displayed. The rows are gathered in
 * two lists, one for the panel and one for its collapsible group; the group's list is finished
 * first and then moved into the panel's, so the order of the appends is the order on screen.
 */
#include "velmora/settings/WorldEcosystemControls.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/LabInfoLine.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cstdio>

namespace velmora {
namespace {

using tessavin::WorldInputPolicy;

// Automatic passes both this test and readsBody, so it shows both sets of rows; natural passes
// neither.
bool readsEEG(WorldInputPolicy policy)
{
    return policy == WorldInputPolicy::eeg || policy == WorldInputPolicy::automatic;
}
bool readsBody(WorldInputPolicy policy)
{
    return policy == WorldInputPolicy::body || policy == WorldInputPolicy::automatic;
}

// The format may use up to three floating-point conversions; arguments it does not use are
// ignored, so a single value needs no padding by the caller. "%.2f" with 0.5 gives "0.50". Text
// beyond 159 bytes is cut, which matters for the Chinese templates, where one character takes
// several bytes.
std::string formatted(const char* format, double a, double b = 0, double c = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

kit::View caption(const std::string& text)
{
    return kit::Text(text)
        .font(kit::Font::system(11))
        .foregroundColor(DazirTheme::muted())
        .fixedSize(false, true);
}

// One status line: the label in a fixed leading column 38 wide, then the value.
kit::View status(const std::string& label, const std::string& value, const std::string& identifier)
{
    using namespace kit;
    // The identifier sits on the value, so a lookup by it finds the changing text and not the
    // fixed label.
    return HStack(VAlign::center, 6,
                  {Text(label).font(Font::system(11)).frame(38, std::nullopt, Alignment::leading()),
                   Text(value).font(Font::system(11)).accessibilityIdentifier(identifier), Spacer()});
}

// A title with its value in equal-width digits above a continuous slider labelled by the title.
kit::View slider(const std::string& title, kit::Binding<double> value, double minimum, double maximum,
                 const char* format, const std::string& identifier)
{
    using namespace kit;
    // The number beside the title is read from the binding while the view is built, so it shows
    // the value of that build. Its identifier is derived from the slider's: "worldPreviewTrend"
    // gives "worldPreviewTrendValue".
    SliderOptions range;
    range.minimum = minimum;
    range.maximum = maximum;
    return VStack(HAlign::leading, 4,
                  {HStack(VAlign::center, std::nullopt,
                          {Text(title).font(Font::system(12)), Spacer(),
                           Text(formatted(format, value.get()))
                               .font(Font::system(12))
                               .monospacedDigit()
                               .accessibilityIdentifier(identifier + "Value")}),
                   Slider(value, range).accessibilityLabel(title).accessibilityIdentifier(identifier)});
}

// The closure holds its own reference to the model and looks up the headband subsystem when
// pressed, not when the panel is built. If that subsystem is absent or is not a HeadbandLiveModel,
// the cast yields null and the press does nothing.
std::function<void()> defaultConsoleOpener(const std::shared_ptr<AppModel>& model)
{
    return [model] {
        if (auto live = std::dynamic_pointer_cast<HeadbandLiveModel>(model->subsystems().muse))
            live->setShowConsole(true);
    };
}

} // namespace

bool WorldEcosystemControls::showsWearWarning(WorldInputPolicy policy, bool previewOn,
                                              const std::string& museState, std::optional<bool> headbandOn)
{
    // Comparing the optional with true treats "no estimate" and "not worn" alike: body policy,
    // preview off, "connected" and an empty estimate give a warning, and only an estimate of true
    // removes it. The state is matched as an exact word, so any other state gives no warning.
    return !previewOn && readsBody(policy) && museState == "connected" && headbandOn != true;
}

kit::View WorldEcosystemControls::body() const
{
    using namespace kit;
    // Both members are copied into locals so that the builder below captures them and not this; it
    // can then run after the panel struct itself is gone.
    const auto model = this->model;
    const Headband headband = this->headband;
    return Component("WorldEcosystemControls", [model, headband](ViewContext& ctx) {
        // The open state belongs to the component, not to the model; the group starts closed.
        auto details = ctx.state<bool>("details", false);
        // Resolved once per build and passed to the text functions. Texts written as pairs go
        // through this flag, while the short info lines go through the translation table with
        // their Chinese source as the key.
        const bool en = L10n::resolvedLanguage() == "en";
        const auto t = [en](const char* english, const char* chinese) {
            return std::string(en ? english : chinese);
        };
        // Policy and preview flag are copied once, so every condition below sees the same pair
        // even though the controls write to the model. The input is a reference into the model and
        // is used only during this build.
        const WorldInputPolicy policy = model->worldInputPolicy;
        const auto& input = model->worldInput.get();
        const bool previewOn = model->worldInputPreview;

        std::vector<View> items{
            Label(t("A world of its own", "海洋自有生命"), "leaf"),
            caption(t("Lanterns drift past, wind brushes old windows, and orbital visitors pass by. No "
                      "device is needed.",
                      "灯瓶来潮、风过旧窗，偶有轨道来客。没有设备，也会发生。")),
            Picker<WorldInputPolicy>(
                t("World response", "世界响应"), modelBinding(model, &AppModel::worldInputPolicy),
                {{WorldInputPolicy::natural, t("Natural", "自然")},
                 {WorldInputPolicy::eeg, t("EEG · Experimental", "EEG · 实验")},
                 {WorldInputPolicy::body, t("Body · Motion and pulse", "身体 · 静动与脉搏")},
                 {WorldInputPolicy::automatic,
                  t("EEG first, allow body fallback", "EEG 优先，允许身体反馈")}},
                PickerStyle::menu)
                .accessibilityIdentifier("worldInputPolicy"),
            HStack(VAlign::center, 6,
                   {Shape::circle()
                        .fill(input.isPreview ? DazirTheme::sand() : DazirTheme::sea())
                        .frame(5, 5)
                        .accessibilityIdentifier(input.isPreview ? "worldSourceDot-preview"
                                                                 : "worldSourceDot-live"),
                    Text(sourceText(input.source, en))
                        .font(Font::system(12))
                        .accessibilityIdentifier("worldSource")}),
        };
        // Under the natural policy no body signal is asked for, so the wear warning, the eye
        // dimming and the device button are all left out.
        if (policy != WorldInputPolicy::natural) {
            items.push_back(LabInfoLine{
                L10n::text("只轻调光、动作与声音；缺失时回到自然"),
                t("Only existing light, motion and sound respond gently. Stillness is not focus, "
                  "and pulse is not emotion. Missing input returns to natural.",
                  "只轻调已有的光、动作与声音。静止不等于专注，脉搏不代表情绪；缺失时回到自然。")});
            // An empty std::function throws when called, so a missing reader is turned into "no
            // estimate", which the warning treats as unconfirmed wear.
            const std::optional<bool> wear = headband.headbandOn ? headband.headbandOn() : std::nullopt;
            // The headband's state is read before the call, whatever the preview flag says, so the
            // muse subsystem must exist whenever the policy is not natural.
            if (showsWearWarning(policy, previewOn, model->subsystems().muse->state(), wear))
                items.push_back(
                    caption(t("Wear status is unconfirmed; personal motion and pulse feedback are not used.",
                              "尚未确认佩戴，不使用本人静动或脉搏反馈。"))
                        .accessibilityIdentifier("wearWarning"));
            // Eye dimming is offered only with EEG or automatic, the policies under which EEG is
            // read.
            if (readsEEG(policy)) {
                items.push_back(Picker<tessavin::EyeDimScope>(
                                    t("Dim the world when eyes seem closed", "闭眼时让世界变暗"),
                                    modelBinding(model, &AppModel::eyeDimScope),
                                    {{tessavin::EyeDimScope::off, t("Off", "关闭")},
                                     {tessavin::EyeDimScope::rest, t("Only while resting", "仅休息时")},
                                     {tessavin::EyeDimScope::restAndWork,
                                      t("While resting and working", "休息与工作时")}},
                                    PickerStyle::menu)
                                    .accessibilityIdentifier("eyeDimScope"));
                items.push_back(
                    LabInfoLine{L10n::text("需要个人睁眼／闭眼参考 · 实验估计"),
                                t("Needs your open- and closed-eye reference first; the estimate is "
                                  "experimental and can be wrong.",
                                  "需要先在信号链路页采集睁眼与闭眼参考；闭眼估计是实验估计，可能出错。")});
            }
            // An opener handed in by the owner wins; otherwise the button falls back to the
            // model's own headband.
            const auto open = headband.openConsole ? headband.openConsole : defaultConsoleOpener(model);
            items.push_back(Button(t("Open device and quality panel", "打开设备与质量面板"), open)
                                .buttonStyle(DazirButtonStyle{false})
                                .accessibilityIdentifier("openMuseConsole"));
        }
        // Outside the policy block, so this line also appears under the natural policy.
        items.push_back(
            LabInfoLine{L10n::text("头带每次手动连接；未连接时世界保持自然"),
                        t("World response, signal source, aurora following and eye dimming are remembered. "
                          "You connect the "
                          "headband yourself each time. Without it every round stays natural and the world "
                          "reads no physiological "
                          "signal; the working aurora, when on, follows only the round's declared length.",
                          "世界响应、信号来源、极光跟随与闭眼变暗会被记住；头带每次由你手动连接。没有连接时每"
                          "一轮都保持自然，"
                          "世界不读取生理信号；工作极光打开时只跟随本轮声明的时长。")});

        // Rows of the collapsible group, built whether or not it is open. The three gains must
        // stay in the order light, motion, sound, because both templates take them by position: 1,
        // 0.5 and 1.25 read "Local light 1.00× · Motion 0.50× · Sound 1.25×".
        std::vector<View> inner{
            Text(reasonText(input.reason, en)).font(Font::system(12)).accessibilityIdentifier("worldReason"),
            Text(formatted(en ? "Local light %.2f× · Motion %.2f× · Sound %.2f×"
                              : "局部光 %.2f× · 动作 %.2f× · 音量 %.2f×",
                           input.localGlowGain, input.motionGain, input.audioGain))
                .font(Font::system(11))
                .monospacedDigit()
                .accessibilityIdentifier("worldGains"),
        };
        // The reason above is the overall one; these rows give each signal's own reason, so under
        // automatic an EEG problem can be seen beside a usable pulse.
        if (readsEEG(policy))
            inner.push_back(status("EEG", reasonText(input.eegReason, en), "worldEEGStatus"));
        if (readsBody(policy)) {
            inner.push_back(
                status(t("Motion", "静动"), reasonText(input.motionReason, en), "worldMotionStatus"));
            inner.push_back(
                status(t("Pulse", "脉搏"), reasonText(input.pulseReason, en), "worldPulseStatus"));
        }
        inner.push_back(Divider());
        // Offered under every policy, so the preview can be on while the policy is natural; the
        // hint further down covers that case.
        inner.push_back(Toggle(t("Preview synthetic inputs", "合成输入试映"),
                               modelBinding(model, &AppModel::worldInputPreview))
                            .accessibilityIdentifier("worldInputPreview"));
        // Everything in this block acts on the synthetic input and disappears once a build sees
        // the preview switched off.
        if (previewOn) {
            inner.push_back(
                caption(t("Preview pauses encounter time and writes no physiology or discovery records. Live "
                          "input is checked anew when preview ends.",
                          "试映暂停自然来访计时，不写生理或发现记录。退出后重新等待有效输入。")));
            using Fault = WorldInputPreview::Fault;
            inner.push_back(Picker<Fault>(t("Preview data state", "试映数据状态"),
                                          modelBinding(model, &AppModel::worldPreviewFault),
                                          {{Fault::clean, t("Normal input", "正常输入")},
                                           {Fault::disconnected, t("Disconnected", "断开连接")},
                                           {Fault::eegRejected, t("EEG rejected", "EEG 质量不足")},
                                           {Fault::motionStale, t("Stale motion", "运动数据过期")},
                                           {Fault::pulseMissing, t("No valid pulse", "无有效脉搏")},
                                           {Fault::stale, t("All samples stale", "全部样本过期")}},
                                          PickerStyle::menu)
                                .accessibilityIdentifier("worldPreviewFault"));
            // With the natural policy neither group of synthetic controls below is added, so this
            // hint tells the user what to choose to get them.
            if (policy == WorldInputPolicy::natural)
                inner.push_back(caption(
                    t("Choose EEG or body input to test a response.", "选择 EEG 或身体来源来测试响应。")));
            // The two groups are tested separately, not as alternatives: automatic gets the trend
            // slider as well as the movement and pulse controls.
            if (readsEEG(policy)) {
                inner.push_back(slider(t("Relative trend (synthetic)", "相对趋势（合成）"),
                                       modelBinding(model, &AppModel::worldPreviewTrend), 0, 1, "%.2f",
                                       "worldPreviewTrend"));
                inner.push_back(caption(t("Requires 10 seconds of new windows, then changes gradually.",
                                          "需要 10 秒新窗口，随后缓慢过渡。")));
            }
            if (readsBody(policy)) {
                inner.push_back(Toggle(t("Simulate movement", "模拟身体在动"),
                                       modelBinding(model, &AppModel::worldPreviewMoving))
                                    .accessibilityIdentifier("worldPreviewMoving"));
                // The slider is continuous between 45 and 130 but its label is rounded: 72.6 reads
                // "73 bpm" while the model keeps the fraction.
                inner.push_back(slider(t("Pulse rate (synthetic)", "脉率（合成）"),
                                       modelBinding(model, &AppModel::worldPreviewPulse), 45, 130, "%.0f bpm",
                                       "worldPreviewPulse"));
                inner.push_back(
                    caption(t("Stillness requires 15 continuous seconds. The light rhythm is artistic, not "
                              "beat-by-beat synchronization.",
                              "静止需连续 15 秒；光的节奏是艺术响应，不是逐心搏同步。")));
            }
            // Clears the same flag as the toggle above, so either control ends the preview. The
            // policy and the synthetic values are not reset here. The closure holds its own
            // reference to the model, which keeps it alive until the press.
            inner.push_back(
                Button(t("End preview", "结束试映"), [model] { model->worldInputPreview = false; })
                    .buttonStyle(DazirButtonStyle{false})
                    .accessibilityIdentifier("endWorldPreview"));
        }
        // Placed after the preview block, so the routed input's version shows with the preview on
        // or off.
        inner.push_back(
            Text(std::string(input.version())).font(Font::system(9)).foregroundColor(DazirTheme::muted()));
        // The group takes over the rows by move, so anything meant for it must be appended before
        // this point. Its open state is written through the component's binding, which lets it
        // outlast a rebuild of the rows.
        items.push_back(
            DisclosureGroup(Text(t("Source and preview", "来源与试映")).foregroundColor(DazirTheme::sea()),
                            details.binding(),
                            VStack(HAlign::leading, 12, std::move(inner)).padding(EdgeInsets{10, 0, 0, 0}))
                .accessibilityIdentifier("worldSourceDetails"));
        return VStack(HAlign::leading, 12, std::move(items)).foregroundColor(DazirTheme::paper());
    });
}

} // namespace velmora
