// Practice: a few timed minutes in one of five modes, with or without the headband. The page counts down,
// offers one calm line from the live data and, for the sensor modes, how much of the time data was
// received, usable and interpretable; it never scores. Its only state is the headband model's session.
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/dashboard/BreathingMark.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/settings/ModelBinding.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using tessavin::BiofeedbackMode;

// Written to the sheet's tab binding when a practice is finished by hand. It must stay equal to
// the tab value of the records page, so reordering the pages means changing it too.
constexpr int recordsPage = 3;

} // namespace

// Returns text that is already translated. The timer case leaves the switch and shares the general
// wording with a value outside the enumeration, so the result is never empty for want of a
// matching case.
std::string MuseLabSheet::trainingGuidance(BiofeedbackMode mode)
{
    switch (mode) {
    case BiofeedbackMode::mind:
        return L10n::text(
            "舒适坐好，留意声音、呼吸或眼前的任务。脑电帮助观察变化；走神时，轻轻回到选定的事情。");
    case BiofeedbackMode::body:
        return L10n::text("让肩膀松下来，找一个能自然停留的坐姿。头带的加速度与角速度会提示明显头动。");
    case BiofeedbackMode::heart:
        return L10n::text("安静感受身体。可以观察光学脉搏的节奏，无需让心率达到某个目标。");
    case BiofeedbackMode::breath:
        return L10n::text("自然地吸气、呼气。圆环只作陪伴，不必跟随，不需要深呼吸或屏息。");
    case BiofeedbackMode::timer:
        break;
    }
    return L10n::text("选几分钟留给自己。没有目标值、没有成绩，也可以只是看着海洋。");
}

// Stale motion data say nothing about moving, whatever their last flag held.
std::string MuseLabSheet::bodyPracticeLine(const tessavin::PhysiologyMotion& motion)
{
    if (!motion.isFresh) {
        return L10n::text("可以感受坐姿，等头带数据回来。");
    }
    return L10n::text(motion.moving ? "注意到身体在动，轻轻安顿下来。" : "此刻，头部较静稳。");
}

// A valid window without a candidate value shows 0 rather than nothing: the window itself is the news.
std::string MuseLabSheet::heartPracticeLine(const tessavin::PhysiologyPulse& pulse)
{
    if (!pulse.isValid) {
        return L10n::text("安静等待可用的脉搏窗口");
    }
    return filled("候选脉搏 %.0f bpm", "%.0f", fixed(pulse.candidateBPM.value_or(0), 0));
}

// Decided by isCollecting alone, so an idle baseline gets the same title whether or not one was
// finished before. With 12.7 clean seconds the title reads "校准中 · 12 / 32 秒". The 32 is part of
// the translated text and not taken from the calibration, so a different requirement means
// changing this string as well.
std::string MuseLabSheet::baselineButtonTitle(const tessavin::PhysiologyCalibration& calibration)
{
    if (!calibration.isCollecting) {
        return L10n::text("建立本次基线");
    }
    return L10n::format("校准中 · {0} / 32 秒", labWholeText(calibration.cleanSeconds));
}

// The same action as the overview's: a new baseline, journaled. It needs live EEG and cannot be pressed
// again while a baseline is being collected.
kit::View MuseLabSheet::baselineButton() const
{
    HeadbandLiveModel* muse = muse_.get();
    // Title and disabled state come from this one calibration, so a button that shows progress is
    // also one that cannot be pressed.
    const auto& calibration = snapshotOf(*muse).calibration;
    return kit::Button(baselineButtonTitle(calibration), [muse] { muse->calibrate(); })
        .buttonStyle(DazirButtonStyle{false})
        .disabled(!realEEGArriving(*muse) || calibration.isCollecting)
        .accessibilityIdentifier("trainingBaseline");
}

