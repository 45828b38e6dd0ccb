/*
 * Bundles the condensed state with the flags, data source and electrode contacts shown beside it.
 * The fields stay open after construction, which lets the display debouncer refresh the contacts
 * while it holds an older state.
 */
#pragma once

#include <array>
#include <optional>

#include "tessavin/headband/EEGModeInputs.hpp"
#include "tessavin/headband/EEGModeSource.hpp"
#include "tessavin/headband/EEGModeState.hpp"
#include "tessavin/headband/EEGModeStep.hpp"

namespace tessavin {

// What EEG mode's button, panel and step track show, condensed from one tick's facts. Has no memory.
struct EEGModeStatus {
    // Serves both as the upper limit for calibration seconds and as the divisor for progress,
    // which keeps progress from passing 1.
    static constexpr double requiredBaselineSeconds = 32;
    using Contact = std::array<PhysiologyContact, 4>; // TP9, AF7, AF8, TP10

    EEGModeState state;
    bool modeOn = false;
    bool worldResponding = false;
    EEGModeSource source = EEGModeSource::none;
    Contact contact = unknownContact();

    EEGModeStatus() = default;
    EEGModeStatus(EEGModeState state, bool modeOn, bool worldResponding, EEGModeSource source,
                  Contact contact)
        : state(state), modeOn(modeOn), worldResponding(worldResponding), source(source), contact(contact)
    {
    }
    // Explicit, so a record of inputs never turns into a status by silent conversion.
    explicit EEGModeStatus(const EEGModeInputs& inputs);

    static EEGModeStatus off() { return EEGModeStatus(); }
    static Contact unknownContact()
    {
        return {PhysiologyContact::unknown, PhysiologyContact::unknown, PhysiologyContact::unknown,
                PhysiologyContact::unknown};
    }

    EEGModeStep step() const;
    bool animates() const;
    std::optional<double> baselineProgress() const;

    bool operator==(const EEGModeStatus&) const = default;
};

// Gives an issue for every blocker, even for none, which maps to settling.
EEGSignalIssue signalIssue(PhysiologySignalBlocker blocker);

} // namespace tessavin
