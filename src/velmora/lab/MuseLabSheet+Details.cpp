// The folded details of the overview (rate line, four raw curves, band powers of a chosen channel, the
// usable share, the formulas, the headband's last quality message), the rate line the motion page shares,
// and the estimate card that states an estimate only against this connection's baseline.
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/BandPowerBars.hpp"
#include "velmora/lab/PhysicalWaveform.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora {
// Rounds to the given decimals, so 255.96 with one decimal reads 256.0, and turns infinities and
// NaN into a dash instead of printing them. The buffer holds a sign, 309 digits, the point, up to
// 88 decimals and the terminator; beyond that snprintf cuts the text short.
std::string MuseLabSheet::fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return "—";
    }
    char text[400]; // the widest double in fixed notation has 309 digits before the point
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Replaces the first occurrence of the directive in the translated text with a value already
// formatted. The translation is never handed to printf as a format, so a wrong directive in it
// cannot misread an argument. A translation lacking the exact directive comes back unchanged,
// without the value.
std::string MuseLabSheet::filled(const std::string& key, const std::string& directive,
                                 const std::string& value)
{
    std::string text = L10n::text(key);
    if (const auto at = text.find(directive); at != std::string::npos) {
        text.replace(at, directive.size(), value);
    }
    return text;
}

// Each half falls back on its own, so a known specification still shows while no rate has been
// measured. Measured 255.94, announced 256 and count 5120 give "实收 255.9 Hz / 规格 256 Hz · 5120 样本"
// before translation.
std::string MuseLabSheet::rateLine(std::optional<double> measured, std::optional<double> announced,
                                   std::int64_t count)
{
    const std::string measuredPart =
        measured ? filled("实收 %.1f Hz", "%.1f", fixed(*measured, 1)) : L10n::text("等待数据");
    const std::string announcedPart =
        announced ? filled("规格 %.0f Hz", "%.0f", fixed(*announced, 0)) : L10n::text("规格未知");
    return L10n::format("{0} / {1} · {2} 样本", measuredPart, announcedPart, count);
}

// Joins three separate maps under one stream name. A stream may be missing from any of them: a
// missing rate or descriptor stays empty and gets its fallback words in rateLine, and a missing
// count reads 0.
std::string MuseLabSheet::rateLabel(const std::string& stream) const
{
    const HeadbandLiveModel& muse = *muse_;
    std::optional<double> measured;
    // The accessor is called twice, once for the search and once for the end, which is valid only
    // because both calls refer to the same map; an accessor returning a copy would break the
    // comparison. The two lookups below rely on the same.
    if (const auto rate = muse.observedRates().find(stream); rate != muse.observedRates().end()) {
        measured = rate->second;
    }
    std::optional<double> announced;
    if (const auto descriptor = muse.streams().find(stream); descriptor != muse.streams().end()) {
        announced = descriptor->second.sampleRate;
    }
    const auto count = muse.counts().find(stream);
    return rateLine(measured, announced, count != muse.counts().end() ? count->second : 0);
}

// The share and the window lengths are cut to whole numbers: 0.857 reads 85 %, never 86.
std::string MuseLabSheet::usabilityLine(const tessavin::PhysiologySnapshot& s)
{
    return L10n::format(
        "近期子窗可用比例 {0}% · {1} 秒独立子窗 · 最近 {2} 秒内汇总。此比例描述数据质量，不是专注程度。",
        labWholeText(s.qualityValidFraction * 100), labWholeText(s.subwindowSeconds),
        labWholeText(s.windowSeconds));
}

// While enough channels are clean the analysis keeps no sentence of its own worth showing: the line is
// said here from its count, in the interface's language; any other reason is one of the analysis's texts.
std::string MuseLabSheet::signalReasonLine(const tessavin::PhysiologySnapshot& s)
{
    // The analysis's own sentence is used if either sign says the signal cannot be read: no EEG
    // available, or a blocker set. Both must be clear before the channel count is stated.
    if (!s.eegAvailable() || s.signalBlocker != tessavin::PhysiologySignalBlocker::none) {
        return L10n::resolveStatus(s.signalReason, 0);
    }
    std::string line = L10n::format("可分析 {0}/4 路；仅使用独立干净子窗", s.usableEEGChannels.size());
    // The advisory is an addition to the count and not a reason in itself, so it is never reached
    // when a blocker's sentence was returned above.
    if (s.sdkSignalQualityAdvisory) {
        line += L10n::text("；Athena SDK IsGood "
                           "严格门控曾持续阻断全部分析窗，当前仅作警告；HSI、伪迹与本地质量检查仍生效");
    }
    return line;
}

