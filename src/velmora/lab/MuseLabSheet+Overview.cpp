// The status overview: does real EEG arrive, how the four electrodes touch and how clean each channel is,
// how many channels form usable EEG, the two estimates against this connection's baseline, the context
// being calibrated, whether the world listens, and the folded details.
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/PhysiologyContext.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/MuseElectrodeMap.hpp"
#include "velmora/lab/LabWholeNumber.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {
namespace {

using tessavin::PhysiologyContact;
using tessavin::PhysiologyQuality;

} // namespace

// The analysis passes a channel the headband's own verdict flags; on a headband whose verdict is only
// advisory, the word says both rather than calling a clean channel bad.
std::string MuseLabSheet::qualityLabel(const tessavin::PhysiologySnapshot& s, int index)
{
    // The conversion comes before the range check but nothing is read with it yet. An index of -1
    // becomes a huge unsigned value, and the test for a negative index returns the empty string
    // first.
    const auto i = static_cast<std::size_t>(index);
    // Only the length of channelQuality is checked. The contact and SDK verdict lists are read
    // with the same index, so they must be at least as long.
    if (index < 0 || i >= s.channelQuality.size()) {
        return std::string();
    }
    const PhysiologyContact contact = s.contact[i];
    // All four conditions are needed for the combined wording: an advisory verdict, a good local
    // result, an explicit false from the SDK, and good or fair contact. A verdict that holds no
    // value does not equal false, so a channel the SDK has not judged gets the ordinary quality
    // word.
    if (s.sdkSignalQualityAdvisory && s.channelQuality[i] == PhysiologyQuality::good &&
        s.sdkSignalGood[i] == std::optional<bool>(false) &&
        (contact == PhysiologyContact::good || contact == PhysiologyContact::fair)) {
        return L10n::text("本地检查通过 · SDK IsGood 警告");
    }
    return L10n::resolveStatus(tessavin::label(s.channelQuality[i]), 0);
}

// Applies the shared rule to the latest snapshot. The rule itself takes the snapshot as a
// parameter and needs no sheet, so it can be evaluated for any snapshot.
std::string MuseLabSheet::channelQualityLabel(int index) const
{
    return qualityLabel(snapshotOf(*muse_), index);
}

// The counts are cut to whole seconds, never rounded up: 12.7 of 32 reads 12.
std::string MuseLabSheet::baselineStatus(const tessavin::PhysiologyCalibration& calibration)
{
    // Readiness is tested before the counts, so a finished baseline never shows a fraction. A
    // baseline that is neither ready nor collecting still gets the count line; there is no
    // separate idle text.
    if (calibration.isReady) {
        return L10n::text("当前情境基线已就绪");
    }
    return L10n::format("{0} / {1} 秒干净子窗", labWholeText(calibration.cleanSeconds),
                        labWholeText(calibration.requiredCleanSeconds));
}

// The index ties the parallel lists of the snapshot together: contact, name and quality at
// position i must describe the same electrode. Contact sets the colour and the first line, quality
// only the muted second line, so a well seated electrode can still report a poor signal.
kit::View MuseLabSheet::electrodeRow() const
{
    const auto& s = snapshotOf(*muse_);
    std::vector<kit::View> blocks;
    for (std::size_t i = 0; i < 4; ++i) {
        const PhysiologyContact contact = s.contact[i];
        const kit::Color colour = MuseElectrodeMap::colour(contact);
        // Four blocks are drawn even when the snapshot holds fewer names. With two names, the
        // third and fourth block have an empty title but still show their contact, and
        // qualityLabel does its own range check.
        const std::string name = i < s.channelNames.size() ? s.channelNames[i] : std::string();
        blocks.push_back(kit::VStack(
            kit::HAlign::leading, 4,
            {kit::HStack(kit::VAlign::center, 7,
                         {kit::Shape::circle().fill(colour).frame(6, 6), kit::Text(name).font(mono(11)),
                          kit::Text(MuseElectrodeMap::contactWord(contact))
                              .font(kit::Font::system(10))
                              .foregroundColor(colour)}),
             kit::Text(channelQualityLabel(static_cast<int>(i)))
                 .font(kit::Font::system(9))
                 .foregroundColor(DazirTheme::muted())}));
    }
    // The unbounded maximum width lets this column take the space left beside the map, with its
    // text held to the leading edge.
    const kit::View channels =
        kit::VStack(kit::HAlign::leading, 11, std::move(blocks))
            .frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::leading()});
    return kit::HStack(kit::VAlign::center, 16, {electrodeMap(), channels});
}

