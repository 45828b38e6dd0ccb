#pragma once

#include "tessavin/headband/MuseDevice.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// What EEG mode asks of the live headband model beyond what the application model reads: the scan's
/// headbands, the battery and the connection commands. The program hands in the live model's link; tests
/// hand in a recording one.
class EEGModeHeadband {
  public:
    virtual ~EEGModeHeadband() = default;

    /// The connection word ("idle", "scanning", "connected", ...).
    virtual std::string state() const = 0;
    /// The bridge program is found.
    virtual bool hasHelper() const = 0;
    /// The automatic reconnection gave up.
    virtual bool recoveryExhausted() const = 0;
    /// The headbands the current scan found, in the bridge's order.
    virtual std::vector<tessavin::MuseDevice> devices() const = 0;
    /// The battery in percent, when the headband reported one.
    virtual std::optional<double> battery() const = 0;

    virtual void scan() = 0;
    virtual void stopScan() = 0;
    virtual void connect(const tessavin::MuseDevice& device) = 0;
    virtual void disconnect() = 0;
    /// Lets the user pick the bridge program.
    virtual void chooseHelper() = 0;
    /// Starts a personal baseline for the current context and journals the action.
    virtual void calibrate() = 0;
};

} // namespace velmora
