#pragma once

#include "kit/foundation/Uuid.hpp"
#include "kit/ui/Binding.hpp"
#include "kit/ui/Color.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/BiofeedbackMode.hpp"
#include "tessavin/headband/BiofeedbackSummary.hpp"
#include "tessavin/headband/EEGBandPowers.hpp"
#include "tessavin/headband/PhysiologyContact.hpp"
#include "tessavin/headband/PhysiologyEstimate.hpp"
#include "tessavin/headband/PhysiologySnapshot.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class HeadbandLiveModel;

/// The sensor lab: a sheet of 960 × 704 over the main window (in a smaller window, the room the window
/// leaves it, its two columns stacked in one that scrolls) that shows, unjudged, what the headband
/// really delivers (electrodes, channels, the two estimates against this connection's baseline, raw
/// curves and band powers, motion and optical pulse, the eyes-closed experiment) and where practice
/// without it lives. It keeps only view state (the page, the spectrum channel, a summary waiting for its
/// delete confirmation); every action is the headband model's or the application model's. Main thread.
class MuseLabSheet {
  public:
    MuseLabSheet(std::shared_ptr<AppModel> model, std::shared_ptr<HeadbandLiveModel> muse);

    /// The sheet's size where the window has room for it, and its padding on every side.
    static constexpr double sheetWidth = 960;
    static constexpr double sheetHeight = 704;
    static constexpr double sheetPadding = 28;

    /// The left column's connection card while the headband is in use; without one the column shows
    /// nothing in its place.
    std::function<kit::View()> connectionCard;
    /// The signal-chain page; without one the page shows nothing.
    std::function<kit::View()> signalChain;

    kit::View body() const;
    operator kit::View() const { return body(); }

    /// Connected, an EEG sample accepted since the stream data were last reset, and the last one less
    /// than half a second old now: the one condition of the badge, the arrival word and the buttons that
    /// need live EEG.
    static bool realEEGArriving(const HeadbandLiveModel& muse);
    /// The quality word of EEG channel `index` (0 to 3), localised.
    std::string channelQualityLabel(int index) const;
    /// The measured rate of `stream` beside its announced rate and the samples received.
    std::string rateLabel(const std::string& stream) const;
    /// A card that states one estimate only against this connection's baseline, never as a score; the
    /// caller's texts arrive localised and are shown as they are.
    kit::View estimateCard(const std::string& title, const std::string& subtitle,
                           const tessavin::PhysiologyEstimate& estimate, const std::string& note) const;

    // The texts of those lines, from the values they show.
    static std::string qualityLabel(const tessavin::PhysiologySnapshot& snapshot, int index);
    static std::string rateLine(std::optional<double> measured, std::optional<double> announced,
                                std::int64_t count);
    static std::string baselineStatus(const tessavin::PhysiologyCalibration& calibration);
    static std::string usabilityLine(const tessavin::PhysiologySnapshot& snapshot);
    // Why the EEG is or is not analysed, in the interface's language.
    static std::string signalReasonLine(const tessavin::PhysiologySnapshot& snapshot);
    static std::string pulseReading(const tessavin::PhysiologyPulse& pulse);
    static std::optional<std::string> pulseVariability(const tessavin::PhysiologyPulse& pulse);
    static std::string oxygenReading(const tessavin::PhysiologySpO2& spo2);
    static std::string contrastLine(double contrast);

    // Practice.
    /// Minutes and seconds of a duration, whole seconds rounded up and never below zero: 0.2 → "00:01";
    /// the minutes are not capped (6000 → "100:00").
    static std::string timeText(double seconds);
    /// Seconds received, of usable quality and interpretable, with what most often kept the rest out.
    static kit::View coverageSummary(double received, double usable, double interpreted,
                                     const std::map<std::string, double>& reasons);
    /// One column of that summary; `title` arrives localised.
    static kit::View coverageValue(const std::string& title, double seconds);
    /// The user-facing label of a reason key; a key no table knows is shown as it is.
    static std::string coverageReason(const std::string& key);
    /// The three largest reasons of at least half a second, largest first, equal seconds by key.
    static std::string reasonLine(const std::map<std::string, double>& reasons);
    static std::string trainingGuidance(tessavin::BiofeedbackMode mode);
    static std::string bodyPracticeLine(const tessavin::PhysiologyMotion& motion);
    static std::string heartPracticeLine(const tessavin::PhysiologyPulse& pulse);
    static std::string baselineButtonTitle(const tessavin::PhysiologyCalibration& calibration);

