// Motion and optics: what the headband reports about the body rather than the brain, each number with
// the sentence that says what it is not.
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {
namespace {

// Both the step between rows and the number of cells in each row, so the two loops of the optics
// group stay in agreement.
constexpr std::size_t opticsColumns = 4;

// Lets a cell grow without limit, so the cells of a row share its width and line up in columns,
// with the content held at the leading edge; the small minimum lets them shrink on a narrow page.
kit::View wide(kit::View view)
{
    return view.frame(
        kit::FrameBounds{.minWidth = 10, .maxWidth = unbounded, .alignment = kit::Alignment::leading()});
}

// A headline on the left and its reading on the right, in sea.
kit::View readingRow(const std::string& title, const std::string& value, const std::string& identifier)
{
    // The identifier sits on the value alone, so a lookup by it yields the reading without the
    // title.
    return kit::HStack(kit::VAlign::center, std::nullopt,
                       {kit::Text(title).font(kit::Font::system(16)), kit::Spacer(),
                        kit::Text(value)
                            .font(mono(24, kit::FontWeight::light))
                            .foregroundColor(DazirTheme::sea())
                            .accessibilityIdentifier(identifier)});
}

} // namespace

// The stream name serves three purposes: it finds the sample, selects the rate line, and prefixes
// the identifiers, as in "accel.x" and "accel.rate". Renaming a stream therefore changes all
// three.
kit::View MuseLabSheet::vectorCard(const std::string& title, const std::string& stream,
                                   const std::string& unit) const
{
    static constexpr std::array<const char*, 3> axes{"x", "y", "z"};
    const auto& latest = muse_->latest();
    const auto values = latest.find(stream);
    std::vector<kit::View> cells;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        std::string value = "—";
        // The order of the tests matters: the stream must be present before its sample is
        // measured, and the sample long enough before its entry is read. A missing stream, a short
        // sample and an empty entry all keep the dash, so the card has three cells in every case.
        // A value that is present but not finite also becomes a dash, inside fixed.
        if (values != latest.end() && i < values->second.size() && values->second[i]) {
            value = fixed(*values->second[i], 3);
        }
        cells.push_back(wide(kit::Text(std::string(axes[i]) + "  " + value + " " + unit)
                                 .font(mono(12))
                                 .accessibilityIdentifier(stream + "." + axes[i])));
    }
    return kit::VStack(kit::HAlign::leading, 10,
                       {kit::HStack(kit::VAlign::center, std::nullopt,
                                    {kit::Text(title), kit::Spacer(),
                                     kit::Text(rateLabel(stream))
                                         .font(kit::Font::system(9))
                                         .foregroundColor(DazirTheme::muted())
                                         .accessibilityIdentifier(stream + ".rate")}),
                        kit::HStack(kit::VAlign::center, std::nullopt, std::move(cells))})
        .padding(14)
        .background(
            kit::Shape::roundedRectangle(10, kit::CornerStyle::continuous).fill(kit::Color::white(0.035)));
}

// The readings round to the nearest whole number, as the format of the page does: 71.6 bpm reads 72.
std::string MuseLabSheet::pulseReading(const tessavin::PhysiologyPulse& pulse)
{
    // Validity decides, not the presence of a number: a candidate of 71.6 in a pulse marked
    // invalid still reads as a dash.
    return pulse.isValid ? labWholeText(pulse.candidateBPM.value_or(0), LabRounding::nearest) + " bpm"
                         : "— bpm";
}

std::optional<std::string> MuseLabSheet::pulseVariability(const tessavin::PhysiologyPulse& pulse)
{
    // An empty result makes pulseGroup leave the line out altogether, where the pulse and oxygen
    // readings keep their row and show a dash.
    if (!pulse.prvRMSSDMilliseconds) {
        return std::nullopt;
    }
    return "PPG-derived PRV · RMSSD " + labWholeText(*pulse.prvRMSSDMilliseconds, LabRounding::nearest) +
           " ms";
}

std::string MuseLabSheet::oxygenReading(const tessavin::PhysiologySpO2& spo2)
{
    // The value is already a percentage and is not multiplied, unlike the usable share in the
    // details, which is a fraction. A reading not marked valid shows a dash whatever number it
    // carries.
    return spo2.isValid ? labWholeText(spo2.percent.value_or(0), LabRounding::nearest) + "%" : "—";
}

