#pragma once

#include "tessavin/headband/PhysiologyTrend.hpp"
#include "tessavin/headband/SensorMode.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessavin {
class MuseSignalPipeline;
} // namespace tessavin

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
    /// EEG feedback may drive the world (as last set by the application model).
    virtual bool feedbackEnabled() const { return false; }
    /// The demo sensor engine's mode; changing it resets the simulator, the quality gate and the replay.
    virtual void setSensorMode(tessavin::SensorMode /*mode*/) {}
};

} // namespace velmora