kit::View MuseLabSheet::channelWaveforms() const
{
    const HeadbandLiveModel& muse = *muse_;
    const auto& s = snapshotOf(muse);
    std::vector<kit::View> rows;
    // Always four rows, so the layout keeps its height while names are still arriving; a name not
    // there yet is left blank. The curves are indexed without a check, so the model has to hold at
    // least four. All rows pass the same half range of 100, which makes their amplitudes
    // comparable and matches the ±100 µV stated in eegDetails.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = i < s.channelNames.size() ? s.channelNames[i] : std::string();
        rows.push_back(kit::VStack(
            kit::HAlign::leading, 3,
            {kit::HStack(kit::VAlign::center, std::nullopt,
                         {kit::Text(name).font(mono(10)), kit::Spacer(),
                          kit::Text(channelQualityLabel(static_cast<int>(i)))
                              .font(kit::Font::system(9))
                              .foregroundColor(DazirTheme::muted())}),
             waveform(muse.waveforms()[i], 100)
                 .frame(kit::FrameBounds{.maxWidth = unbounded, .minHeight = 43, .maxHeight = 43})}));
    }
    return kit::VStack(kit::HAlign::leading, 13, std::move(rows));
}

// −1 is the four-channel average; a chosen channel without a clean sub-window yet waits, whatever the
// average shows.
kit::View MuseLabSheet::spectrum(const ViewState& state) const
{
    const auto& s = snapshotOf(*muse_);
    // The average is always offered, and channels join it only once their names are known, up to
    // four. The number stored with each name is its position, which is used again below to index
    // the channel's bands.
    std::vector<std::pair<int, std::string>> choices{{-1, L10n::text("四通道平均")}};
    for (std::size_t i = 0; i < s.channelNames.size() && i < 4; ++i) {
        choices.emplace_back(static_cast<int>(i), s.channelNames[i]);
    }
    // The identity follows the interface language, so a language change gives the picker a new
    // identity along with its newly translated entries.
    const kit::View picker = kit::Picker<int>(L10n::text("频谱通道"), state.spectrumChannel,
                                              std::move(choices), kit::PickerStyle::menu)
                                 .font(kit::Font::system(11))
                                 .id(L10n::resolvedLanguage());
    const int channel = state.spectrumChannel.get();
    // Stays empty when the average is missing or the chosen position lies beyond the list. The
    // second case can follow from a selection that outlives its data: channel 2 with two band
    // entries finds nothing and shows the waiting note. The negative choice is handled first,
    // before the cast to an unsigned index.
    std::optional<tessavin::EEGBandPowers> bands;
    if (channel < 0) {
        bands = s.aggregateBands;
    } else if (static_cast<std::size_t>(channel) < s.channelBands.size()) {
        bands = s.channelBands[static_cast<std::size_t>(channel)];
    }
    const kit::View shown = bands ? bandBars(*bands)
                                  : note(L10n::text("等待所选通道形成干净子窗"), 11, DazirTheme::muted())
                                        .accessibilityIdentifier("bandsWaiting");
    return kit::VStack(kit::HAlign::leading, 13, {picker, shown});
}