  private:
    /// The sheet's view state, bound to the kit's local state of one presentation.
    struct ViewState {
        kit::Binding<int> tab;
        kit::Binding<int> spectrumChannel;
        kit::Binding<std::optional<kit::UUID>> pendingDelete;
        kit::Binding<bool> detailsOpen;
        std::function<void()> dismiss;
    };

    /// The sheet at `size`: below its full size the left column goes under the page, in its scrolling.
    kit::View frame(const ViewState& state, kit::Size size) const;
    kit::View header(const ViewState& state) const;
    /// The left column beside the pages: scrolling where it is taller than the sheet.
    kit::View wideLeftColumn() const;
    /// The connection card, the processing note and the device line; `stacked`: under the page, with no
    /// spacer pushing the device line down.
    kit::View leftColumn(bool stacked) const;
    /// The page picker over the scrolling page, with the left column under the page when `stacked`.
    kit::View rightColumn(const ViewState& state, bool stacked) const;
    /// Segmented; when stacked, a pop-up menu where the segments do not fit the width.
    kit::View pagePicker(const ViewState& state, bool stacked) const;
    kit::View page(const ViewState& state) const;

    // The status overview (with its folded details).
    kit::View eegContent(const ViewState& state) const;
    kit::View electrodeRow() const;
    kit::View electrodeMap() const;
    kit::View usableEEGBox() const;
    kit::View contextRow() const;
    kit::View calibrationRow() const;
    kit::View eegDetails(const ViewState& state) const;
    kit::View channelWaveforms() const;
    kit::View spectrum(const ViewState& state) const;
    /// One raw curve; `fixedHalfRange` fixes its vertical scale, none scales it to its samples.
    static kit::View waveform(const std::vector<double>& samples, std::optional<double> fixedHalfRange);
    static kit::View bandBars(const tessavin::EEGBandPowers& bands);

    // Motion and optics.
    kit::View bodyContent() const;
    kit::View vectorCard(const std::string& title, const std::string& stream, const std::string& unit) const;
    kit::View pulseGroup() const;
    kit::View opticsGroup() const;

    // Eyes closed and light.
    kit::View eyeContent() const;
    kit::View eyeEstimateBox() const;
    kit::View eyeReferenceButtons() const;
    kit::View eyeIntervalList() const;

    // Practice.
    // The idle and running blocks and a running mode's middle block, each a run of the page's column.
    std::vector<kit::View> trainingIdle() const;
    std::vector<kit::View> trainingRunning(const ViewState& state) const;
    std::vector<kit::View> practiceMiddle(tessavin::BiofeedbackMode mode) const;
    kit::View baselineButton() const;
    kit::View trainingContent(const ViewState& state) const;

    // Records of finished practices, and the confirmation their delete buttons ask for.
    kit::View historyContent(const ViewState& state) const;
    kit::View summaryCard(const tessavin::BiofeedbackSummary& summary, std::size_t index,
                          const ViewState& state) const;
    kit::View attachDeleteConfirmation(kit::View sheet, const ViewState& state) const;

    // The page another part of the lab fills.
    kit::View signalChainContent() const;

    /// A wrapping line of the sheet's text: the system font at `size`, in `colour`.
    static kit::View note(const std::string& text, double size, const kit::Color& colour, double spacing = 0);
    /// `value` with `decimals` digits after the point; "—" for a value that is not finite.
    static std::string fixed(double value, int decimals);
    /// The looked-up `key` with its one printf-style `directive` replaced by `value`.
    static std::string filled(const std::string& key, const std::string& directive, const std::string& value);
    /// A divider drawn in the theme's line colour.
    static kit::View rule();

    std::shared_ptr<AppModel> model_;
    std::shared_ptr<HeadbandLiveModel> muse_;
};

} // namespace velmora