// The pickers write the next practice's mode and length; the note follows the chosen mode at once.
std::vector<kit::View> MuseLabSheet::trainingIdle() const
{
    HeadbandLiveModel* muse = muse_.get();
    // Read directly for the two notes below, while the picker goes through its binding. Both end
    // at the same model value, so the guidance cannot describe another mode than the one selected.
    const BiofeedbackMode selected = muse->selectedTrainingMode();
    kit::Binding<BiofeedbackMode> mode{
        [muse] { return muse->selectedTrainingMode(); },
        [muse](BiofeedbackMode chosen) { muse->setSelectedTrainingMode(chosen); }};
    std::vector<std::pair<BiofeedbackMode, std::string>> modes;
    for (const auto each : tessavin::allBiofeedbackModeCases()) {
        modes.emplace_back(each, L10n::resolveStatus(tessavin::label(each), 0));
    }
    // The length is kept as a double number of minutes. The offered values are small whole numbers
    // that a double holds exactly, so matching the stored length against the choices involves no
    // rounding.
    kit::Binding<double> minutes{[muse] { return muse->trainingMinutes(); },
                                 [muse](double chosen) { muse->setTrainingMinutes(chosen); }};
    std::vector<std::pair<double, std::string>> lengths;
    // Each std::pair turns its literal into a plain character pointer. The entries therefore share
    // one type although the texts differ in length, which the braced list in this loop requires.
    for (const auto& [value, title] : {std::pair{3.0, "3 分钟"}, std::pair{5.0, "5 分钟"},
                                       std::pair{10.0, "10 分钟"}, std::pair{20.0, "20 分钟"}}) {
        lengths.emplace_back(value, L10n::text(title));
    }
    // The start button has no condition, since a practice may begin without a headband. The note
    // under it uses the same accountsCoverage test as the running page and the record card, so
    // what it promises to record matches what they show later.
    return {
        kit::Picker<BiofeedbackMode>(L10n::text("练习"), mode, std::move(modes), kit::PickerStyle::menu)
            .id(L10n::resolvedLanguage()),
        kit::Picker<double>(L10n::text("时长"), minutes, std::move(lengths), kit::PickerStyle::menu),
        note(trainingGuidance(selected), 13, DazirTheme::muted(), 7)
            .accessibilityIdentifier("trainingGuidance"),
        kit::Button(L10n::text("开始这次练习"), [muse] { muse->startTraining(); })
            .buttonStyle(DazirButtonStyle{true}),
        note(L10n::text(tessavin::accountsCoverage(selected)
                            ? "无设备也能开始。收到数据、质量可用和可解释趋势分别记录，不评价练习好坏。"
                            : "这项练习不需要头带，按实际练习时长记录。"),
             11, DazirTheme::muted(), 5)
            .accessibilityIdentifier("trainingNote"),
    };
}

// Missing live data never blocks a practice: each line falls back to a calm waiting text.
std::vector<kit::View> MuseLabSheet::practiceMiddle(BiofeedbackMode mode) const
{
    // Returns the views that trainingRunning places between the countdown and its buttons. All
    // live values below come from this one snapshot.
    const auto& s = snapshotOf(*muse_);
    switch (mode) {
    // Reads no sensor data: the mark receives only the reduced motion setting, in line with its
    // caption that it does not monitor breathing.
    case BiofeedbackMode::breath:
        return {BreathingMark{model_->reducedMotion.get()},
                kit::Text(L10n::text("动画是温和的节拍提示，按自己的自然呼吸即可；不是呼吸监测。"))
                    .font(kit::Font::system(12))
                    .foregroundColor(DazirTheme::muted())
                    .fixedSize(false, true)};
    case BiofeedbackMode::body:
        return {kit::Text(bodyPracticeLine(s.motion))
                    .font(kit::Font::system(16, kit::FontWeight::light))
                    .foregroundColor(DazirTheme::sea())
                    .accessibilityIdentifier("bodyPracticeLine")};
    // The reason is shown under the line whether or not the pulse window is valid, so it also
    // accompanies a displayed candidate value.
    case BiofeedbackMode::heart:
        return {kit::Text(heartPracticeLine(s.pulse))
                    .font(kit::Font::system(18, kit::FontWeight::light))
                    .foregroundColor(DazirTheme::sea())
                    .accessibilityIdentifier("heartPracticeLine"),
                note(L10n::resolveStatus(s.pulse.reason, 0), 11, DazirTheme::muted(), 4)};
    // The braces give the local list its own scope. Without them the timer label further down
    // would jump past its initialisation, which C++ does not allow.
    case BiofeedbackMode::mind: {
        std::vector<kit::View> items{
            kit::HStack(
                kit::VAlign::top, 12,
                {estimateCard("Mind", L10n::text("α 相对趋势"), s.mind, L10n::text("非 Muse 官方平静度")),
                 estimateCard("Focus", L10n::text("β 相对趋势"), s.focus, L10n::text("非专注百分比"))}),
            note(signalReasonLine(s), 12, DazirTheme::sand(), 4)
                .accessibilityIdentifier("trainingSignalReason"),
            note(L10n::text("只观察它的变化，不需要追逐更高的数值。"), 12, DazirTheme::muted()),
        };
        // The button stays during collection, disabled and showing its progress, and goes away
        // once the baseline is ready. During a practice there is thus no way on this page to
        // discard a finished baseline.
        if (!s.calibration.isReady) {
            items.push_back(baselineButton());
        }
        return items;
    }
    // A plain timer has nothing to observe, so it adds no views and the page goes straight from
    // the countdown to the buttons.
    case BiofeedbackMode::timer:
        break;
    }
    return {};
}