kit::View MuseLabSheet::eegDetails(const ViewState& state) const
{
    const HeadbandLiveModel& muse = *muse_;
    const auto& s = snapshotOf(muse);
    // The same key and arguments stand in usabilityLine, so the two texts agree only as long as
    // they are changed together. The fraction is multiplied by 100 before it is cut to a whole
    // number; cutting first would turn every share below one into 0.
    const std::string usability = L10n::format(
        "近期子窗可用比例 {0}% · {1} 秒独立子窗 · 最近 {2} 秒内汇总。此比例描述数据质量，不是专注程度。",
        labWholeText(s.qualityValidFraction * 100), labWholeText(s.subwindowSeconds),
        labWholeText(s.windowSeconds));
    // The stated display range repeats the half range passed in channelWaveforms, so a change
    // there has to be carried into this text. Only the channel picker depends on the view state;
    // everything else is read from the model.
    return kit::VStack(
        kit::HAlign::leading, 13,
        {kit::Text(rateLabel("eeg"))
             .font(mono(9))
             .foregroundColor(DazirTheme::muted())
             .accessibilityIdentifier("eegRate"),
         channelWaveforms(),
         note(L10n::text("原始 EEG 去均值显示 · ±100 µV · 未自动修复伪迹"), 9, DazirTheme::muted()),
         spectrum(state), note(usability, 10, DazirTheme::muted(), 4).accessibilityIdentifier("usableShare"),
         note(L10n::text(
                  "Mind：log[α/(θ+β)]；Focus：log[β/(α+θ)]。与同情境、同电极组合的个人基线比较，每秒更新。"),
              10, DazirTheme::sand(), 4),
         kit::SelectableText(L10n::resolveStatus(muse.lastQuality(), 0))
             .font(kit::Font::system(9))
             .foregroundColor(DazirTheme::muted())
             .accessibilityIdentifier("museLastQuality")});
}

// The card takes the trend as the analysis set it and applies no threshold of its own.
kit::View MuseLabSheet::estimateCard(const std::string& title, const std::string& subtitle,
                                     const tessavin::PhysiologyEstimate& estimate,
                                     const std::string& note) const
{
    using tessavin::PhysiologyTrend;
    // Availability decides only the colour of the verdict, while its words follow the trend. A
    // trend that is none of the three below keeps the text saying that no interpretation is
    // possible yet.
    const bool known = estimate.isAvailable();
    std::string verdict = L10n::text("暂不可解释");
    if (estimate.trend == PhysiologyTrend::lower) {
        verdict = L10n::resolveStatus("低于本次基线", 0);
    } else if (estimate.trend == PhysiologyTrend::similar) {
        verdict = L10n::resolveStatus("接近本次基线", 0);
    } else if (estimate.trend == PhysiologyTrend::higher) {
        verdict = L10n::resolveStatus("高于本次基线", 0);
    }
    // The helper is called with its class name because the parameter note hides it inside this
    // method. The title also forms the verdict's identifier, so two cards with the same title
    // could not be told apart by it.
    std::vector<kit::View> items{
        kit::HStack(
            kit::VAlign::center, std::nullopt,
            {kit::Text(title).font(kit::Font::system(16, kit::FontWeight::medium)), kit::Spacer(),
             kit::Text(L10n::text("实验")).font(kit::Font::system(9)).foregroundColor(DazirTheme::muted())}),
        kit::Text(subtitle).font(kit::Font::system(10)).foregroundColor(DazirTheme::muted()),
        kit::Text(verdict)
            .font(kit::Font::system(17, kit::FontWeight::light))
            .foregroundColor(known ? DazirTheme::sea() : DazirTheme::sand())
            .accessibilityIdentifier("verdict." + title),
        MuseLabSheet::note(L10n::resolveStatus(estimate.reason, 0), 10, DazirTheme::muted(), 4),
    };
    // Names the channels the estimate carries, with a separator only between them: AF7 and AF8
    // give "AF7 · AF8". Without channels the line is left out, so no empty row opens a gap above
    // the closing note.
    if (!estimate.channels.empty()) {
        std::string joined;
        for (const auto& channel : estimate.channels) {
            joined += (joined.empty() ? "" : " · ") + channel;
        }
        items.push_back(kit::Text(joined).font(mono(9)).foregroundColor(DazirTheme::muted()));
    }
    items.push_back(MuseLabSheet::note(note, 9, DazirTheme::muted(), 3));
    return kit::VStack(kit::HAlign::leading, 9, std::move(items))
        .frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::topLeading()})
        .padding(13)
        .background(
            kit::Shape::roundedRectangle(10, kit::CornerStyle::continuous).fill(kit::Color::white(0.035)));
}

// The half range is optional because the callers differ: the EEG rows pass 100 to share one scale,
// while the optical pulse curve passes none.
kit::View MuseLabSheet::waveform(const std::vector<double>& samples, std::optional<double> fixedHalfRange)
{
    return PhysicalWaveform{samples, fixedHalfRange};
}

// Takes the powers by reference and has no empty state; spectrum checks that there are any and
// shows the waiting note otherwise.
kit::View MuseLabSheet::bandBars(const tessavin::EEGBandPowers& bands)
{
    return BandPowerBars{bands};
}

} // namespace velmora