// The pulse candidate with its curve and the pulse-rate variability, then the blood-oxygen slot; the
// variability shows whenever the analysis has one, also beside a pulse it does not vouch for.
kit::View MuseLabSheet::pulseGroup() const
{
    // Pulse, variability, oxygen and their reasons are read from this one snapshot, so they
    // describe the same analysis result. The curve comes from the model separately.
    const auto& s = muse_->pipeline().analyzer().snapshot();
    std::vector<kit::View> items{
        readingRow(L10n::text("候选脉搏"), pulseReading(s.pulse), "pulseValue"),
        waveform(muse_->opticalWaveform(), std::nullopt)
            .frame(kit::FrameBounds{.maxWidth = unbounded, .minHeight = 80, .maxHeight = 80}),
        note(L10n::resolveStatus(s.pulse.reason, 0), 11, DazirTheme::muted()),
    };
    // Added after the pulse's reason and before the oxygen row, so the line stays with the pulse
    // it belongs to; the order of these pushes is the order on the page.
    if (const auto variability = pulseVariability(s.pulse)) {
        items.push_back(kit::Text(*variability).font(mono(11)).accessibilityIdentifier("pulseVariability"));
    }
    items.push_back(readingRow("SpO₂", oxygenReading(s.spo2), "spo2Value"));
    items.push_back(note(L10n::resolveStatus(s.spo2.reason, 0), 11, DazirTheme::muted()));
    return kit::VStack(kit::HAlign::leading, 18, std::move(items));
}

// Only a headband that streams raw optics has this group; a sensor the sample left out reads "缺失".
kit::View MuseLabSheet::opticsGroup() const
{
    // The test is whether the latest samples hold an optics entry, not which headband model is
    // connected. An entry with no values still shows the title and the note, with no rows between
    // them.
    const auto& latest = muse_->latest();
    const auto optics = latest.find("optics");
    if (optics == latest.end()) {
        return kit::EmptyView();
    }
    const auto& values = optics->second;
    std::vector<kit::View> rows;
    // Each pass builds one row. Six values give two rows: the first holds OPTICS1 to OPTICS4, the
    // second OPTICS5, OPTICS6 and two blank cells.
    for (std::size_t start = 0; start < values.size(); start += opticsColumns) {
        std::vector<kit::View> cells;
        for (std::size_t i = start; i < start + opticsColumns; ++i) {
            // Blank cells fill up the last row. Without them its few cells would spread over the
            // whole width and no longer stand under the columns above.
            if (i >= values.size()) {
                cells.push_back(wide(kit::EmptyView()));
                continue;
            }
            // An empty entry gets the word for missing, while a number that is not finite goes
            // through fixed and reads as a dash with the unit. Labels count from one, so the value
            // at position 2 is OPTICS3.
            const std::string value = values[i] ? fixed(*values[i], 3) + " µA" : L10n::text("缺失");
            cells.push_back(wide(kit::VStack(kit::HAlign::leading, 4,
                                             {kit::Text("OPTICS" + std::to_string(i + 1))
                                                  .font(mono(8))
                                                  .foregroundColor(DazirTheme::muted()),
                                              kit::Text(value).font(mono(10)).accessibilityIdentifier(
                                                  "optics." + std::to_string(i + 1))})));
        }
        rows.push_back(kit::HStack(kit::VAlign::center, 8, std::move(cells)));
    }
    return kit::VStack(kit::HAlign::leading, 18,
                       {kit::Text(L10n::format("Athena 原始光学 · {0}", rateLabel("optics")))
                            .font(kit::Font::system(11)),
                        kit::VStack(kit::HAlign::leading, 10, std::move(rows)),
                        note(L10n::text("这些是传感器电流，不是脑氧百分比、HbO/HbR 或剩余脑力。"), 10,
                             DazirTheme::muted())})
        .accessibilityIdentifier("opticsGroup");
}

kit::View MuseLabSheet::bodyContent() const
{
    // Freshness is asked first, so a moving flag left from old data is not shown as the current
    // state. The chosen text is still a key here and is translated where it is displayed.
    const auto& motion = muse_->pipeline().analyzer().snapshot().motion;
    const char* state = !motion.isFresh ? "等待新鲜 IMU" : motion.moving ? "有明显头部运动" : "当前较静稳";
    // The stream names given to the cards must match the keys of the model's latest samples,
    // otherwise a card shows only dashes. The optics group comes last and may be empty, which
    // leaves the rest of the page as it is.
    return kit::VStack(
        kit::HAlign::leading, 18,
        {kit::HStack(kit::VAlign::center, std::nullopt,
                     {kit::Text(L10n::text("头部运动")).font(kit::Font::system(16)), kit::Spacer(),
                      kit::Text(L10n::text(state))
                          .font(kit::Font::system(12))
                          .foregroundColor(DazirTheme::sea())
                          .accessibilityIdentifier("motionState")}),
         vectorCard(L10n::text("加速度"), "accel", "g"), vectorCard(L10n::text("陀螺仪"), "gyro", "°/s"),
         note(L10n::text("陀螺仪显示角速度，未积分成绝对朝向。运动会暂停脑电解释；静稳不等于专注。"), 10,
              DazirTheme::muted(), 4),
         rule(), pulseGroup(),
         note(L10n::text("来自光学脉搏的实验估计，不是 ECG 心率或 HRV。Athena 当前使用 OPTICS3 "
                         "作为候选脉搏通道；原始光学流尚未完成双波长映射、SpO₂ "
                         "标定和参考血氧仪对照，因此不把它换算成血氧百分比。"),
              10, DazirTheme::sand(), 4),
         opticsGroup()});
}

} // namespace velmora