// Finishing opens the records page, where the new summary is the first card; a practice that runs out is
// finished by the model's tick and leaves the page where it is.
std::vector<kit::View> MuseLabSheet::trainingRunning(const ViewState& state) const
{
    HeadbandLiveModel* muse = muse_.get();
    const auto& training = muse->training();
    // The mode is optional. Without one the page uses the generic title, the timer's empty middle
    // and the elapsed time line, so each use below has its own fallback.
    const auto mode = training.mode();
    // The remaining time is held at zero, because elapsed time may pass the plan before the
    // session is finished. With 300 seconds planned, 120 elapsed leaves 180, and 301 elapsed shows
    // 0 instead of -1.
    std::vector<kit::View> items{
        kit::Text(mode ? L10n::resolveStatus(tessavin::label(*mode), 0) : L10n::text("练习"))
            .modifier(eyebrow)
            .accessibilityIdentifier("trainingMode"),
        kit::Text(timeText(std::max(training.plannedDuration() - training.elapsedSeconds(), 0.0)))
            .font(kit::Font::system(60, kit::FontWeight::ultraLight, kit::FontDesign::monospaced))
            .accessibilityIdentifier("trainingRemaining"),
    };
    // The returned list lives until the loop ends, so its views can be moved out instead of
    // copied.
    for (auto& view : practiceMiddle(mode.value_or(BiofeedbackMode::timer))) {
        items.push_back(std::move(view));
    }
    // The button's action takes a copy of the binding. It must not capture the state parameter by
    // reference, as the press comes after this method has returned.
    const kit::Binding<int> tab = state.tab;
    items.push_back(kit::HStack(kit::VAlign::center, std::nullopt,
                                {kit::Button(L10n::text(training.isPaused() ? "继续练习" : "暂停"),
                                             [muse] { muse->toggleTrainingPause(); })
                                     .buttonStyle(DazirButtonStyle{false}),
                                 kit::Button(L10n::text("结束并留下记录"), [muse, tab] {
                                     // The practice is finished before the page changes, so the
                                     // records page is not opened while the session is still
                                     // running.
                                     muse->finishTraining();
                                     tab.set(recordsPage);
                                 }).buttonStyle(DazirButtonStyle{true})}));
    // The live seconds go in the same order as in the saved record's card: received, valid,
    // interpreted, then the reasons. Keep both calls alike, or the two pages would describe one
    // practice differently.
    if (mode && tessavin::accountsCoverage(*mode)) {
        items.push_back(coverageSummary(training.receivedSeconds(), training.validSeconds(),
                                        training.interpretedSeconds(), training.reasonSeconds()));
    } else {
        // This line counts up while the large figure counts down. It is also the branch taken when
        // no mode is known.
        items.push_back(
            kit::Text(L10n::format("已练习 {0} · 无需传感器", timeText(training.elapsedSeconds())))
                .font(kit::Font::system(11))
                .foregroundColor(DazirTheme::muted())
                .accessibilityIdentifier("trainingElapsed"));
    }
    return items;
}

kit::View MuseLabSheet::trainingContent(const ViewState& state) const
{
    std::vector<kit::View> items{
        kit::Text(L10n::text("留几分钟，感受当下。")).font(DazirTheme::displayFont(25))};
    // A paused session must still count as running, because the button that resumes it is built
    // only by trainingRunning. Each branch returns a fresh list, so moving its views out leaves
    // nothing behind that others use.
    for (auto& view : muse_->training().isRunning() ? trainingRunning(state) : trainingIdle()) {
        items.push_back(std::move(view));
    }
    items.push_back(rule());
    // Placed after the branch, so the sound switch is available both before and during a practice.
    // It writes an AppModel setting and not part of the session, so finishing a practice here does
    // not reset it.
    items.push_back(kit::Toggle(L10n::text("轻柔海浪声"), modelBinding(model_, &AppModel::soundEnabled)));
    items.push_back(note(L10n::text("声音默认关闭。当前为本地合成海浪；不会播放 Muse 的专有音频或引导内容。"),
                         10, DazirTheme::muted(), 4));
    return kit::VStack(kit::HAlign::leading, 20, std::move(items)).font(kit::Font::system(12));
}

} // namespace velmora