// Availability alone picks the colour, the symbol and the headline. The reason line is added in
// both cases, so it explains a usable signal as well as a missing one.
kit::View MuseLabSheet::usableEEGBox() const
{
    const auto& s = snapshotOf(*muse_);
    const bool available = s.eegAvailable();
    const kit::Color colour = available ? DazirTheme::sea() : DazirTheme::sand();
    // The channel count appears only when eegAvailable agrees. A list of usable channels that is
    // not empty would still read as no usable window while that answer is false.
    const std::string headline = available ? L10n::format("可用脑电 {0} / 4 路", s.usableEEGChannels.size())
                                           : L10n::text("暂未形成可用脑电窗口");
    const kit::View row = kit::HStack(kit::VAlign::center, 7,
                                      {kit::SymbolImage(available ? "waveform.path" : "waveform.path.ecg"),
                                       kit::Text(headline).font(kit::Font::system(12))})
                              .foregroundColor(colour)
                              .accessibilityIdentifier("usableEEG");
    return kit::VStack(kit::HAlign::leading, 5, {row, note(signalReasonLine(s), 11, DazirTheme::muted(), 4)})
        .frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::leading()})
        .padding(12)
        .background(kit::Shape::roundedRectangle(9, kit::CornerStyle::continuous)
                        .fill(DazirTheme::sea().opacity(0.045)));
}

// Each choice sets the context, journals it and tells every observer; the choices are rebuilt with the
// interface language. The row's own words say what the picker is for, so its title only names it.
kit::View MuseLabSheet::contextRow() const
{
    HeadbandLiveModel* muse = muse_.get();
    // The getter reads the context out of the analyzer's snapshot, so the picker shows the context
    // the analysis reports and not merely the last choice made here.
    kit::Binding<tessavin::PhysiologyContext> selection{
        [muse] { return snapshotOf(*muse).context; },
        [muse](tessavin::PhysiologyContext context) { muse->setContext(context); }};
    // Filled in the order of allPhysiologyContexts, so a context added there appears in the picker
    // without a change here.
    std::vector<std::pair<tessavin::PhysiologyContext, std::string>> choices;
    for (const auto context : tessavin::allPhysiologyContexts) {
        choices.emplace_back(context, L10n::resolveStatus(tessavin::label(context), 0));
    }
    const kit::View picker =
        kit::Picker<tessavin::PhysiologyContext>(L10n::text("校准情境"), selection, std::move(choices),
                                                 kit::PickerStyle::menu, kit::PickerLabel::hidden)
            .frame(190, std::nullopt)
            .id(L10n::resolvedLanguage());
    return kit::HStack(
        kit::VAlign::center, std::nullopt,
        {kit::Text(L10n::text("本次个人基线")).font(kit::Font::system(13)), kit::Spacer(), picker});
}

// The button stays enabled while a baseline is being collected and changes its title to a restart;
// only missing live EEG disables it. The training page's baselineButton differs here, as it is
// also disabled during collection.
kit::View MuseLabSheet::calibrationRow() const
{
    const auto& calibration = snapshotOf(*muse_).calibration;
    HeadbandLiveModel* muse = muse_.get();
    const kit::View button =
        kit::Button(L10n::text(calibration.isCollecting ? "重新开始校准" : "建立本次基线"),
                    [muse] { muse->calibrate(); })
            .buttonStyle(DazirButtonStyle{false})
            .disabled(!realEEGArriving(*muse_))
            // The title stays whole; the status beside it gives way.
            .fixedSize(true, false);
    const std::string status = baselineStatus(calibration);
    std::vector<kit::View> progress{kit::Text(status)
                                        .font(mono(10))
                                        .foregroundColor(DazirTheme::muted())
                                        .accessibilityIdentifier("baselineStatus")};
    if (calibration.isCollecting) {
        const double required = calibration.requiredCleanSeconds;
        // The test for a positive requirement avoids a division by zero and gives an empty bar
        // instead. With 12 of 32 clean seconds the fraction is 0.375.
        const double fraction = required > 0 ? calibration.cleanSeconds / required : 0;
        // Collection may run past the requirement; 34 of 32 gives 1.0625, which is cut to a full
        // bar.
        progress.push_back(kit::ProgressView(std::clamp(fraction, 0.0, 1.0)).frame(160, std::nullopt));
    }
    return kit::HStack(kit::VAlign::center, std::nullopt,
                       {button, kit::VStack(kit::HAlign::leading, 3, std::move(progress))});
}

