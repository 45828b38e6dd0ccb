#pragma once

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
};

} // namespace velmora
