#pragma once

#include "tessavin/headband/EEGModeStatus.hpp"

namespace eeg_test {

/// The status a live headband shows with the mode on and no reply pending: what the glyph and the
/// head map draw for a state.
inline tessavin::EEGModeStatus
shown(tessavin::EEGModeState state,
      tessavin::EEGModeStatus::Contact contact = tessavin::EEGModeStatus::unknownContact())
{
    return tessavin::EEGModeStatus(state, true, false, tessavin::EEGModeSource::live, contact);
}

} // namespace eeg_test