// Data arriving and data being usable are separate facts: the header may say that real EEG is
// received while usableEEGBox below still reports no usable window. Keep the two wordings
// distinct.
kit::View MuseLabSheet::eegContent(const ViewState& state) const
{
    const HeadbandLiveModel& muse = *muse_;
    const auto& s = snapshotOf(muse);
    const bool live = realEEGArriving(muse);
    const kit::View header =
        kit::HStack(kit::VAlign::firstTextBaseline, std::nullopt,
                    {kit::Text(L10n::text("电极与信号")).font(kit::Font::system(16)), kit::Spacer(),
                     kit::Text(L10n::text(live ? "正在收到真实 EEG" : "等待真实 EEG"))
                         .font(kit::Font::system(10))
                         .foregroundColor(live ? DazirTheme::sea() : DazirTheme::muted())
                         .accessibilityIdentifier("eegArrival")});
    // Both cards draw on one snapshot, so the two trends belong to the same moment. Their captions
    // state what the numbers are not, and the training page repeats these disclaimers in shorter
    // form.
    const kit::View estimates = kit::HStack(kit::VAlign::top, 12,
                                            {estimateCard("Mind", L10n::text("α 相对趋势"), s.mind,
                                                          L10n::text("本项目实验估计，非 Muse 官方平静度")),
                                             estimateCard("Focus", L10n::text("β 相对趋势"), s.focus,
                                                          L10n::text("本项目实验估计，非专注百分比"))});
    // This flag only picks the wording and colour of the note. Nothing on this page changes it, so
    // the text tells the reader where to switch it.
    const bool feedback = muse.feedbackEnabled();
    const kit::View worldNote =
        feedback
            ? note(
                  L10n::text(
                      "世界响应包含 EEG：实验趋势会轻微影响海洋与海浪声。在实验室的「世界响应」中改回自然。"),
                  11, DazirTheme::sand(), 4)
            : note(L10n::text("世界响应不含 EEG：实验趋势只显示在这里，不影响世界。"), 11,
                   DazirTheme::muted(), 4);
    // The open or folded state lives in the caller's ViewState, so rebuilding this page does not
    // fold the group again. The contents are an argument and are therefore built on every pass,
    // even while folded.
    const kit::View details =
        kit::DisclosureGroup(kit::Text(L10n::text("波形、频段与处理细节")), state.detailsOpen,
                             eegDetails(state).padding(kit::EdgeInsets{12, 0, 0, 0}))
            .font(kit::Font::system(12));
    // The identifier of the world note is attached here and not in the two branches above, so both
    // wordings are found under the same name.
    return kit::VStack(
        kit::HAlign::leading, 16,
        {header, electrodeRow(),
         note(L10n::text(
                  "7 个触点不等于 7 路 EEG：4 路测量位于前额 AF7 / AF8、耳后 TP9 / TP10，其余为参考触点。SDK "
                  "不提供参考触点的独立状态，图中灰色不表示故障。颜色表示接触状态，下一行表示信号质量。"),
              10, DazirTheme::muted(), 4),
         usableEEGBox(), estimates, contextRow(), calibrationRow(),
         note(L10n::text("保持当前情境、自然呼吸。以至少两路固定电极积累不重叠的干净子窗；短暂干扰不抹去已积"
                         "累的基线。"
                         "睁眼与闭眼分开校准，连接结束后重新建立。"),
              10, DazirTheme::muted(), 4),
         worldNote.accessibilityIdentifier("worldResponseNote"),
         note(
             L10n::text("趋势高或低都不等于做得好或坏；Mind 与 Focus 来自同一组频谱，不能作为两份独立证据。"),
             10, DazirTheme::muted(), 4),
         details});
}

// The map gets the same contact list that electrodeRow uses for its words, so drawing and text
// agree. Its fixed frame leaves the remaining width to the channel column.
kit::View MuseLabSheet::electrodeMap() const
{
    const auto& contact = snapshotOf(*muse_).contact;
    return kit::View(MuseElectrodeMap{{contact.begin(), contact.end()}}).frame(220, 186);
}

} // namespace velmora
