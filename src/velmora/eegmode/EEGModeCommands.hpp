#pragma once

#include "tessavin/ecosystem/WorldInputPolicy.hpp"

#include <optional>

namespace velmora {

class AppModel;
class EEGModeHeadband;

/// The application model's EEG mode operations: the only place EEG mode changes the model's world-input
/// settings. Main thread only.
namespace EEGModeCommands {

/// EEG mode on: ends a synthetic preview, switches the headband on, lets EEG drive the world and scans
/// when the bridge is found and nothing is under way.
void startEEGMode(AppModel& model, EEGModeHeadband& headband);
/// EEG mode off: ends a synthetic preview, gives the world back to nature and stops the scan or the
/// connection; the headband stays switched on.
void stopEEGMode(AppModel& model, EEGModeHeadband& headband);
/// The synthetic preview drives the world through the EEG road.
void startSyntheticEEG(AppModel& model);
/// Ends the synthetic preview and the demo source; brings `policy` back when given.
void endSyntheticEEG(AppModel& model, std::optional<tessavin::WorldInputPolicy> policy);

} // namespace EEGModeCommands
} // namespace velmora
