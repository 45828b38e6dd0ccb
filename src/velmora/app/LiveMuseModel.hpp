#pragma once

#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/MuseWorldInputAdapter.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"
#include "tessavin/headband/SensorMode.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// What the application model asks of the live headband model. This base is the inert stand-in used
/// until the headband subsystem provides the real model: every operation does nothing.
class LiveMuseModel {
  public:
    virtual ~LiveMuseModel() = default;

    /// Drains the bridge's events and advances the pipeline; runs on every main tick.
    virtual void tick(double /*uptime*/) {}
    /// A read-only window writes no headband history.
    virtual void setHistoryWritesPaused(bool /*paused*/) {}
    virtual void setFeedbackEnabled(bool /*enabled*/) {}
    /// Pauses a running training session, if any; true when one was running.
    virtual bool pauseTraining() { return false; }
    virtual void disconnect() {}
    virtual void record(std::string_view /*code*/, std::string_view /*message*/) {}
    virtual void shutdown() {}
    virtual void reloadStoredHistory() {}
    /// The headband lab sheet is open.
    virtual bool showConsole() const { return false; }
    /// Opens or closes the headband lab sheet; the stand-in has no lab to show.
    virtual void setShowConsole(bool /*show*/) {}

    // What the feedback gate reads.
    /// The connection state's text; "connected" and "recovering" count as in use.
    virtual std::string state() const { return "idle"; }
    /// The eye estimator has reached its reference stage `ready`.
    virtual bool eyeReferenceReady() const { return false; }
    /// The estimated eye state is `closed`.
    virtual bool eyesClosed() const { return false; }
    /// Connected, feedback enabled and fresh EEG.
    virtual bool feedbackUsable() const { return false; }
    /// The pipeline's feedback trend.
    virtual tessavin::PhysiologyTrend feedbackTrend() const { return tessavin::PhysiologyTrend::unknown; }
    /// The trend of the analysis's current focus estimate.
    virtual tessavin::PhysiologyTrend focusTrend() const { return tessavin::PhysiologyTrend::unknown; }
    /// The end of the analysis's current window, in uptime seconds.
    virtual std::optional<double> analysisWindowEnd() const { return std::nullopt; }
    /// The headband's signal pipeline, which the world input adapter reads; none in the stand-in.
    virtual const tessavin::MuseSignalPipeline* signalPipeline() const { return nullptr; }
    /// Feedback from the headband is switched on (what `setFeedbackEnabled` last set).
    virtual bool feedbackEnabled() const { return false; }

    // What the world update reads.
    /// Counts the pipeline's new reference calibrations; names the live stream's calibration.
    virtual std::uint64_t referenceGeneration() const
    {
        const auto* pipeline = signalPipeline();
        return pipeline != nullptr ? pipeline->referenceGeneration() : 0;
    }
    /// The pipeline's EEG, motion and pulse as the world's router reads them, at `uptime`.
    virtual tessavin::MuseWorldInputAdapter::Inputs worldInputs(const tessavin::WorldInputIdentity& identity,
                                                                bool connected, bool feedbackEnabled,
                                                                double uptime) const
    {
        if (const auto* pipeline = signalPipeline()) {
            return tessavin::MuseWorldInputAdapter::inputs(*pipeline, identity, connected, feedbackEnabled,
                                                           uptime);
        }
        return tessavin::MuseWorldInputAdapter::inputs(tessavin::MuseWorldInputAdapter::PipelineFacts{},
                                                       identity, connected, feedbackEnabled, uptime);
    }
    /// The demo sensor engine's mode; changing it resets the simulator, the quality gate and the replay.
    virtual void setSensorMode(tessavin::SensorMode /*mode*/) {}

    // What EEG mode's status reads.
    /// The bridge program is found.
    virtual bool hasHelper() const { return true; }
    /// The automatic reconnection gave up.
    virtual bool recoveryExhausted() const { return false; }
    /// The headbands the last scan found.
    virtual int deviceCount() const { return 0; }
    /// Connected, EEG received since connecting, and the pipeline's EEG fresh now.
    virtual bool hasLiveEEG() const { return false; }
};

} // namespace velmora
